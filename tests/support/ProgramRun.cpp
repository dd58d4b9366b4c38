/*
 * Runs a program to its end and collects its exit status and both output streams. Spawn file
 * actions set up the child's descriptors 0, 1 and 2 before it starts, the parent waits for it, and
 * then the two files it wrote are read back through TempWorkDir::ReadFile.
 */
#include "tests/support/ProgramRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "tests/support/TempWorkDir.h"

extern char** environ;

ProgramRun ProgramRun::Execute(std::vector<std::string> words, const std::string& outPath,
                               const std::string& errPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ProgramRun run;
    pid_t pid = 0;
    // posix_spawn does not search PATH, so words[0] must be a path to the program; if the spawn
    // fails, the run keeps status -1 and empty out and err.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = TempWorkDir::ReadFile(outPath);
    run.err = TempWorkDir::ReadFile(errPath);
    return run;
}
