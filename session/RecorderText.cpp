#include "session/RecorderText.h"

#include <algorithm>
#include <cstdlib>

#include "lang/IconvConverter.h"
#include "lang/Utf8Codec.h"

std::string RecorderText::CodePage() {
    const char* named = std::getenv(kCodePageVariable);
    return named && *named ? named : kDefaultCodePage;
}

bool RecorderText::CanHold(std::u16string_view text) { return Encode(text).has_value(); }

bool RecorderText::CanHold(std::string_view utf8) {
    return Utf8Codec::IsValid(utf8) && CanHold(Utf8Codec::Decode(utf8));
}

// The converter writes '?' for what it cannot convert: a text that does not come
// back unchanged held a character the code page lacks.
std::optional<std::string> RecorderText::Encode(std::u16string_view text) {
    if (text.find(u'\0') != std::u16string_view::npos) return std::nullopt;
    if (text.empty()) return std::string();
    IconvConverter& converter = IconvConverter::For(CodePage());
    std::string bytes = converter.FromWide(text);
    if (converter.ToWide(bytes) != text) return std::nullopt;
    return bytes;
}

std::u16string RecorderText::Decode(std::string_view bytes) {
    bytes = bytes.substr(0, std::min(bytes.size(), bytes.find('\0')));
    if (bytes.empty()) return {};
    return IconvConverter::For(CodePage()).ToWide(bytes);
}
