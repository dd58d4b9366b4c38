#pragma once

#include <string>

// A folder that only its owner can change, checked the way ssh checks the files
// it trusts: a real folder (not a link) owned by the user, writable by nobody
// else, inside folders that only root or the user may change (or that are
// sticky, like /tmp, where nobody may move another's entries).
class PrivateFolder {
public:
    // Creates path and its missing parents (mode 0700), then checks it. True
    // when the folder may be used; otherwise problem says why not, naming the folder.
    static bool Prepare(const std::string& path, std::string& problem);
    static bool Check(const std::string& path, std::string& problem);

private:
    static bool MakeDirs(const std::string& path);
    static bool CheckAncestors(const std::string& path, std::string& problem);
};
