/*
 * A guard thread started in the constructor waits on the condition variable for the given number
 * of seconds and aborts the process if m_finished is still false when the time runs out. The
 * destructor sets the flag under the mutex, wakes the thread and joins it.
 */
#include "tests/picture/samples/Watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

// m_thread is declared last, so the mutex, condition variable and flag exist before the lambda
// starts running.
Watchdog::Watchdog(int seconds, std::string what)
    : m_thread([this, seconds, what = std::move(what)] {
          std::unique_lock lock(m_mutex);
          // The predicate form ignores spurious wake-ups and returns false only on a real timeout
          // with the flag still unset.
          if (!m_wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_finished; })) {
              std::fprintf(stderr, "Watchdog: %s did not end within %d s\n", what.c_str(), seconds);
              std::abort();
          }
      }) {}

Watchdog::~Watchdog() {
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_wake.notify_one();
    m_thread.join();
}
