#include "PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

PictureFile::~PictureFile() { Close(); }

PictureFile::PictureFile(PictureFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_identity(other.m_identity) {}

PictureFile& PictureFile::operator=(PictureFile&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_identity = other.m_identity;
    }
    return *this;
}

void PictureFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool PictureFile::Open(const std::string& path) {
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > kMaxBytes) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_identity = {st.st_dev, st.st_ino, st.st_size,
                  static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    return true;
}

bool PictureFile::ReadAll(size_t maxBytes, std::string& bytes) const {
    bytes.clear();
    const size_t expected = static_cast<size_t>(m_identity.size);
    if (m_fd < 0 || expected > maxBytes) return false;
    // One byte past the size seen at the open tells a file that grew since.
    bytes.resize(expected + 1);
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::pread(m_fd, bytes.data() + filled, bytes.size() - filled, static_cast<off_t>(filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    bytes.resize(filled);
    return filled == expected;
}
