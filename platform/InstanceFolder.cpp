#include "InstanceFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr char kFolderName[] = "velmora";

// An absolute path from the environment, or empty.
std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = AbsoluteVariable("HOME");
    if (!home.empty()) return home;
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        home = found->pw_dir;
    return home;
}

}  // namespace

bool InstanceFolder::IsOwnFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string InstanceFolder::Choose() {
    const std::string runtime = AbsoluteVariable("XDG_RUNTIME_DIR");
    if (!runtime.empty() && IsOwnFolder(runtime)) return runtime;
    const std::string shared = Make(SharedName());
    return shared.empty() ? Make(CacheName()) : shared;
}

std::string InstanceFolder::Make(const std::string& path) {
    if (path.empty()) return {};
    ::mkdir(path.c_str(), S_IRWXU);
    return IsOwnFolder(path) ? path : std::string();
}

std::string InstanceFolder::SharedName() {
    std::string tmp = AbsoluteVariable("TMPDIR");
    if (tmp.empty()) tmp = "/tmp";
    return tmp + "/" + kFolderName + "-" + std::to_string(::getuid());
}

// $XDG_CACHE_HOME/velmora, else ~/.cache/velmora; the cache folder is made when missing.
std::string InstanceFolder::CacheName() {
    std::string cache = AbsoluteVariable("XDG_CACHE_HOME");
    if (cache.empty()) {
        const std::string home = HomeFolder();
        if (home.empty()) return {};
        cache = home + "/.cache";
    }
    ::mkdir(cache.c_str(), S_IRWXU);
    return cache + "/" + kFolderName;
}
