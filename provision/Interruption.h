#pragma once

#include <atomic>
#include <mutex>

class ApplyRun;

// The operator's wish to stop, from any thread: the program's signal watch, a
// window's stop button. A stop request lets the recorder at hand be finished and
// ends every wait at once; abandoning gives up the recorder at hand even while
// one of its calls hangs, and writes its record as abandoned.
class Interruption {
public:
    Interruption();
    ~Interruption();
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

    enum class Wake { Readable, TimedOut, Interrupted, Failed };

    // Stop after the recorder at hand. Safe from any thread.
    void Request();
    bool Requested() const;
    // Waits until fd is readable, at most timeoutMs (-1: no limit); a stop
    // request ends the wait at once. Failed when the wait itself failed.
    Wake Wait(int fd, int timeoutMs) const;

    // The run working on a recorder now; cleared when it ends. Called by ApplyRun.
    void Attend(ApplyRun* run);
    // Writes the record of the recorder at hand as abandoned, waiting only until
    // its run is inside a recorder or store call or has ended. False when no
    // recorder was at hand or its run had ended and written its own record.
    bool Abandon();
    // An abandonment was asked for: a run asks nothing more of its recorder or
    // the store, and leaves its record to the abandonment.
    bool AbandonAsked() const;

private:
    std::atomic<bool> m_requested{false};
    std::atomic<bool> m_abandonAsked{false};
    // Becomes readable on a stop request, so that waits end at once.
    int m_wakeFd;
    std::mutex m_atHandLock;
    ApplyRun* m_atHand = nullptr;
};
