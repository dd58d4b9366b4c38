/*
 * Lets a stop request end a blocking wait. Request sets a flag and writes to an eventfd, which
 * Wait polls beside the caller's descriptor. Abandon separately marks that abandonment was asked
 * for and passes it, under a lock, to the ApplyRun registered through Attend.
 */
#include "provision/Interruption.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <stdexcept>

#include "provision/ApplyRun.h"

// Non-blocking, so the write in Request never blocks.
Interruption::Interruption() : m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (m_wakeFd < 0) throw std::runtime_error("no event descriptor for stop requests");
}

Interruption::~Interruption() { close(m_wakeFd); }

void Interruption::Request() {
    m_requested = true;
    const uint64_t one = 1;
    // Only fails when the counter is full: a wake is pending already.
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
}

bool Interruption::Requested() const { return m_requested; }

Interruption::Wake Interruption::Wait(int fd, int timeoutMs) const {
    // A negative timeout means no deadline, and poll is given -1.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::array<pollfd, 2> entries{{{fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}}};
    while (!Requested()) {
        int left = -1;
        if (timeoutMs >= 0) {
            const auto rest = deadline - std::chrono::steady_clock::now();
            // The time left is worked out again on each pass, so retries after EINTR do not
            // stretch the total wait. Rounding up keeps a remainder below a millisecond from
            // becoming 0.
            left = static_cast<int>(
                std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(rest).count()));
        }
        const int ready = poll(entries.data(), entries.size(), left);
        // After EINTR the loop goes round again and checks Requested first.
        if (ready < 0 && errno != EINTR) return Wake::Failed;
        if (ready == 0) return Wake::TimedOut;
        // A readable fd is reported first. If only the eventfd is ready, the loop goes round again
        // and finds the request.
        if (ready > 0 && entries[0].revents != 0) return Wake::Readable;
    }
    return Wake::Interrupted;
}

bool Interruption::AbandonAsked() const { return m_abandonAsked; }

void Interruption::Attend(ApplyRun* run) {
    const std::lock_guard lock(m_atHandLock);
    // A null run means no recorder is at hand.
    m_atHand = run;
}

bool Interruption::Abandon() {
    // The flag is set even when no run is attended; the call then returns false.
    m_abandonAsked = true;
    const std::lock_guard lock(m_atHandLock);
    return m_atHand != nullptr && m_atHand->Abandon();
}
