#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "provision/RunObserver.h"

// While it lives, tells the observer once that the call at hand is still
// running when it has run longer than the given time. The notice comes from a
// thread of its own; once the destructor returns it has been given or never
// will be, so the step's end is always told after it.
class SlowCallNotice {
public:
    static constexpr std::chrono::milliseconds kPatience{1000};

    explicit SlowCallNotice(RunObserver& observer, std::chrono::milliseconds patience = kPatience);
    ~SlowCallNotice();
    SlowCallNotice(const SlowCallNotice&) = delete;
    SlowCallNotice& operator=(const SlowCallNotice&) = delete;

private:
    void Watch(RunObserver& observer, std::chrono::milliseconds patience);

    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_callEnded = false;
    std::thread m_thread;
};
