#include "provision/OperatorName.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "lang/Utf8Codec.h"
#include "provision/InputError.h"
#include "provision/TerminalText.h"

namespace {

// Room for an entry when the system names no size.
constexpr long kDefaultEntryBytes = 16384;

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string OperatorName::Given(const std::string& name) {
    if (!IsUsable(name)) {
        throw InputError("--operator \"" + terminaltext::Escaped(name) + "\": give a name of 1 to " +
                         std::to_string(kMaxBytes) + " bytes of UTF-8 without control characters");
    }
    return name;
}

std::string OperatorName::OfAccount() {
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : kDefaultEntryBytes));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::to_string(geteuid());
    return FromEntry(found->pw_gecos ? found->pw_gecos : "", found->pw_name);
}

std::string OperatorName::FromEntry(const std::string& comment, const std::string& login) {
    const std::string fullName = Trimmed(comment.substr(0, comment.find(',')));
    return IsUsable(fullName) ? fullName : login;
}

bool OperatorName::IsUsable(const std::string& name) {
    if (name.empty() || name.size() > kMaxBytes || !Utf8Codec::IsValid(name)) return false;
    const std::u16string characters = Utf8Codec::Decode(name);
    // C0, DEL and C1 control characters.
    return std::none_of(characters.begin(), characters.end(),
                        [](char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); });
}
