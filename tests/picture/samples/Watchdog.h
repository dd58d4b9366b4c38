#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Ends the test process with a message when the scope it guards takes longer
// than the given time: a hang shows as a failure instead of a stalled run.
class Watchdog {
public:
    Watchdog(int seconds, std::string what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_finished = false;
    std::thread m_thread;
};
