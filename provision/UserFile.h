#pragma once

#include <cstddef>
#include <string>

// Reads a file the user named (profile, roster, password file). Only a regular
// file is read, never a pipe or device that could block, and never more than
// maxBytes: anything else is an InputError naming the file.
class UserFile {
public:
    static std::string Read(const std::string& path, size_t maxBytes);
};
