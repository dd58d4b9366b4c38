#include "fileio/FileIdentity.h"

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The access ACL is an extended attribute too; libacl carries it over.
constexpr char kAccessAclAttribute[] = "system.posix_acl_access";

// A list or value of an extended attribute, fetched with its size first; the
// size may change in between, so that is retried.
template <typename Fetch>
bool FetchSized(std::vector<char>& bytes, Fetch fetch) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = fetch(nullptr, 0);
        if (size < 0) return false;
        bytes.resize(static_cast<size_t>(size));
        const ssize_t got = fetch(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
    return false;
}

}  // namespace

bool FileIdentity::Copy(int original, int copy) {
    struct stat info {};
    // The mode after the owner: a change of owner clears the set-id bits.
    return CopyOwner(original, copy) && fstat(original, &info) == 0 &&
           fchmod(copy, info.st_mode & 07777) == 0 && CopyAcl(original, copy) &&
           CopyExtendedAttributes(original, copy);
}

bool FileIdentity::CopyOwner(int original, int copy) {
    struct stat from {};
    struct stat to {};
    if (fstat(original, &from) != 0) return false;
    if (fchown(copy, from.st_uid, from.st_gid) != 0) {
        // Not permitted to give the file away: the group may still be ours to set.
        if (fchown(copy, static_cast<uid_t>(-1), from.st_gid) != 0) return false;
    }
    return fstat(copy, &to) == 0 && to.st_uid == from.st_uid && to.st_gid == from.st_gid;
}

bool FileIdentity::CopyAcl(int original, int copy) {
    const acl_t acl = acl_get_fd(original);
    if (acl == nullptr) return errno == ENOTSUP;
    // A minimal ACL is the mode, already set.
    const bool copied = acl_equiv_mode(acl, nullptr) == 0 || acl_set_fd(copy, acl) == 0;
    acl_free(acl);
    return copied;
}

bool FileIdentity::CopyExtendedAttributes(int original, int copy) {
    std::vector<char> names;
    if (!FetchSized(names, [&](char* buffer, size_t size) { return flistxattr(original, buffer, size); })) {
        return errno == ENOTSUP;
    }
    std::vector<char> value;
    for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        if (std::strcmp(name, kAccessAclAttribute) == 0) continue;
        if (!FetchSized(value,
                        [&](char* buffer, size_t size) { return fgetxattr(original, name, buffer, size); }) ||
            fsetxattr(copy, name, value.data(), value.size(), 0) != 0) {
            return false;
        }
    }
    return true;
}
