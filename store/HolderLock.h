#pragma once

#include <cstdint>
#include <string>

#include "fileio/FileDescriptor.h"

// On one PC, what keeps an SQLite station's claims live: the station holds a
// lock on one byte of a file beside the store, at its holder's number, for as
// long as its process lives. Open-file-description locks, so that two stores
// opened in one process are two holders, and the kernel drops the lock with
// the process, however it ends.
class HolderLock {
public:
    // The lock file of the store at storePath.
    static std::string PathFor(const std::string& storePath);

    // Opens the lock file (made private when missing, refused when it is a
    // link or not the user's own) and takes the holder's byte. Throws
    // std::runtime_error with the reason.
    HolderLock(const std::string& storePath, uint64_t holder);

    // Whether a live process holds holder's byte of the store's lock file.
    static bool Alive(const std::string& storePath, uint64_t holder);

private:
    static FileDescriptor Open(const std::string& path);

    FileDescriptor m_file;
};
