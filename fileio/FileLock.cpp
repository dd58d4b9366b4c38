#include "FileLock.h"

#include <sys/file.h>

#include <cerrno>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kPoll{10};

}  // namespace

bool FileLock::Acquire(int fd, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPoll);
    }
}
