/*
 * Marks a holder as live by a one-byte open-file-description lock in a file beside the store;
 * Alive asks the kernel whether another description holds that byte.
 */
#include "store/HolderLock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "fileio/OwnedEntry.h"

namespace {

constexpr mode_t kFileMode = 0600;

// The byte at offset holder, so holder 42 locks byte 42 alone; the file need not be that long.
struct flock ByteOf(uint64_t holder, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(holder);
    lock.l_len = 1;
    return lock;
}

}  // namespace

std::string HolderLock::PathFor(const std::string& storePath) { return storePath + "-holders"; }

FileDescriptor HolderLock::Open(const std::string& path) {
    FileDescriptor file(
        open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kFileMode));
    if (!file.IsOpen()) {
        if (errno == ELOOP) throw OwnedEntry::Fault(path, "the lock file is a link, which is never followed");
        throw OwnedEntry::SystemFault(path);
    }
    struct stat info {};
    if (fstat(file.Get(), &info) != 0) throw OwnedEntry::SystemFault(path);
    if (!S_ISREG(info.st_mode)) throw OwnedEntry::Fault(path, "the lock file is not a regular file");
    OwnedEntry::Check(info, path, "the lock file");
    return file;
}

HolderLock::HolderLock(const std::string& storePath, uint64_t holder) : m_file(Open(PathFor(storePath))) {
    struct flock lock = ByteOf(holder, F_WRLCK);
    // F_OFD_SETLK does not wait: a byte already held by another description makes this throw.
    if (fcntl(m_file.Get(), F_OFD_SETLK, &lock) != 0) throw OwnedEntry::SystemFault(PathFor(storePath));
}

bool HolderLock::Alive(const std::string& storePath, uint64_t holder) {
    const FileDescriptor file = Open(PathFor(storePath));
    struct flock lock = ByteOf(holder, F_WRLCK);
    if (fcntl(file.Get(), F_OFD_GETLK, &lock) != 0) throw OwnedEntry::SystemFault(PathFor(storePath));
    // GETLK reports F_UNLCK only when no other description's lock would conflict; the new
    // descriptor opened here holds none.
    return lock.l_type != F_UNLCK;
}
