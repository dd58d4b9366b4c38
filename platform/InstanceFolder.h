#pragma once

#include <string>

// Where the single-instance lock and socket live: $XDG_RUNTIME_DIR; without it
// a per-user folder under the temporary folder; and when another user has
// taken that name, a folder under the user's own cache folder, which nobody
// else can take. A folder is used only when it passes the private-folder check
// (a real folder of this user that nobody else may write to, as ssh checks).
class InstanceFolder {
public:
    // The folder to use, created when missing; empty when none is usable.
    static std::string Choose();

private:
    static std::string SharedName();
    static std::string CacheName();
};
