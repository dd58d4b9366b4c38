#include "provision/SignalWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "provision/Console.h"
#include "provision/ExitStatus.h"
#include "provision/Interruption.h"

namespace {

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
    return set;
}

}  // namespace

SignalWatch::SignalWatch(Interruption& interruption, Console& console)
    : m_interruption(interruption), m_console(console) {
    const sigset_t stop = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stop, &m_savedMask);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &m_savedPipe);
    m_signalFd = signalfd(-1, &stop, SFD_CLOEXEC);
    m_endFd = eventfd(0, EFD_CLOEXEC);
    if (m_signalFd < 0 || m_endFd < 0) throw std::runtime_error("signals cannot be watched");
    m_thread = std::thread(&SignalWatch::Watch, this);
}

SignalWatch::~SignalWatch() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_endFd, &one, sizeof one);
    m_thread.join();
    // A signal that came after the watch ended is taken here, not by its
    // default action: the program ends the way the run decided.
    const sigset_t stop = StopSignals();
    const timespec now{};
    while (sigtimedwait(&stop, nullptr, &now) > 0) {
    }
    close(m_signalFd);
    close(m_endFd);
    sigaction(SIGPIPE, &m_savedPipe, nullptr);
    pthread_sigmask(SIG_SETMASK, &m_savedMask, nullptr);
}

void SignalWatch::Watch() {
    std::array<pollfd, 2> entries{{{m_signalFd, POLLIN, 0}, {m_endFd, POLLIN, 0}}};
    for (;;) {
        if (poll(entries.data(), entries.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (entries[1].revents != 0) return;
        signalfd_siginfo info{};
        if (read(m_signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) Notice();
    }
}

void SignalWatch::Notice() {
    if (!m_stopping) {
        m_stopping = true;
        m_console.Line("Stopping after this recorder.", Console::Tone::Warning);
        m_interruption.Request();
        return;
    }
    m_console.Line("Stopping now.", Console::Tone::Bad);
    // With no recorder at hand (the roster merged into a busy store) there is
    // nothing to record, nor when its run has written its own record.
    m_interruption.Abandon();
    // The main thread may still hang in a recorder or store call: end the
    // process here, without running its exit handlers under that thread's feet;
    // a store transaction it leaves open ends with the connection.
    std::fflush(nullptr);
    _exit(static_cast<int>(ExitStatus::Abandoned));
}
