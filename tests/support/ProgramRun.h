#pragma once

#include <string>
#include <vector>

// A program run to its end in a child process, with what it wrote.
struct ProgramRun {
    int status = -1;  // its exit status; -1 when it could not start or did not exit
    std::string out;
    std::string err;

    // Runs words[0] with words as its argument list and this process's
    // environment, standard input from /dev/null and its output written to outPath
    // and errPath (replaced); waits for it and reads both files back.
    static ProgramRun Execute(std::vector<std::string> words, const std::string& outPath,
                              const std::string& errPath);
};
