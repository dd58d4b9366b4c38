#include "fileio/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "fileio/FileAccess.h"

namespace {

constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

std::string ModeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

}  // namespace

std::string PrivateFolder::Prepare(const std::string& path) {
    if (path.empty()) return "no state folder is set";
    if (!MakeDirs(path)) return path + ": cannot be created";
    return Check(path);
}

std::string PrivateFolder::Check(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return path + ": does not exist";
    if (S_ISLNK(info.st_mode)) return path + ": is a symbolic link, not a folder";
    if (!S_ISDIR(info.st_mode)) return path + ": is not a folder";
    if (info.st_uid != geteuid()) {
        return path + ": belongs to user " + std::to_string(info.st_uid) + ", not to you";
    }
    if ((info.st_mode & kOthersWrite) != 0) {
        return path + ": other users may write in it (mode " + ModeText(info.st_mode) + ")";
    }
    return CheckAncestors(path);
}

bool PrivateFolder::MakeDirs(const std::string& path) {
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        const std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Every folder above may be changed only by root or the user, unless it is
// sticky: anyone who may rename entries there could swap ours for theirs.
std::string PrivateFolder::CheckAncestors(const std::string& path) {
    const std::string parent = FileAccess::ResolvedPath(FileAccess::FolderOf(path));
    if (parent.empty()) return path + ": its parent folder cannot be resolved";
    for (size_t end = parent.size(); end != std::string::npos && end > 0; end = parent.rfind('/', end - 1)) {
        const std::string folder = parent.substr(0, end);
        struct stat info {};
        if (stat(folder.c_str(), &info) != 0) return folder + ": cannot be checked";
        if (info.st_uid != 0 && info.st_uid != geteuid()) {
            return folder + ": belongs to user " + std::to_string(info.st_uid) + ", who could replace " +
                   path;
        }
        if ((info.st_mode & kOthersWrite) != 0 && (info.st_mode & S_ISVTX) == 0) {
            return folder + ": other users may write in it (mode " + ModeText(info.st_mode) +
                   ") and could replace " + path;
        }
    }
    struct stat root {};
    if (stat("/", &root) != 0 || root.st_uid != 0 || (root.st_mode & kOthersWrite) != 0) {
        return "/: is not a folder only root may change";
    }
    return {};
}
