#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "platform/BringForwardMessage.h"
#include "platform/BringForwardServer.h"
#include "platform/InstanceFolder.h"
#include "platform/UnixSocket.h"

namespace {

// Long enough for a running copy that is busy with a recorder call to take the request.
constexpr auto kAskTimeout = std::chrono::seconds(3);

// The lock file: a regular file of this user, opened without following a link.
int OpenLockFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

SingleInstance::SingleInstance(std::string name) : m_name(std::move(name)), m_folder(Folder()) {}

SingleInstance::~SingleInstance() {
    m_server.reset();
    if (m_lockFd >= 0) ::close(m_lockFd);
}

std::string SingleInstance::Folder() { return InstanceFolder::Choose(); }

std::string SingleInstance::LockPath() const { return m_folder + "/" + m_name + ".lock"; }

std::string SingleInstance::SocketPath() const { return m_folder + "/" + m_name + ".socket"; }

bool SingleInstance::TryLock() {
    if (m_lockFd >= 0) return true;
    if (m_folder.empty()) return false;
    const int fd = OpenLockFile(LockPath());
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    return true;
}

bool SingleInstance::AskRunningCopyToRaise() const {
    if (m_folder.empty()) return false;
    const auto deadline = std::chrono::steady_clock::now() + kAskTimeout;
    const int fd = UnixSocket::Connect(SocketPath(), deadline);
    if (fd < 0) return false;
    const char* token = std::getenv(BringForwardMessage::kActivationTokenVariable);
    const bool sent = UnixSocket::SendAll(fd, BringForwardMessage::Format(token ? token : ""), deadline);
    ::close(fd);
    return sent;
}

void SingleInstance::ListenForRaise(std::function<void()> onRaise) {
    if (m_lockFd < 0) return;
    // We hold the lock, so a socket file left there belongs to a dead copy.
    m_server = std::make_unique<BringForwardServer>(SocketPath(), std::move(onRaise));
}
