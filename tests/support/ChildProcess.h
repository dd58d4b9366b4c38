#pragma once

#include <sys/types.h>

#include <functional>

// Work run in a child process of the test, for what only another process can show
// (lock contention, a process killed midway).
class ChildProcess {
public:
    // Runs body in a child process; its result becomes the exit status (an
    // exception, status 2).
    static pid_t Spawn(const std::function<bool()>& body);
    // Waits for the child; true when it exited with status 0.
    static bool Succeeded(pid_t pid);
};
