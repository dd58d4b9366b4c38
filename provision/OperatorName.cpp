/*
 * Finds the operator's name. A name that is given is checked by RecordName; otherwise the
 * effective user's password database entry supplies a full name from its comment field, or its
 * login name.
 */
#include "provision/OperatorName.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

// Room for an entry when the system names no size.
constexpr long kDefaultEntryBytes = 16384;

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string OperatorName::Given(const std::string& name) { return RecordName::Checked("--operator", name); }

std::string OperatorName::OfAccount() {
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system sets no limit, and the fixed fallback size is used then.
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : kDefaultEntryBytes));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::to_string(geteuid());
    return FromEntry(found->pw_gecos ? found->pw_gecos : "", found->pw_name);
}

std::string OperatorName::FromEntry(const std::string& comment, const std::string& login) {
    const std::string fullName = Trimmed(comment.substr(0, comment.find(',')));
    return RecordName::IsUsable(fullName) ? fullName : login;
}
