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

    bool Requested() const;
    // Waits until fd is readable; false when an interruption came first.
    bool WaitReadable(int fd) const;

private:
    sigset_t m_saved;
    struct sigaction m_savedInt {};
    struct sigaction m_savedTerm {};
};
