#pragma once

#include <chrono>
#include <string>
#include <string_view>

// The few operations on Unix-domain stream sockets that the single-instance
// channel needs. Every descriptor is non-blocking and closed on exec.
class UnixSocket {
public:
    // A listening socket bound at path, reachable by this user only; -1 on failure.
    // A file left at path is removed first: the caller holds the lock that owns it.
    static int Listen(const std::string& path, int backlog);
    // Connects to path, retrying while the listener's queue is full, until the
    // deadline; -1 on failure. Only a listener of this user is accepted.
    static int Connect(const std::string& path, std::chrono::steady_clock::time_point deadline);
    // Writes all of bytes before the deadline.
    static bool SendAll(int fd, std::string_view bytes, std::chrono::steady_clock::time_point deadline);
    // True when the process at the other end runs as this user.
    static bool PeerIsThisUser(int fd);
};
