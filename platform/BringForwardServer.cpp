/*
 * Accepts connections on a Unix-domain socket through Qt socket notifiers and serves each one as
 * one short message. AddClient keeps only same-user peers, giving each an id, a read notifier and
 * an idle timer. ReadFrom collects bytes until a newline, the byte cap, end of file or an error;
 * then Drop closes the client and Deliver parses the line. Drop parks the client's Qt objects in
 * m_retired because it can run inside their own signals, and every handler clears m_retired first,
 * so they are freed at the next event.
 */
#include "platform/BringForwardServer.h"

#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <QtGlobal>

#include "platform/BringForwardMessage.h"
#include "platform/UnixSocket.h"

namespace {

constexpr int kBacklog = 16;

// accept errors that say the process or the system is short of something:
// waiting helps; retrying at once would spin.
bool IsShortage(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

}  // namespace

BringForwardServer::BringForwardServer(const std::string& path, std::function<void()> onRequest)
    : m_path(path), m_onRequest(std::move(onRequest)), m_acceptRetry(std::make_unique<QTimer>()) {
    m_listenFd = UnixSocket::Listen(path, kBacklog);
    if (m_listenFd < 0) return;
    m_listenNotifier = std::make_unique<QSocketNotifier>(m_listenFd, QSocketNotifier::Read);
    QObject::connect(m_listenNotifier.get(), &QSocketNotifier::activated, [this] { AcceptPending(); });
    m_acceptRetry->setSingleShot(true);
    QObject::connect(m_acceptRetry.get(), &QTimer::timeout, [this] { ResumeAccepting(); });
}

BringForwardServer::~BringForwardServer() {
    for (auto& [id, client] : m_clients) ::close(client.fd);
    if (m_listenFd < 0) return;
    m_listenNotifier.reset();
    ::close(m_listenFd);
    ::unlink(m_path.c_str());
}

void BringForwardServer::AcceptPending() {
    m_retired.clear();
    while (ClientCount() < kMaxClients) {
        // SOCK_NONBLOCK makes each accepted socket non-blocking, so recv in ReadFrom returns
        // EAGAIN instead of waiting.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        // errno is saved at once, since AddClient's calls may change it.
        const int error = errno;
        if (fd >= 0) {
            AddClient(fd);
            continue;
        }
        // A shortage turns off the notifier and arms the retry; the return below then follows,
        // since these errors are not among those that keep the loop going.
        if (IsShortage(error)) PauseAccepting(kAcceptRetryMs);
        // EAGAIN: nothing more waits; a connection aborted before it was taken is simply gone.
        if (error != ECONNABORTED && error != EINTR && error != EPROTO) return;
    }
    // Reached only with kMaxClients clients open: the notifier stays off until Drop frees a slot
    // and calls ResumeAccepting.
    PauseAccepting(0);
}

// With retryMs 0 accepting resumes once a client slot frees up.
void BringForwardServer::PauseAccepting(int retryMs) {
    m_listenNotifier->setEnabled(false);
    if (retryMs > 0) m_acceptRetry->start(retryMs);
}

void BringForwardServer::ResumeAccepting() {
    // Resumes only with a free slot and no shortage retry pending; a Drop during the retry wait
    // leaves resuming to the timer.
    if (m_listenNotifier && ClientCount() < kMaxClients && !m_acceptRetry->isActive())
        m_listenNotifier->setEnabled(true);
}

void BringForwardServer::AddClient(int fd) {
    // A peer of another user is closed before it takes a slot or an id.
    if (!UnixSocket::PeerIsThisUser(fd)) {
        ::close(fd);
        return;
    }
    const std::uint64_t id = m_nextId++;
    Client& client = m_clients[id];
    client.fd = fd;
    client.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(client.notifier.get(), &QSocketNotifier::activated, [this, id] { ReadFrom(id); });
    client.idle = std::make_unique<QTimer>();
    client.idle->setSingleShot(true);
    QObject::connect(client.idle.get(), &QTimer::timeout, [this, id] {
        m_retired.clear();
        Drop(id);
    });
    client.idle->start(kIdleMs);
}

void BringForwardServer::ReadFrom(std::uint64_t id) {
    m_retired.clear();
    const auto found = m_clients.find(id);
    if (found == m_clients.end()) return;
    Client& client = found->second;
    char buffer[BringForwardMessage::kMaxBytes];
    // The read is capped at what is left of kMaxBytes, so client.bytes never exceeds it; e.g. with
    // 500 bytes held, at most 12 more are read.
    const ssize_t count = ::recv(client.fd, buffer, BringForwardMessage::kMaxBytes - client.bytes.size(), 0);
    // A spurious wakeup or interrupted read keeps the client; any other error, like end of file,
    // drops it below.
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (count > 0) client.bytes.append(buffer, static_cast<size_t>(count));
    const size_t end = client.bytes.find('\n');
    const bool complete = end != std::string::npos;
    // Copied out before Drop erases the client whose bytes it came from.
    const std::string message = complete ? client.bytes.substr(0, end + 1) : std::string();
    // One message per connection: whole, over, full, or failed, the client is done.
    if (complete || count <= 0 || client.bytes.size() >= BringForwardMessage::kMaxBytes) Drop(id);
    if (complete) Deliver(message);
}

void BringForwardServer::Drop(std::uint64_t id) {
    const auto found = m_clients.find(id);
    if (found == m_clients.end()) return;
    Client& client = found->second;
    client.notifier->setEnabled(false);
    client.idle->stop();
    ::close(client.fd);
    // Dropped from their own signals: deleted at the next event instead.
    m_retired.push_back(std::move(client.notifier));
    m_retired.push_back(std::move(client.idle));
    m_clients.erase(found);
    ResumeAccepting();
}

void BringForwardServer::Deliver(const std::string& bytes) {
    const std::optional<BringForwardMessage> message = BringForwardMessage::Parse(bytes);
    if (!message) return;
    // An empty token leaves any earlier value of the variable in place.
    if (!message->activationToken.empty())
        qputenv(BringForwardMessage::kActivationTokenVariable,
                QByteArray::fromStdString(message->activationToken));
    m_onRequest();
}
