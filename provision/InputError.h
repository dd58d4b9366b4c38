#pragma once

#include <stdexcept>
#include <string>

// A fault in a file the user gave (profile, roster, password file): the message
// names the place as "file:line:column: what" where there is one.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    static InputError At(const std::string& file, size_t line, size_t column, const std::string& what) {
        return InputError(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what);
    }
};
