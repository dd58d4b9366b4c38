#pragma once

#include <chrono>

// An exclusive flock waited for a bounded time, so that another process holding
// the lock for ever (a stuck writer, or another user) delays a caller but never
// stops it. The wait is fair: a process that finds others already waiting does
// not take the lock ahead of them, so one that takes it again and again cannot
// starve a waiter until its time runs out.
class FileLock {
public:
    static constexpr std::chrono::milliseconds kWait{2000};

    // Locks the open file fd; false when it is still held by others after wait.
    // The lock lasts until fd is closed.
    static bool Acquire(int fd, std::chrono::milliseconds wait = kWait);

private:
    enum class Attempt { Locked, Busy, Failed };

    static Attempt TryLock(int fd);
    static Attempt WaitFor(int fd, std::chrono::milliseconds wait);
    // Waiters mark themselves with a shared lock on the file's first byte: an
    // open-file-description lock, apart from the flock and gone with the descriptor.
    static void MarkWaiting(int fd, bool waiting);
    static bool OthersWaiting(int fd);
};
