#include "provision/PasswordSource.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "fileio/PrivateFile.h"
#include "lang/Utf8Codec.h"
#include "provision/InputError.h"
#include "session/RecorderText.h"

namespace {

// The terminal's settings from before the echo went off, and while it is off.
termios g_terminalBeforePrompt{};
termios g_terminalQuiet{};

// Ctrl-C at the prompt: the echo back on, then the signal's own end.
void RestoreEchoAndEnd(int signal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &g_terminalBeforePrompt);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

// Ctrl-Z at the prompt: the echo back on while stopped, off again once continued.
void RestoreEchoAndStop(int signal) {
    const int savedErrno = errno;
    tcsetattr(STDIN_FILENO, TCSANOW, &g_terminalBeforePrompt);
    struct sigaction stop {};
    struct sigaction own {};
    stop.sa_handler = SIG_DFL;
    sigaction(signal, &stop, &own);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    // Continued here.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    sigaction(signal, &own, nullptr);
    tcsetattr(STDIN_FILENO, TCSANOW, &g_terminalQuiet);
    errno = savedErrno;
}

// Continued after a stop that could not be caught: the echo off again.
void QuietAgain(int) {
    const int savedErrno = errno;
    tcsetattr(STDIN_FILENO, TCSANOW, &g_terminalQuiet);
    errno = savedErrno;
}

bool OneCharacterRepeated(const std::u16string& characters) {
    return !characters.empty() && characters.find_first_not_of(characters.front()) == std::u16string::npos;
}

}  // namespace

std::string PasswordSource::Obtain(const std::string& file, const std::string& prompt) {
    if (!file.empty()) return FromFile(file, "--password-file", false);
    if (std::getenv(kVariable)) return FromVariable();
    if (isatty(STDIN_FILENO) == 1) return Checked(Prompt(prompt), "the password typed", false);
    throw InputError("no password: give --password-file FILE, set " + std::string(kVariable) +
                     ", or run on a terminal");
}

std::string PasswordSource::FromVariable() {
    char* value = std::getenv(kVariable);
    std::string password = value;
    // The bytes of the environment itself, not only its entry.
    explicit_bzero(value, password.size());
    unsetenv(kVariable);
    return Checked(std::move(password), kVariable, false);
}

const char* PasswordSource::Weakness(const std::string& password, const std::string& current) {
    if (password == recorder_limits::kFactoryPassword) return "the recorder's factory password";
    if (password == current) return "the current password";
    if (OneCharacterRepeated(Utf8Codec::Decode(password))) return "one character repeated";
    return nullptr;
}

void PasswordSource::CheckStrength(const std::string& password, const std::string& current,
                                   const std::string& option) {
    if (const char* weakness = Weakness(password, current)) {
        throw InputError(option + ": the new password is " + weakness +
                         "; choose another, or give --allow-weak-password");
    }
}

std::string PasswordSource::FromFile(const std::string& file, const std::string& option, bool exactLength) {
    std::string text;
    const PrivateFile::Fault fault = PrivateFile::Read(file, text, kMaxFileBytes);
    if (fault != PrivateFile::Fault::None) throw FileFault(fault, file, option);
    text.resize(std::min(text.size(), text.find('\n')));
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return Checked(std::move(text), option, exactLength);
}

// A file that is not there is named by its option only: a password typed where
// the file name belongs is not echoed. One that is there is named, with the fix.
InputError PasswordSource::FileFault(PrivateFile::Fault fault, const std::string& file,
                                     const std::string& option) {
    const int error = errno;
    const std::string named = option + " " + file + ": ";
    switch (fault) {
    case PrivateFile::Fault::Link:
        return InputError(named + "a link, which is never followed; name the file itself");
    case PrivateFile::Fault::NotRegular:
        return InputError(named + "not a regular file");
    case PrivateFile::Fault::NotOwned:
        return InputError(named + "belongs to another user; use a password file of your own");
    case PrivateFile::Fault::Shared:
        return InputError(named + "others can read or change it; make it private with: chmod 600 " + file);
    case PrivateFile::Fault::TooLarge:
        return InputError(option + ": larger than " + std::to_string(kMaxFileBytes) + " bytes");
    case PrivateFile::Fault::None:
    case PrivateFile::Fault::Missing:
    case PrivateFile::Fault::Failed:
        break;
    }
    return InputError(option + ": " + std::strerror(error));
}

std::string PasswordSource::Checked(std::string password, const std::string& source, bool exactLength) {
    // Characters, not bytes: the recorder's code page holds one byte for each.
    const size_t length = Utf8Codec::Decode(password).size();
    const bool fits = exactLength ? length == kMaxLength : length >= 1 && length <= kMaxLength;
    if (!Utf8Codec::IsValid(password) || !fits) {
        throw InputError(source + ": the password must be " + (exactLength ? "" : "1 to ") + "6 characters");
    }
    if (!RecorderText::CanHold(std::string_view(password))) {
        throw InputError(source + ": the password holds a character the recorder's code page (" +
                         RecorderText::CodePage() + ") cannot hold");
    }
    return password;
}

std::string PasswordSource::Prompt(const std::string& prompt) {
    termios saved{};
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    struct sigaction savedInt {};
    struct sigaction savedTerm {};
    struct sigaction savedStop {};
    struct sigaction savedCont {};
    if (terminal) {
        g_terminalBeforePrompt = saved;
        g_terminalQuiet = saved;
        g_terminalQuiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        struct sigaction restore {};
        restore.sa_handler = RestoreEchoAndEnd;
        sigemptyset(&restore.sa_mask);
        sigaction(SIGINT, &restore, &savedInt);
        sigaction(SIGTERM, &restore, &savedTerm);
        struct sigaction stop {};
        stop.sa_handler = RestoreEchoAndStop;
        stop.sa_flags = SA_RESTART;
        sigemptyset(&stop.sa_mask);
        sigaction(SIGTSTP, &stop, &savedStop);
        struct sigaction resume = stop;
        resume.sa_handler = QuietAgain;
        sigaction(SIGCONT, &resume, &savedCont);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_terminalQuiet);
    }
    // Asked only once the echo is off: nothing typed after it is shown.
    std::cerr << prompt << std::flush;
    std::string password;
    std::getline(std::cin, password);
    if (terminal) {
        // The handlers first: none may turn the echo off again once it is back.
        sigaction(SIGTSTP, &savedStop, nullptr);
        sigaction(SIGCONT, &savedCont, nullptr);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        sigaction(SIGINT, &savedInt, nullptr);
        sigaction(SIGTERM, &savedTerm, nullptr);
    }
    std::cerr << '\n';
    return password;
}
