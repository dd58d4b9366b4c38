#include "station/AccountName.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

// Large enough for any account entry the system's tools write.
constexpr size_t kEntryBufferSize = 16384;

}  // namespace

std::string AccountName::Current() {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(kEntryBufferSize);
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        return FromEntry(found->pw_gecos ? found->pw_gecos : "", found->pw_name ? found->pw_name : "");
    }
    // No entry for this account (a container, say): the login the session names.
    const char* user = std::getenv("USER");
    return user ? user : "";
}

std::string AccountName::FromEntry(const std::string& comment, const std::string& login) {
    const std::string fullName = comment.substr(0, comment.find(','));
    return fullName.find_first_not_of(' ') == std::string::npos ? login : fullName;
}
