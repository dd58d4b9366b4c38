#pragma once

#include <sys/types.h>

#include <string>

#include "fileio/FileDescriptor.h"

// The version of a file's content as far as the file system tells it: another
// file under the name, another size or another modification time is another picture.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNs = 0;
    bool operator==(const FileVersion&) const = default;
};

// A picture file opened for reading. The open never waits (a FIFO or a device
// swapped in under the name would block a plain open) and what was opened is
// checked on the descriptor itself: only a non-empty regular file of bounded
// size is accepted.
class PictureFile {
public:
    // Larger than any real banner picture, 24-megapixel camera photos included.
    static constexpr off_t kMaxBytes = 64LL << 20;

    // False when the path is missing, unreadable, not a regular file, empty or too large.
    bool Open(const std::string& path);
    int Fd() const { return m_fd.Get(); }
    const FileVersion& Version() const { return m_version; }
    // The whole file; false on a read error, when it holds more than maxBytes
    // or when its size changed since it was opened.
    bool ReadAll(size_t maxBytes, std::string& bytes) const;

private:
    FileDescriptor m_fd;
    FileVersion m_version;
};
