#include "tests/support/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

pid_t ChildProcess::Spawn(const std::function<bool()>& body) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The child never returns into the test: it ends here, whatever happens.
    try {
        _exit(body() ? 0 : 1);
    } catch (...) {
        _exit(2);
    }
}

bool ChildProcess::Succeeded(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
