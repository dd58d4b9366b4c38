/*
 * Wraps the AF_UNIX stream sockets used by the single-instance channel. Listen removes any file at
 * the path and binds a socket only this user may use. Connect retries on a busy queue until a
 * deadline, then checks the peer's uid. SendAll writes a whole message, waiting with poll whenever
 * the socket is full.
 */
#include "platform/UnixSocket.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <thread>

namespace {

constexpr auto kConnectRetry = std::chrono::milliseconds(20);

// False when path does not fit the address.
bool AddressOf(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // sun_path must keep a terminating NUL, so a path as long as the field (108 bytes on Linux) is
    // refused.
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    return true;
}

int NewSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Clamped to zero so that a passed deadline makes poll return at once rather than wait on a
    // negative timeout, which would block forever.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

int UnixSocket::Listen(const std::string& path, int backlog) {
    sockaddr_un address;
    if (!AddressOf(path, address)) return -1;
    ::unlink(path.c_str());
    const int fd = NewSocket();
    if (fd < 0) return -1;
    // The folder is the user's own; the mode keeps the socket closed even where it is not.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int UnixSocket::Connect(const std::string& path, std::chrono::steady_clock::time_point deadline) {
    sockaddr_un address;
    if (!AddressOf(path, address)) return -1;
    const int fd = NewSocket();
    if (fd < 0) return -1;
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
        // A full queue answers EAGAIN: the listener is busy, not gone.
        if (errno != EAGAIN && errno != EINTR) break;
        // Gives up when one more 20 ms wait would reach the deadline; with 3 s left that allows
        // roughly 150 attempts.
        if (std::chrono::steady_clock::now() + kConnectRetry >= deadline) break;
        std::this_thread::sleep_for(kConnectRetry);
    }
    if (!PeerIsThisUser(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool UnixSocket::SendAll(int fd, std::string_view bytes, std::chrono::steady_clock::time_point deadline) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would end
        // the process.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<size_t>(sent));
            continue;
        }
        // A zero result, EAGAIN or EINTR waits for write space; a poll that times out or fails
        // ends the send with false.
        if (sent < 0 && errno != EAGAIN && errno != EINTR) return false;
        pollfd wait{fd, POLLOUT, 0};
        if (::poll(&wait, 1, MillisecondsLeft(deadline)) <= 0) return false;
    }
    return true;
}

bool UnixSocket::PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    // The size check makes sure the kernel filled in a whole ucred before its uid is compared.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}
