/*
 * Finds the nobody account, but only when running as root, and hands a path to it with lchown;
 * otherwise nullopt or false.
 */
#include "tests/support/OtherUser.h"

#include <pwd.h>
#include <unistd.h>

std::optional<OtherUser> OtherUser::Find() {
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || nobody == nullptr) return std::nullopt;
    return OtherUser{nobody->pw_uid, nobody->pw_gid};
}

bool OtherUser::Give(const std::string& path) {
    const std::optional<OtherUser> other = Find();
    return other && lchown(path.c_str(), other->uid, other->gid) == 0;
}
