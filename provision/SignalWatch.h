#pragma once

#include <csignal>
#include <thread>

class Console;
class Interruption;

// The program's signals turned into the operator's stop, noticed by a thread of
// their own so that they are heard while a recorder call hangs. The first
// Ctrl-C, SIGTERM or SIGHUP (a closed terminal) stops after the recorder at
// hand; a second abandons it, writes its record as abandoned and ends the
// program at once with status 5, also while the program waits for a busy
// store with no recorder at hand. A closed output (SIGPIPE) ends only the printing:
// writes to it fail and the work goes on. Made before any other thread, so
// that every thread keeps these signals blocked.
class SignalWatch {
public:
    SignalWatch(Interruption& interruption, Console& console);
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

private:
    void Watch();
    void Notice();

    Interruption& m_interruption;
    Console& m_console;
    sigset_t m_savedMask;
    struct sigaction m_savedPipe {};
    int m_signalFd = -1;
    // Becomes readable when the watch is to end.
    int m_endFd = -1;
    bool m_stopping = false;
    std::thread m_thread;
};
