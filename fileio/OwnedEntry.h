#pragma once

#include <sys/stat.h>

#include <stdexcept>
#include <string>

// What the station's own files (the audit log, the embedded store) ask of
// their place: missing folders are made private, and what was opened belongs
// to the user and is writable by nobody else. A refusal is a runtime_error
// that names the path.
class OwnedEntry {
public:
    // Creates every missing folder of folder with mode 0700, as mkdir -p would
    // ("/" and "." are there already, so nothing is made for them).
    static void MakeFolders(const std::string& folder);
    // Refuses what path names (called what in the message) when another user
    // owns it or others may write it; info is fstat's of the opened descriptor.
    static void Check(const struct stat& info, const std::string& path, const std::string& what);
    // "path: what".
    static std::runtime_error Fault(const std::string& path, const std::string& what);
    // "path: " and errno's text.
    static std::runtime_error SystemFault(const std::string& path);
};
