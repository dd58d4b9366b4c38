/*
 * Makes missing folders one path prefix at a time with mode 0700, and turns a refusal over
 * ownership or group or world write bits, or an errno, into a runtime_error whose text starts with
 * the path.
 */
#include "fileio/OwnedEntry.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr mode_t kFolderMode = 0700;

}  // namespace

void OwnedEntry::MakeFolders(const std::string& folder) {
    // The search starts at 1 so a leading slash yields no empty prefix; for "a/b" it makes "a",
    // then find returns npos and substr takes all of "a/b".
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), kFolderMode) != 0 && errno != EEXIST) throw SystemFault(part);
        if (slash == std::string::npos) return;
    }
}

void OwnedEntry::Check(const struct stat& info, const std::string& path, const std::string& what) {
    if (info.st_uid != geteuid()) throw Fault(path, what + " belongs to another user");
    if (info.st_mode & (S_IWGRP | S_IWOTH)) throw Fault(path, what + " is writable by others");
}

std::runtime_error OwnedEntry::Fault(const std::string& path, const std::string& what) {
    return std::runtime_error(path + ": " + what);
}

std::runtime_error OwnedEntry::SystemFault(const std::string& path) {
    return Fault(path, std::strerror(errno));
}
