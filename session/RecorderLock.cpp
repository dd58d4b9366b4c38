/*
 * Makes this process the only one on the machine that works the recorder, by binding a Unix stream
 * socket to an abstract address. The address is built from a fixed name, plus an FNV-1a
 * fingerprint of the recorder folder when that variable is set. Take, Held and Release each work
 * under one mutex and build the name afresh on each call, so a change of folder between calls
 * means a different lock. Sockets that hold a lock are kept in a map keyed by name. When bind
 * finds the address in use, Take connects to the listener and uses its peer credentials to
 * describe the holder.
 */
#include "session/RecorderLock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "fileio/FileDescriptor.h"

namespace {

constexpr char kLockName[] = "velmora-recorder";
constexpr char kRecorderFolderVariable[] = "VELMORA_RECORDER_DIR";
// The kernel's limit on a program's name in /proc/PID/comm, with its newline.
constexpr size_t kCommBytes = 17;

// Guards g_held: each public method holds it for its whole body, so a Take in one thread and a
// Release in another see one consistent map.
std::mutex g_lock;
// The locks this process holds, by name: one, unless the recorder's folder changes.
std::map<std::string, FileDescriptor> g_held;

// FNV-1a: the same number in every build of every program, for any path length.
uint64_t Fingerprint(const std::string& text) {
    // The 64-bit FNV offset basis and prime: for an empty text the loop never runs, and the result
    // is the basis itself.
    uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        // Each byte is cast to unsigned char, so bytes above 0x7f are not sign-extended before
        // they are mixed into the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// The lock's name and, for a virtual recorder's folder, its fingerprint.
std::string Name() {
    std::string name = kLockName;
    // An unset or empty variable leaves the bare name, so every program without a folder shares
    // one lock.
    if (const char* folder = std::getenv(kRecorderFolderVariable); folder && *folder) {
        std::error_code error;
        // Resolving the path lets two spellings of one folder give one lock; when resolving fails,
        // the raw text is hashed instead, and the name becomes the base, a colon and the hash in
        // decimal.
        const std::filesystem::path whole = std::filesystem::weakly_canonical(folder, error);
        name += ":" + std::to_string(Fingerprint(error ? std::string(folder) : whole.string()));
    }
    return name;
}

// The abstract address of name: a leading NUL, then the name.
sockaddr_un Address(const std::string& name, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed sun_path keeps byte 0 NUL, which marks the abstract namespace. At most 16 + 1 +
    // 20 = 37 name bytes are copied, and no terminator follows them.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    // Abstract addresses match only over exactly this length: the family field, the leading NUL
    // and the name bytes.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

std::string ProgramName(pid_t pid) {
    const FileDescriptor file(open(("/proc/" + std::to_string(pid) + "/comm").c_str(), O_RDONLY | O_CLOEXEC));
    char text[kCommBytes] = {};
    // Reads at most kCommBytes - 1 bytes, so the buffer always keeps a zero after the text.
    const ssize_t read = file.IsOpen() ? ::read(file.Get(), text, sizeof text - 1) : -1;
    std::string name = read > 0 ? std::string(text, static_cast<size_t>(read)) : "";
    while (!name.empty() && name.back() == '\n') name.pop_back();
    // A failed open or an empty read falls back to "a program".
    return name.empty() ? "a program" : name;
}

std::string UserName(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[1024];
    // When there is no entry, or the 1024-byte buffer is too small, the holder is named as "uid
    // N".
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found) return found->pw_name;
    return "uid " + std::to_string(uid);
}

// Who holds the lock, from the credentials its socket had when it began listening.
std::string Holder(const sockaddr_un& address, socklen_t length) {
    // The probe is non-blocking, so connect fails at once instead of waiting when the holder's
    // backlog is full.
    const FileDescriptor probe(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // Every failure gives the generic text, including a holder that exits between the failed bind
    // and this connect, or a pid the kernel leaves unset.
    if (!probe.IsOpen() || connect(probe.Get(), reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        getsockopt(probe.Get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.pid <= 0) {
        return "another program";
    }
    return ProgramName(credentials.pid) + ", process " + std::to_string(credentials.pid) + " of user " +
           UserName(credentials.uid);
}

}  // namespace

bool RecorderLock::Take(std::string& holder) {
    const std::lock_guard guard(g_lock);
    const std::string name = Name();
    // A repeat Take for a name already held succeeds without touching holder.
    if (g_held.contains(name)) return true;
    socklen_t length = 0;
    const sockaddr_un address = Address(name, length);
    // This socket never accepts connections: its bound address alone is the lock.
    FileDescriptor socketFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socketFd.IsOpen()) {
        holder = std::string("no lock could be made: ") + std::strerror(errno);
        return false;
    }
    // bind fails with EADDRINUSE while any process holds the name. listen is what lets the probe's
    // connect succeed and read the holder's credentials.
    if (bind(socketFd.Get(), reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        listen(socketFd.Get(), SOMAXCONN) != 0) {
        // errno is read in the condition before Holder makes any call of its own.
        holder = errno == EADDRINUSE ? Holder(address, length)
                                     : std::string("no lock could be made: ") + std::strerror(errno);
        return false;
    }
    // The socket moves into the map and stays open there, which keeps the address taken until
    // Release erases it.
    g_held.emplace(name, std::move(socketFd));
    return true;
}

bool RecorderLock::Held() {
    const std::lock_guard guard(g_lock);
    // Compares against the current name, so after the folder variable changes this answers false
    // even while the socket for the old name stays in the map.
    return g_held.contains(Name());
}

void RecorderLock::Release() {
    const std::lock_guard guard(g_lock);
    // Erases only the entry for the current name; when there is none, nothing happens.
    g_held.erase(Name());
}
