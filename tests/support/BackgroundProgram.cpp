/*
 * Runs a program with posix_spawn while a test acts on it. Standard input comes from /dev/null,
 * errors go to a file, and output goes to a file or to a non-blocking pipe. Out drains the pipe
 * into m_said, which WaitFor polls until a deadline. Finish reaps the child and sets m_pid to -1
 * so the destructor leaves it alone; a child still running is killed and reaped there.
 */
#include "tests/support/BackgroundProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/TempWorkDir.h"

extern char** environ;

namespace {

// WaitFor and Finish each give up after thirty seconds, checking every 20 ms.
constexpr auto kPatience = std::chrono::seconds(30);
constexpr auto kPollInterval = std::chrono::milliseconds(20);

}  // namespace

BackgroundProgram::BackgroundProgram(std::vector<std::string> words, const std::string& outPath,
                                     const std::string& errPath, Output output)
    : m_output(output), m_outPath(outPath), m_errPath(errPath) {
    int ends[2] = {-1, -1};
    // O_CLOEXEC keeps both pipe ends out of the program except the copy dup2 puts on its output.
    // If pipe2 fails, m_pid stays -1 and Started() is false.
    if (output == Output::Pipe && pipe2(ends, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    if (output == Output::Pipe) {
        posix_spawn_file_actions_adddup2(&files, ends[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&files, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // posix_spawn runs words[0] as a path, without a PATH search.
    if (posix_spawn(&m_pid, argv[0], &files, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&files);
    if (output == Output::Pipe) {
        // The parent closes its write end, so the reader sees end of file once the program's copy
        // is closed.
        close(ends[1]);
        m_pipe = ends[0];
        fcntl(m_pipe, F_SETFL, O_NONBLOCK);
    }
}

BackgroundProgram::~BackgroundProgram() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_pipe >= 0) close(m_pipe);
}

std::string BackgroundProgram::Out() {
    if (m_output == Output::File) return TempWorkDir::ReadFile(m_outPath);
    if (m_pipe < 0) return m_said;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = read(m_pipe, chunk, sizeof chunk)) > 0) m_said.append(chunk, static_cast<size_t>(got));
    return m_said;
}

std::string BackgroundProgram::Err() const { return TempWorkDir::ReadFile(m_errPath); }

bool BackgroundProgram::WaitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (Out().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

void BackgroundProgram::Signal(int signal) const {
    if (m_pid > 0) kill(m_pid, signal);
}

void BackgroundProgram::CloseOutput() {
    Out();
    close(m_pipe);
    m_pipe = -1;
}

int BackgroundProgram::Finish() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int status = 0;
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) return -1;
        std::this_thread::sleep_for(kPollInterval);
    }
    m_pid = -1;
    // Follows the shell's convention, e.g. SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
