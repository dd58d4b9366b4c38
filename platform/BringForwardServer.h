#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QObject;
class QSocketNotifier;
class QTimer;

// Serves the bring-forward requests of later copies on a Unix-domain socket,
// on the window thread's event loop. A client has about a second to send its
// one short message; at most a few are served at once, and the rest wait in
// the listener's queue. No error of a client or of accept closes the socket.
class BringForwardServer {
public:
    static constexpr int kMaxClients = 8;
    static constexpr int kIdleMs = 1000;
    // After accept fails for want of descriptors or memory, it is tried again this much later.
    static constexpr int kAcceptRetryMs = 100;

    // onRequest runs on each well-formed request, after the sender's activation
    // token has been handed to the toolkit.
    BringForwardServer(const std::string& path, std::function<void()> onRequest);
    ~BringForwardServer();
    BringForwardServer(const BringForwardServer&) = delete;
    BringForwardServer& operator=(const BringForwardServer&) = delete;

    bool Listening() const { return m_listenFd >= 0; }
    int ClientCount() const { return static_cast<int>(m_clients.size()); }

private:
    struct Client {
        int fd = -1;
        std::string bytes;
        std::unique_ptr<QSocketNotifier> notifier;
        std::unique_ptr<QTimer> idle;
    };

    void AcceptPending();
    void PauseAccepting(int retryMs);
    void ResumeAccepting();
    void AddClient(int fd);
    void ReadFrom(std::uint64_t id);
    void Drop(std::uint64_t id);
    void Deliver(const std::string& bytes);

    std::string m_path;
    std::function<void()> m_onRequest;
    int m_listenFd = -1;
    std::unique_ptr<QSocketNotifier> m_listenNotifier;
    std::unique_ptr<QTimer> m_acceptRetry;
    std::map<std::uint64_t, Client> m_clients;
    std::vector<std::unique_ptr<QObject>> m_retired;
    std::uint64_t m_nextId = 0;
};
