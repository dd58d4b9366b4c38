#pragma once

#include <string>

#include "fileio/PrivateFile.h"
#include "provision/InputError.h"
#include "session/RecorderLimits.h"

// Where the recorder's password comes from. Never from an argument: the first
// line of a file, else the environment variable VELMORA_PASSWORD (overwritten
// and removed once read, so that nothing started later inherits it and the
// process's memory keeps no copy there), else a prompt without echo when
// standard input is a terminal.
class PasswordSource {
public:
    static constexpr size_t kMaxFileBytes = 4096;
    static constexpr size_t kMaxLength = recorder_limits::kPasswordLength;
    static constexpr char kVariable[] = "VELMORA_PASSWORD";

    // Throws InputError when none is at hand or it is not 1 to 6 characters.
    static std::string Obtain(const std::string& file, const std::string& prompt);
    // The first line of the file given with option; a new password must be
    // exactly 6 characters. The file must be the user's own, a regular file
    // named directly, that the group and others can neither read nor write.
    // Messages name the option, and the file only when it is there; never its text.
    static std::string FromFile(const std::string& file, const std::string& option, bool exactLength);
    // Why a new password is weak (the factory one, the current one, one
    // character repeated), in words; null when it is not.
    static const char* Weakness(const std::string& password, const std::string& current);
    // Throws InputError, naming option, when the new password is the factory
    // one, the current one, or one character repeated.
    static void CheckStrength(const std::string& password, const std::string& current,
                              const std::string& option);

private:
    static std::string FromVariable();
    static std::string Prompt(const std::string& prompt);
    static InputError FileFault(PrivateFile::Fault fault, const std::string& file, const std::string& option);
    static std::string Checked(std::string password, const std::string& source, bool exactLength);
};
