#include "provision/SlowCallNotice.h"

SlowCallNotice::SlowCallNotice(RunObserver& observer, std::chrono::milliseconds patience)
    : m_thread([this, &observer, patience] { Watch(observer, patience); }) {}

SlowCallNotice::~SlowCallNotice() {
    {
        const std::lock_guard lock(m_mutex);
        m_callEnded = true;
    }
    m_ended.notify_one();
    m_thread.join();
}

// The wait runs on the monotonic clock: a step of the PC's clock neither
// hurries nor delays the notice. The observer is told with the lock held, so
// that the destructor cannot return while it is being told.
void SlowCallNotice::Watch(RunObserver& observer, std::chrono::milliseconds patience) {
    std::unique_lock lock(m_mutex);
    if (!m_ended.wait_for(lock, patience, [this] { return m_callEnded; })) observer.StepWaiting();
}
