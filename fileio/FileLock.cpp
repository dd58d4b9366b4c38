#include "fileio/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <thread>

namespace {

// Short, so that a waiter comes back before a process that deferred to it does.
constexpr std::chrono::milliseconds kPoll{2};

struct flock FirstByte(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    return range;
}

}  // namespace

bool FileLock::Acquire(int fd, std::chrono::milliseconds wait) {
    if (!OthersWaiting(fd)) {
        const Attempt attempt = TryLock(fd);
        if (attempt != Attempt::Busy) return attempt == Attempt::Locked;
    }
    MarkWaiting(fd, true);
    const Attempt attempt = WaitFor(fd, wait);
    MarkWaiting(fd, false);
    return attempt == Attempt::Locked;
}

FileLock::Attempt FileLock::TryLock(int fd) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return Attempt::Locked;
    return errno == EWOULDBLOCK || errno == EINTR ? Attempt::Busy : Attempt::Failed;
}

FileLock::Attempt FileLock::WaitFor(int fd, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        std::this_thread::sleep_for(kPoll);
        const Attempt attempt = TryLock(fd);
        if (attempt != Attempt::Busy || std::chrono::steady_clock::now() >= deadline) return attempt;
    }
}

// A descriptor not open for reading cannot take the mark; it then waits unseen,
// as before there were marks.
void FileLock::MarkWaiting(int fd, bool waiting) {
    struct flock mark = FirstByte(static_cast<short>(waiting ? F_RDLCK : F_UNLCK));
    fcntl(fd, F_OFD_SETLK, &mark);
}

// A mark left by a process that never takes the lock costs a newcomer one poll, no more.
bool FileLock::OthersWaiting(int fd) {
    struct flock probe = FirstByte(static_cast<short>(F_WRLCK));
    return fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}
