#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// Another local user, to whom a test gives files and links: what the checks
// for files that are not the user's own must refuse. Only root can give a file
// away, so elsewhere there is none and such a test skips.
struct OtherUser {
    uid_t uid = 0;
    gid_t gid = 0;

    // The user nobody, when the tests run as root and the system has it.
    static std::optional<OtherUser> Find();
    // Makes path (a link itself, not what it points to) the other user's;
    // false when there is no other user or the change fails.
    static bool Give(const std::string& path);
};
