/*
 * Picks the folder for the single-instance files by trying three candidates in order.
 * XDG_RUNTIME_DIR is used only if it already exists and passes the private check. Next comes a
 * per-user name under the temporary folder, then a folder under the cache folder;
 * PrivateFolder::Prepare creates either one when needed. An environment value counts only when it
 * is an absolute path.
 */
#include "platform/InstanceFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "fileio/PrivateFolder.h"

namespace {

constexpr char kFolderName[] = "velmora";

// An absolute path from the environment, or empty.
std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    // A relative or empty value is treated as unset, so a value like "tmp" is never taken relative
    // to the working directory.
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = AbsoluteVariable("HOME");
    if (!home.empty()) return home;
    // The password entry is asked only when HOME is missing or relative; any failure of getpwuid_r
    // leaves home empty.
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        home = found->pw_dir;
    return home;
}

}  // namespace

std::string InstanceFolder::Choose() {
    const std::string runtime = AbsoluteVariable("XDG_RUNTIME_DIR");
    std::string problem;
    if (!runtime.empty() && PrivateFolder::Check(runtime, problem)) return runtime;
    for (const std::string& folder : {SharedName(), CacheName()}) {
        // An empty candidate, such as the cache name when no home folder is known, is skipped.
        if (!folder.empty() && PrivateFolder::Prepare(folder, problem)) return folder;
    }
    return {};
}

std::string InstanceFolder::SharedName() {
    std::string tmp = AbsoluteVariable("TMPDIR");
    if (tmp.empty()) tmp = "/tmp";
    // For example, uid 1000 with no TMPDIR gives /tmp/velmora-1000.
    return tmp + "/" + kFolderName + "-" + std::to_string(::getuid());
}

// $XDG_CACHE_HOME/velmora, else ~/.cache/velmora.
std::string InstanceFolder::CacheName() {
    std::string cache = AbsoluteVariable("XDG_CACHE_HOME");
    if (cache.empty()) {
        const std::string home = HomeFolder();
        if (home.empty()) return {};
        cache = home + "/.cache";
    }
    return cache + "/" + kFolderName;
}
