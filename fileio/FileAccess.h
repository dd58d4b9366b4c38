#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "fileio/FileDescriptor.h"

// Opening regular files safely, whole-file reads and writes, atomic replacement.
class FileAccess {
public:
    enum class ReadResult { Read, Missing, NotRegular, TooLarge, Failed };
    enum class Links { Follow, DoNotFollow };

    // Opens path without blocking (a pipe of that name cannot stall us) and,
    // unless told to follow, without following a symbolic link at its end.
    // Closed again unless it is a regular file.
    static FileDescriptor OpenRegular(const std::string& path, int flags, Links links, mode_t mode = 0);
    // Reads a regular file whole when it holds at most limit bytes; TooLarge
    // (and nothing read) when it holds more.
    static ReadResult ReadRegular(const std::string& path, std::string& bytes, size_t limit, Links links);
    // Appends what fd holds from its offset to its end, at most limit bytes.
    static bool ReadAll(int fd, std::string& bytes, size_t limit);
    static bool WriteAll(int fd, std::string_view bytes);

    // The path with symbolic links resolved; empty when it does not exist.
    static std::string ResolvedPath(const std::string& path);
    static std::string FolderOf(const std::string& path);
    // Makes the entries of a folder (a rename, a new file) reach the disk.
    static void SyncFolder(const std::string& folder);

    // Writes bytes to a new file temp (an old one there is removed first, so a
    // file or link planted there is never written through), flushes it and
    // renames it over path. The caller owns the name temp (under a lock).
    static bool ReplaceThrough(const std::string& temp, const std::string& path, std::string_view bytes,
                               mode_t mode);
};
