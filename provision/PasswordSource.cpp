#include "PasswordSource.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "InputError.h"
#include "UserFile.h"
#include "Utf8Codec.h"

std::string PasswordSource::Obtain(const std::string& file, const std::string& prompt) {
    if (!file.empty()) return FromFile(file, "--password-file", false);
    if (const char* value = std::getenv(kVariable)) {
        std::string password = value;
        unsetenv(kVariable);
        return Checked(std::move(password), kVariable, false);
    }
    if (isatty(STDIN_FILENO) == 1) return Checked(Prompt(prompt), "the password typed", false);
    throw InputError("no password: give --password-file FILE, set " + std::string(kVariable) +
                     ", or run on a terminal");
}

std::string PasswordSource::FromFile(const std::string& file, const std::string& option, bool exactLength) {
    std::string text;
    try {
        text = UserFile::Read(file, kMaxFileBytes);
    } catch (const InputError& error) {
        // Named by its option: a password typed where the file name belongs is not echoed.
        throw InputError(option + std::string(error.what()).substr(file.size()));
    }
    text.resize(std::min(text.size(), text.find('\n')));
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return Checked(std::move(text), option, exactLength);
}

std::string PasswordSource::Checked(std::string password, const std::string& source, bool exactLength) {
    // Characters, not bytes: the recorder's code page holds one byte for each.
    const size_t length = Utf8Codec::Decode(password).size();
    const bool fits = exactLength ? length == kMaxLength : length >= 1 && length <= kMaxLength;
    if (!Utf8Codec::IsValid(password) || !fits) {
        throw InputError(source + ": the password must be " + (exactLength ? "" : "1 to ") + "6 characters");
    }
    return password;
}

std::string PasswordSource::Prompt(const std::string& prompt) {
    std::cerr << prompt << std::flush;
    termios saved {};
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string password;
    std::getline(std::cin, password);
    if (terminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << '\n';
    return password;
}
