#pragma once

#include <cstddef>
#include <string>

// A file that holds a secret (a password): read only when it is a regular file
// named directly (not through a link), owned by the user, and neither readable
// nor writable by the group or others. On a shared computer a file others can
// read leaks the secret, and one others can change is a trap. The file is
// opened without following a link and without blocking, checked on the open
// descriptor, and read up to a bound.
class PrivateFile {
public:
    enum class Fault { None, Missing, Link, NotRegular, NotOwned, Shared, TooLarge, Failed };

    // bytes holds the file's content when the answer is None; errno tells why
    // for Missing and Failed.
    static Fault Read(const std::string& path, std::string& bytes, size_t limit);
};
