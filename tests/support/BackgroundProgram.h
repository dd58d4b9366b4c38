#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A program left running in a child process while the test acts on it: waits
// for what it says, sends it signals, closes the pipe it writes to. Killed
// when the test ends before it does.
class BackgroundProgram {
public:
    // Where its standard output goes: a file, or a pipe the test reads and may close.
    enum class Output { File, Pipe };

    // Starts words[0] with words as its argument list, standard input from
    // /dev/null and its errors written to errPath; its output to outPath for File.
    BackgroundProgram(std::vector<std::string> words, const std::string& outPath, const std::string& errPath,
                      Output output = Output::File);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool Started() const { return m_pid > 0; }
    // What it wrote to its output so far (up to the closing of a pipe).
    std::string Out();
    std::string Err() const;
    // Waits until its output holds text; false when it did not within the patience.
    bool WaitFor(const std::string& text);
    void Signal(int signal) const;
    // Closes the reading end of its output pipe: its next write finds no reader.
    void CloseOutput();
    // Its exit status once it ends; 128 + the signal when a signal ended it, -1
    // when it did not end within the patience.
    int Finish();

private:
    Output m_output;
    pid_t m_pid = -1;
    int m_pipe = -1;
    std::string m_outPath;
    std::string m_errPath;
    std::string m_said;
};
