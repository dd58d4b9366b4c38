#include "fileio/FileRewrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "fileio/FileAccess.h"
#include "fileio/FileDescriptor.h"
#include "fileio/FileIdentity.h"
#include "fileio/FileLock.h"

namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr int kMaxLinkHops = 40;  // as the kernel's own limit on nested links
// Another writer may replace the file while we wait for its lock.
constexpr int kMaxOpenAttempts = 4;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string ReadLink(const std::string& path) {
    std::vector<char> buffer(PATH_MAX);
    const ssize_t size = readlink(path.c_str(), buffer.data(), buffer.size());
    if (size <= 0 || static_cast<size_t>(size) >= buffer.size()) return {};
    return std::string(buffer.data(), static_cast<size_t>(size));
}

// Write bits count even for a user who may ignore them (root), so that a file
// or folder made read-only stays untouched whoever runs the program.
bool MayWrite(const std::string& path, const struct stat& info, int access_mode) {
    return (info.st_mode & kAnyWriteBit) != 0 && access(path.c_str(), access_mode) == 0;
}

}  // namespace

std::string FileRewrite::TemporaryPath(const std::string& target) { return target + ".tmp"; }

bool FileRewrite::Apply(const std::string& path, size_t limit, const Edit& edit) {
    const std::string target = TrustedTarget(path);
    FileDescriptor file;
    struct stat info {};
    if (target.empty() || !OpenLocked(target, file, info) || static_cast<uint64_t>(info.st_size) > limit) {
        return false;
    }
    std::string before;
    before.reserve(static_cast<size_t>(info.st_size));
    std::string after;
    if (!FileAccess::ReadAll(file.Get(), before, limit + 1) || before.size() > limit ||
        !edit(before, after)) {
        return false;
    }
    return after == before || Store(target, file.Get(), info, after);
}

// The file the write goes to: path itself, or the end of its chain of links
// when every link belongs to the owner of the file it leads to.
std::string FileRewrite::TrustedTarget(const std::string& path) {
    std::string current = path;
    std::vector<uid_t> linkOwners;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0) return {};
        if (!S_ISLNK(info.st_mode)) {
            for (const uid_t owner : linkOwners) {
                if (owner != info.st_uid) return {};
            }
            return current;
        }
        linkOwners.push_back(info.st_uid);
        const std::string link = ReadLink(current);
        if (link.empty()) return {};
        current = link.front() == '/' ? link : FileAccess::FolderOf(current) + "/" + link;
    }
    return {};
}

// Opens target for writing without following a link planted there since, and
// locks it. A writer that got the lock before us may have renamed a new file
// over target: then the file we locked is no longer target, and we try again.
bool FileRewrite::OpenLocked(const std::string& target, FileDescriptor& file, struct stat& info) {
    for (int attempt = 0; attempt < kMaxOpenAttempts; ++attempt) {
        struct stat named {};
        file = FileAccess::OpenRegular(target, O_RDWR, FileAccess::Links::DoNotFollow);
        if (!file.IsOpen() || fstat(file.Get(), &info) != 0 || !MayWrite(target, info, W_OK) ||
            !FileLock::Acquire(file.Get())) {
            return false;
        }
        if (lstat(target.c_str(), &named) == 0 && SameFile(named, info)) return fstat(file.Get(), &info) == 0;
    }
    return false;
}

bool FileRewrite::Store(const std::string& target, int file, const struct stat& info,
                        std::string_view bytes) {
    // Another name of the file would keep the old content after a rename.
    FileDescriptor copy;
    if (info.st_nlink != 1 || !FolderIsWritable(target) || !CreateCopy(target, file, copy)) {
        return RewriteInPlace(file, bytes);
    }
    const std::string temp = TemporaryPath(target);
    const bool written = FileAccess::WriteAll(copy.Get(), bytes) && fsync(copy.Get()) == 0;
    if (!copy.Close() || !written || rename(temp.c_str(), target.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    FileAccess::SyncFolder(FileAccess::FolderOf(target));
    return true;
}

bool FileRewrite::FolderIsWritable(const std::string& target) {
    const std::string folder = FileAccess::FolderOf(target);
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && MayWrite(folder, info, W_OK | X_OK);
}

// The empty temporary file with the whole identity of file; false, with nothing
// left behind, when it cannot be made so.
bool FileRewrite::CreateCopy(const std::string& target, int file, FileDescriptor& copy) {
    const std::string temp = TemporaryPath(target);
    struct stat stale {};
    // Only a leftover of ours is removed; another user's file there is left alone.
    if (lstat(temp.c_str(), &stale) == 0 && stale.st_uid == geteuid()) unlink(temp.c_str());
    copy = FileDescriptor(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!copy.IsOpen()) return false;
    if (FileIdentity::Copy(file, copy.Get())) return true;
    copy.Close();
    unlink(temp.c_str());
    return false;
}

bool FileRewrite::RewriteInPlace(int file, std::string_view bytes) {
    if (lseek(file, 0, SEEK_SET) != 0 || !FileAccess::WriteAll(file, bytes)) return false;
    return ftruncate(file, static_cast<off_t>(bytes.size())) == 0 && fsync(file) == 0;
}
