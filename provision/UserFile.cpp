#include "UserFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "InputError.h"

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

InputError Fault(const std::string& path, const std::string& what) {
    return InputError(path + ": " + what);
}

}  // namespace

std::string UserFile::Read(const std::string& path, size_t maxBytes) {
    // Non-blocking, so that a FIFO put in the file's place cannot hang the open.
    const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Get() < 0) throw Fault(path, std::strerror(errno));
    struct stat info {};
    if (fstat(file.Get(), &info) != 0) throw Fault(path, std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw Fault(path, "not a regular file");
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        throw Fault(path, "larger than " + std::to_string(maxBytes) + " bytes");
    }
    // One byte more than expected shows a file that grew since fstat.
    std::string bytes(static_cast<size_t>(info.st_size) + 1, '\0');
    size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (bytes.size() > maxBytes) break;
            bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
        }
        const ssize_t got = read(file.Get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw Fault(path, std::strerror(errno));
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    if (filled > maxBytes) throw Fault(path, "larger than " + std::to_string(maxBytes) + " bytes");
    bytes.resize(filled);
    return bytes;
}
