#pragma once

#include <string>

// A folder that only its owner can change, checked the way ssh checks the files
// it trusts: a real folder (not a link) owned by the user, writable by nobody
// else, inside folders that only root or the user may change (or that are
// sticky, like /tmp, where nobody may move another's entries).
class PrivateFolder {
public:
    // Creates path and its missing parents (mode 0700), then checks it. Empty
    // when the folder may be used; otherwise why not, naming the folder.
    static std::string Prepare(const std::string& path);
    static std::string Check(const std::string& path);

private:
    static bool MakeDirs(const std::string& path);
    static std::string CheckAncestors(const std::string& path);
};
