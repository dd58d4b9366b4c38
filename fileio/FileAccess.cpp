/*
 * Wraps POSIX calls for regular files. OpenRegular opens a file without blocking, optionally
 * refuses symlinks, and closes anything that is not a regular file. ReadRegular builds on it,
 * adding a size limit and reading through ReadAll. ReplaceThrough writes a fresh temporary file,
 * flushes it and renames it over the target, and SyncFolder flushes a folder. FolderOf and
 * ResolvedPath are string helpers for paths.
 */
#include "fileio/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fileio/FileDescriptor.h"

namespace {

// One read call moves at most this many bytes.
constexpr size_t kChunkBytes = 64 * 1024;

}  // namespace

FileDescriptor FileAccess::OpenRegular(const std::string& path, int flags, Links links, mode_t mode) {
    const int noFollow = links == Links::Follow ? 0 : O_NOFOLLOW;
    // O_NONBLOCK keeps open from blocking on a FIFO before fstat can reject it.
    FileDescriptor file(open(path.c_str(), flags | noFollow | O_NONBLOCK | O_CLOEXEC, mode));
    struct stat info {};
    // A file that is not regular is closed and reported as EINVAL, which ReadRegular maps to
    // NotRegular.
    if (file.IsOpen() && (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))) {
        file.Close();
        errno = EINVAL;
    }
    return file;
}

FileAccess::ReadResult FileAccess::ReadRegular(const std::string& path, std::string& bytes, size_t limit,
                                               Links links) {
    bytes.clear();
    const FileDescriptor file = OpenRegular(path, O_RDONLY, links);
    if (!file.IsOpen()) {
        if (errno == ENOENT) return ReadResult::Missing;
        // A symlink refused by O_NOFOLLOW fails with ELOOP, which also counts as NotRegular.
        return errno == EINVAL || errno == ELOOP ? ReadResult::NotRegular : ReadResult::Failed;
    }
    struct stat info {};
    if (fstat(file.Get(), &info) != 0) return ReadResult::Failed;
    // Refuses early from the reported size. With limit 100 and st_size 101, the result is TooLarge
    // and nothing is read.
    if (static_cast<uint64_t>(info.st_size) > limit) return ReadResult::TooLarge;
    bytes.reserve(static_cast<size_t>(info.st_size));
    // One byte past the limit tells a file that grew while it was read.
    if (!ReadAll(file.Get(), bytes, limit + 1)) return ReadResult::Failed;
    if (bytes.size() > limit) {
        // Clearing means a TooLarge caller never receives partial content.
        bytes.clear();
        return ReadResult::TooLarge;
    }
    return ReadResult::Read;
}

// Appends up to limit bytes and retries on EINTR. It stops at end of file and still returns true,
// even with fewer bytes. Bytes appended before a failed read stay in place.
bool FileAccess::ReadAll(int fd, std::string& bytes, size_t limit) {
    std::vector<char> chunk(kChunkBytes);
    size_t total = 0;
    while (total < limit) {
        const ssize_t got = read(fd, chunk.data(), std::min(chunk.size(), limit - total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        bytes.append(chunk.data(), static_cast<size_t>(got));
        total += static_cast<size_t>(got);
    }
    return true;
}

// Loops because write may accept only part of the buffer. A zero-byte write counts as failure, so
// the loop cannot spin.
bool FileAccess::WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// With a null buffer, realpath allocates the result, hence the free. An unresolvable path, such as
// a missing one, gives "".
std::string FileAccess::ResolvedPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// "a/b" gives "a", "/b" gives "/", "b" gives ".", and "a/" gives "a".
std::string FileAccess::FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Failures to open or sync are ignored.
void FileAccess::SyncFolder(const std::string& folder) {
    const FileDescriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsOpen()) fsync(dir.Get());
}

bool FileAccess::ReplaceThrough(const std::string& temp, const std::string& path, std::string_view bytes,
                                mode_t mode) {
    // Removes a leftover temporary file, since O_EXCL below refuses an existing one. O_NOFOLLOW
    // refuses a symlink at temp.
    unlink(temp.c_str());
    FileDescriptor file(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!file.IsOpen()) return false;
    const bool written = WriteAll(file.Get(), bytes) && fsync(file.Get()) == 0;
    // The result of close is checked too, as it can report a deferred write error. The rename
    // happens only after a full write and fsync. On failure, the temporary file stays.
    return file.Close() && written && rename(temp.c_str(), path.c_str()) == 0;
}
