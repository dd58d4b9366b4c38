#pragma once

#include <csignal>

// Ctrl-C (SIGINT) and SIGTERM end the program only between recorders: while an
// Interruption lives they are blocked, so that a recorder is finished or cleanly
// abandoned, and they are noticed where the program waits.
class Interruption {
public:
    Interruption();
    ~Interruption();
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

    enum class Wake { Readable, TimedOut, Interrupted, Failed };

    bool Requested() const;
    // Waits until fd is readable, at most timeoutMs (-1: no limit); an
    // interruption ends the wait at once. Failed when the wait itself failed.
    Wake Wait(int fd, int timeoutMs) const;

private:
    sigset_t m_saved;
    struct sigaction m_savedInt {};
    struct sigaction m_savedTerm {};
};
