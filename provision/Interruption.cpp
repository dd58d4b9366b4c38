#include "provision/Interruption.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

volatile sig_atomic_t g_requested = 0;

void Note(int) { g_requested = 1; }

sigset_t Blocked() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

Interruption::Interruption() {
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &m_savedInt);
    sigaction(SIGTERM, &action, &m_savedTerm);
    const sigset_t blocked = Blocked();
    sigprocmask(SIG_BLOCK, &blocked, &m_saved);
}

Interruption::~Interruption() {
    // A signal still pending reaches Note, not the default action: the program
    // ends the way it decided to.
    sigprocmask(SIG_SETMASK, &m_saved, nullptr);
    sigaction(SIGINT, &m_savedInt, nullptr);
    sigaction(SIGTERM, &m_savedTerm, nullptr);
}

bool Interruption::Requested() const {
    sigset_t pending;
    sigpending(&pending);
    return g_requested || sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1;
}

Interruption::Wake Interruption::Wait(int fd, int timeoutMs) const {
    // The signals are unblocked only inside ppoll: none can slip in between the
    // check and the wait.
    sigset_t open = m_saved;
    sigdelset(&open, SIGINT);
    sigdelset(&open, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd entry{fd, POLLIN, 0};
    while (!Requested()) {
        timespec left{};
        if (timeoutMs >= 0) {
            const auto rest =
                std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration{});
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(rest);
            left.tv_sec = static_cast<time_t>(seconds.count());
            left.tv_nsec = static_cast<long>(std::chrono::nanoseconds(rest - seconds).count());
        }
        const int ready = ppoll(&entry, 1, timeoutMs >= 0 ? &left : nullptr, &open);
        if (ready > 0) return Wake::Readable;
        if (ready == 0) return Wake::TimedOut;
        if (errno != EINTR) return Wake::Failed;
    }
    return Wake::Interrupted;
}
