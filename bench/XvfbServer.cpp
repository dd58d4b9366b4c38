/*
 * Starts Xvfb as a child process and learns which display it took. The child's stdout and stderr
 * go to /dev/null, and the pipe's write end becomes its descriptor 3, where -displayfd makes Xvfb
 * write its display number and a newline. The parent reads that line and keeps ":" plus the
 * number; the destructor stops and reaps the child.
 */
#include "bench/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

// Each single byte may wait this long, so the total wait can exceed it. End of file ends the read
// early.
constexpr int kStartTimeoutMs = 10000;

// Reads the display number Xvfb writes to fd once it accepts clients.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    pollfd wait{fd, POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, kStartTimeoutMs) > 0 && read(fd, &c, 1) == 1 && c != '\n') number += c;
    return number;
}

}  // namespace

XvfbServer::XvfbServer() {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // dup2 clears close-on-exec, except when the descriptor already is 3.
        if (pipeFds[1] == 3) fcntl(3, F_SETFD, 0);
        dup2(pipeFds[1], 3);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // Closing the parent's copy lets the read see end of file once the child exits, for example
    // after _exit(127) when exec fails.
    close(pipeFds[1]);
    const std::string number = m_pid > 0 ? ReadDisplayNumber(pipeFds[0]) : std::string();
    close(pipeFds[0]);
    if (!number.empty()) m_display = ":" + number;
}

XvfbServer::~XvfbServer() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    // Reaps the child so that it does not remain as a zombie. This also runs when no display
    // number arrived.
    waitpid(m_pid, nullptr, 0);
}
