#pragma once

#include <chrono>

// An exclusive flock waited for a bounded time, so that another process holding
// the lock for ever (a stuck writer, or another user) delays a caller but never
// stops it.
class FileLock {
public:
    static constexpr std::chrono::milliseconds kWait{2000};

    // Locks the open file fd; false when it is still held by others after wait.
    // The lock lasts until fd is closed.
    static bool Acquire(int fd, std::chrono::milliseconds wait = kWait);
};
