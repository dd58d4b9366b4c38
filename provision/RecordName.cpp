/*
 * Decides whether a station or operator name can be kept in records, and turns a rejection into an
 * InputError that names the option.
 */
#include "provision/RecordName.h"

#include <algorithm>

#include "lang/Utf8Codec.h"
#include "provision/InputError.h"
#include "provision/TerminalText.h"

bool RecordName::IsUsable(const std::string& name) {
    // The byte bound is checked on the UTF-8 form; validity is checked before Decode, which is
    // given only valid text.
    if (name.empty() || name.size() > kMaxBytes || !Utf8Codec::IsValid(name)) return false;
    const std::u16string characters = Utf8Codec::Decode(name);
    // C0, DEL and C1 control characters.
    return std::none_of(characters.begin(), characters.end(),
                        [](char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); });
}

std::string RecordName::Checked(const std::string& option, const std::string& name) {
    if (!IsUsable(name)) {
        // The name is escaped in the message because it may itself hold control characters.
        throw InputError(option + " \"" + terminaltext::Escaped(name) + "\": give a name of 1 to " +
                         std::to_string(kMaxBytes) + " bytes of UTF-8 without control characters");
    }
    return name;
}
