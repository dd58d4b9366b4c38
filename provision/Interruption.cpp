#include "Interruption.h"

#include <poll.h>

#include <cerrno>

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

bool Interruption::WaitReadable(int fd) const {
    // The signals are unblocked only inside ppoll: none can slip in between the
    // check and the wait.
    sigset_t open = m_saved;
    sigdelset(&open, SIGINT);
    sigdelset(&open, SIGTERM);
    pollfd entry{fd, POLLIN, 0};
    while (!Requested()) {
        const int ready = ppoll(&entry, 1, nullptr, &open);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
    return false;
}
