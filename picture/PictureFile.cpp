/*
 * Opens a picture without blocking and keeps it only if fstat on the descriptor shows a non-empty
 * regular file within kMaxBytes, recording its identity, size and modification time; ReadAll
 * rereads from offset zero and succeeds only on exactly the recorded size.
 */
#include "picture/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "fileio/FileAccess.h"

bool PictureFile::Open(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        st.st_size > kMaxBytes) {
        // A failed open also drops any file kept from an earlier call.
        m_fd = FileDescriptor();
        return false;
    }
    m_fd = std::move(fd);
    m_version = {st.st_dev, st.st_ino, st.st_size,
                 static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    return true;
}

bool PictureFile::ReadAll(size_t maxBytes, std::string& bytes) const {
    bytes.clear();
    const size_t expected = static_cast<size_t>(m_version.size);
    if (!m_fd.IsOpen() || expected > maxBytes || ::lseek(m_fd.Get(), 0, SEEK_SET) != 0) return false;
    // One byte past the size seen at the open tells a file that grew since.
    bytes.reserve(expected + 1);
    return FileAccess::ReadAll(m_fd.Get(), bytes, expected + 1) && bytes.size() == expected;
}
