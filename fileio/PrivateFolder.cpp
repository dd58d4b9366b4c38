/*
 * Creates a state folder with its missing parents, then refuses it unless it is a real folder
 * owned by the effective user and not writable by group or others. It also refuses it unless every
 * folder above it, resolved through links, belongs to root or that user and is either not writable
 * by others or sticky. Each refusal stores a message naming the offending folder in problem and
 * returns false. Prepare runs MakeDirs and then Check, and Check runs CheckAncestors last.
 */
#include "fileio/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "fileio/FileAccess.h"

namespace {

constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

std::string ModeText(mode_t mode) {
    char text[8];
    // Keeps only the permission and special bits, so a sticky world-writable folder's 041777
    // prints as "1777".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Keeps why the folder may not be used; false, for the caller to return.
bool Refuse(std::string& problem, std::string why) {
    problem = std::move(why);
    return false;
}

}  // namespace

bool PrivateFolder::Prepare(const std::string& path, std::string& problem) {
    if (path.empty()) return Refuse(problem, "no state folder is set");
    if (!MakeDirs(path)) return Refuse(problem, path + ": cannot be created");
    return Check(path, problem);
}

bool PrivateFolder::Check(const std::string& path, std::string& problem) {
    struct stat info {};
    // lstat, not stat, so a link at path itself is refused instead of being checked as the folder
    // it points to.
    if (lstat(path.c_str(), &info) != 0) return Refuse(problem, path + ": does not exist");
    if (S_ISLNK(info.st_mode)) return Refuse(problem, path + ": is a symbolic link, not a folder");
    if (!S_ISDIR(info.st_mode)) return Refuse(problem, path + ": is not a folder");
    if (info.st_uid != geteuid()) {
        return Refuse(problem, path + ": belongs to user " + std::to_string(info.st_uid) + ", not to you");
    }
    if ((info.st_mode & kOthersWrite) != 0) {
        return Refuse(problem, path + ": other users may write in it (mode " + ModeText(info.st_mode) + ")");
    }
    return CheckAncestors(path, problem);
}

bool PrivateFolder::MakeDirs(const std::string& path) {
    // Makes each prefix that ends before a slash, then path itself: for "/a/b" it tries "/a" and
    // then "/a/b". pos starts at 1, so "/" is never made, and EEXIST for a folder already there is
    // not a failure.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        const std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Every folder above may be changed only by root or the user, unless it is
// sticky: anyone who may rename entries there could swap ours for theirs.
bool PrivateFolder::CheckAncestors(const std::string& path, std::string& problem) {
    // The parent is resolved so that the walk checks the folders actually reached, not the links
    // that name them.
    const std::string parent = FileAccess::ResolvedPath(FileAccess::FolderOf(path));
    if (parent.empty()) return Refuse(problem, path + ": its parent folder cannot be resolved");
    // Walks the prefixes from the longest upward: for "/home/u" it checks "/home/u" and then
    // "/home", and stops once end reaches 0, so "/" is checked separately below.
    for (size_t end = parent.size(); end != std::string::npos && end > 0; end = parent.rfind('/', end - 1)) {
        const std::string folder = parent.substr(0, end);
        struct stat info {};
        if (stat(folder.c_str(), &info) != 0) return Refuse(problem, folder + ": cannot be checked");
        if (info.st_uid != 0 && info.st_uid != geteuid()) {
            return Refuse(problem, folder + ": belongs to user " + std::to_string(info.st_uid) +
                                       ", who could replace " + path);
        }
        if ((info.st_mode & kOthersWrite) != 0 && (info.st_mode & S_ISVTX) == 0) {
            return Refuse(problem, folder + ": other users may write in it (mode " + ModeText(info.st_mode) +
                                       ") and could replace " + path);
        }
    }
    struct stat root {};
    // The root folder must belong to uid 0 and be writable by nobody else; unlike the folders
    // above it, a sticky bit does not excuse it.
    if (stat("/", &root) != 0 || root.st_uid != 0 || (root.st_mode & kOthersWrite) != 0) {
        return Refuse(problem, "/: is not a folder only root may change");
    }
    return true;
}
