/*
 * Converts between a named code set and UTF-16 through two iconv descriptors, and For keeps one
 * converter per code set on each thread. If either direction fails to open, the converter works by
 * plain ASCII alone. When a trial conversion shows the code set decodes ASCII unchanged, pure
 * ASCII input skips iconv. Otherwise FromWide and ToWide run iconv in a loop that grows the buffer
 * when it runs short. Each character that cannot be converted is replaced and the conversion goes
 * on, so a text is never dropped.
 */
#include "lang/IconvConverter.h"

#include <bit>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "lang/Utf8Codec.h"

namespace {

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

// Native byte order lets iconv read and write char16_t buffers in place, with no swapping.
const char* NativeUtf16() { return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE"; }

bool IsAscii(std::u16string_view text) {
    for (char16_t unit : text)
        if (unit >= 0x80) return false;
    return true;
}

bool IsAscii(std::string_view text) {
    for (char byte : text)
        if (static_cast<unsigned char>(byte) >= 0x80) return false;
    return true;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Units that make up the character at the start of text (a surrogate pair is one).
size_t CharacterUnits(std::u16string_view text) {
    return text.size() >= 2 && IsHighSurrogate(text[0]) && IsLowSurrogate(text[1]) ? 2 : 1;
}

// The code set name without case, dashes or underscores: "utf-8" and "UTF8" alike.
std::string NormalizedName(const std::string& codeSet) {
    std::string name;
    for (char c : codeSet)
        if (c != '-' && c != '_')
            name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return name;
}

bool IsWindows1252(const std::string& codeSet) {
    const std::string name = NormalizedName(codeSet);
    return name == "WINDOWS1252" || name == "CP1252" || name == "MSANSI";
}

// The bytes Windows-1252 leaves undefined, which Windows maps to U+0081 and so on.
bool IsUndefinedIn1252(unsigned code) {
    return code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D;
}

}  // namespace

IconvConverter& IconvConverter::For(const std::string& codeSet) {
    // One list per thread, so no locking is needed; unique_ptr keeps references handed out earlier
    // valid when the vector grows. Names match exactly, so "utf-8" and "UTF-8" get separate
    // converters.
    thread_local std::vector<std::unique_ptr<IconvConverter>> converters;
    for (auto& converter : converters)
        if (converter->CodeSet() == codeSet) return *converter;
    converters.push_back(std::make_unique<IconvConverter>(codeSet));
    return *converters.back();
}

IconvConverter::IconvConverter(const std::string& codeSet)
    : m_codeSet(codeSet),
      m_fromWide(iconv_open(codeSet.c_str(), NativeUtf16())),
      m_toWide(iconv_open(NativeUtf16(), codeSet.c_str())),
      m_utf8(NormalizedName(codeSet) == "UTF8"),
      m_windows1252(IsWindows1252(codeSet)) {
    // Both descriptors end up closed and unset together, so Opened() needs to check only
    // m_fromWide.
    if (m_fromWide == kNoDescriptor || m_toWide == kNoDescriptor) {
        // An unknown code set converts as plain ASCII.
        if (m_fromWide != kNoDescriptor) iconv_close(m_fromWide);
        if (m_toWide != kNoDescriptor) iconv_close(m_toWide);
        m_fromWide = m_toWide = kNoDescriptor;
        m_asciiCompatible = true;
        return;
    }
    // Runs while m_asciiCompatible is still false, so ToWide's trial goes through iconv rather
    // than the ASCII shortcut.
    m_asciiCompatible = DecodesAsciiUnchanged();
}

IconvConverter::~IconvConverter() {
    if (Opened()) {
        iconv_close(m_fromWide);
        iconv_close(m_toWide);
    }
}

bool IconvConverter::Opened() const { return m_fromWide != kNoDescriptor; }

bool IconvConverter::DecodesAsciiUnchanged() {
    std::string ascii;
    // The loop stops below 0x7F and appends it afterwards, since incrementing a signed char past
    // 0x7F would overflow; byte 0 is left out.
    for (char byte = 1; byte < 0x7F; ++byte) ascii.push_back(byte);
    ascii.push_back(0x7F);
    return ToWide(ascii) == std::u16string(ascii.begin(), ascii.end());
}

std::string IconvConverter::AsciiFromWide(std::u16string_view text) const {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        size_t units = CharacterUnits(text);
        // A surrogate pair gives one '?', not two.
        out.push_back(text[0] < 0x80 ? static_cast<char>(text[0]) : '?');
        text.remove_prefix(units);
    }
    return out;
}

std::string IconvConverter::FromWide(std::u16string_view text) {
    if (m_asciiCompatible && IsAscii(text)) return std::string(text.begin(), text.end());
    if (!Opened()) return AsciiFromWide(text);

    // Four bytes per unit plus slack is a first guess; the loop doubles the buffer when it is
    // short.
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
    size_t inLeft = text.size() * sizeof(char16_t);
    char* outPtr = out.data();
    size_t outLeft = out.size();
    // Resets the shift state so nothing left from an earlier call carries into this text.
    iconv(m_fromWide, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        if (iconv(m_fromWide, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
        // Growing also when fewer than 8 bytes remain keeps room for the replacement byte written
        // below.
        if (errno == E2BIG || outLeft < 8) {
            size_t used = static_cast<size_t>(outPtr - out.data());
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = out.size() - used;
            continue;
        }
        // EILSEQ: unrepresentable or unpaired; EINVAL: a lone surrogate at the end.
        std::u16string_view rest(reinterpret_cast<const char16_t*>(in), inLeft / sizeof(char16_t));
        // The bad character is skipped whole, a surrogate pair counting as one, after one byte is
        // written for it: its own value when it is a C1 control that Windows-1252 leaves
        // undefined, else '?'.
        size_t skip = CharacterUnits(rest) * sizeof(char16_t);
        *outPtr++ = m_windows1252 && IsUndefinedIn1252(rest[0]) ? static_cast<char>(rest[0]) : '?';
        --outLeft;
        in += skip;
        inLeft -= skip;
    }
    // A flush call with no input lets a stateful code set write its closing shift sequence.
    iconv(m_fromWide, nullptr, nullptr, &outPtr, &outLeft);
    out.resize(static_cast<size_t>(outPtr - out.data()));
    return out;
}

std::u16string IconvConverter::DecodeUnopened(std::string_view text) const {
    std::u16string out;
    out.reserve(text.size());
    for (char byte : text)
        out.push_back(static_cast<unsigned char>(byte) < 0x80 ? static_cast<char16_t>(byte) : kReplacement);
    return out;
}

std::pair<char16_t, size_t> IconvConverter::Undecodable(std::string_view text) const {
    const auto byte = static_cast<unsigned char>(text[0]);
    if (m_windows1252 && IsUndefinedIn1252(byte)) return {static_cast<char16_t>(byte), 1};
    // For UTF-8, one U+FFFD stands for the whole invalid sequence, as many bytes as
    // Utf8Codec::InvalidSequenceLength counts.
    if (m_utf8) return {kReplacement, Utf8Codec::InvalidSequenceLength(text)};
    return {kReplacement, 1};
}

std::u16string IconvConverter::ToWide(std::string_view text) {
    if (m_asciiCompatible && IsAscii(text)) return std::u16string(text.begin(), text.end());
    if (!Opened()) return DecodeUnopened(text);

    // No code set gives more UTF-16 units than bytes; the loop below grows the
    // buffer should one ever do.
    std::u16string out(text.size() + 8, u'\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPtr = reinterpret_cast<char*>(out.data());
    size_t outLeft = out.size() * sizeof(char16_t);
    iconv(m_toWide, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        if (iconv(m_toWide, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
        // Growing while fewer than two units are free keeps space for the unit written below.
        if (errno == E2BIG || outLeft < 2 * sizeof(char16_t)) {
            size_t used = static_cast<size_t>(outPtr - reinterpret_cast<char*>(out.data()));
            out.resize(out.size() * 2);
            outPtr = reinterpret_cast<char*>(out.data()) + used;
            outLeft = out.size() * sizeof(char16_t) - used;
            continue;
        }
        // EILSEQ: no character starts here; EINVAL: a character cut off at the end.
        const auto [unit, skip] = Undecodable(std::string_view(in, inLeft));
        // The unit is copied through a char pointer in native order, matching NativeUtf16.
        std::memcpy(outPtr, &unit, sizeof unit);
        outPtr += sizeof unit;
        outLeft -= sizeof unit;
        in += skip;
        inLeft -= skip;
    }
    out.resize(static_cast<size_t>(outPtr - reinterpret_cast<char*>(out.data())) / sizeof(char16_t));
    return out;
}
