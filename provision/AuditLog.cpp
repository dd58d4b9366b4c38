#include "provision/AuditLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "fileio/FileAccess.h"
#include "fileio/FileDescriptor.h"
#include "fileio/OwnedEntry.h"
#include "store/RecordJson.h"

namespace {

constexpr mode_t kFileMode = 0600;
constexpr size_t kChunkBytes = 64 * 1024;
// How long an append waits for another station's append to the same log.
constexpr auto kLockPatience = std::chrono::seconds(2);
constexpr auto kLockRetry = std::chrono::milliseconds(10);

// Why the audit log could not be opened, in words for the two errors a file
// planted in its place gives: a link (O_NOFOLLOW) and a FIFO (O_NONBLOCK).
std::runtime_error OpenFault(const std::string& path) {
    if (errno == ELOOP) return OwnedEntry::Fault(path, "the audit log is a link, which is never followed");
    if (errno == ENXIO) return OwnedEntry::Fault(path, "the audit log is not a regular file");
    return OwnedEntry::SystemFault(path);
}

// Read too: an append looks at the last byte to see whether a line was left torn.
constexpr int kAppendFlags = O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// Waits a bounded time for an exclusive lock on the log, so that the size an
// append may cut back to is not another station's line.
void LockExclusive(int fd, const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) throw OwnedEntry::SystemFault(path);
        if (std::chrono::steady_clock::now() > deadline)
            throw OwnedEntry::Fault(path, "another program kept the audit log locked");
        std::this_thread::sleep_for(kLockRetry);
    }
}

// False when the file holds bytes and the last is no line end: a line torn by
// an earlier failure that the next record must not be glued onto.
bool EndsLine(int fd, off_t size, const std::string& path) {
    if (size == 0) return true;
    char last = 0;
    if (pread(fd, &last, 1, size - 1) != 1) throw OwnedEntry::SystemFault(path);
    return last == '\n';
}

// Calls line for each complete line of fd, skipping lines longer than the bound.
template <typename Line>
void EachLine(int fd, Line line) {
    std::string pending;
    bool skipping = false;
    std::string chunk;
    while (true) {
        chunk.clear();
        if (!FileAccess::ReadAll(fd, chunk, kChunkBytes) || chunk.empty()) return;
        for (size_t start = 0; start < chunk.size();) {
            const size_t end = chunk.find('\n', start);
            pending.append(chunk, start, end == std::string::npos ? std::string::npos : end - start);
            if (pending.size() > AuditLog::kMaxLineBytes) {
                skipping = true;
                pending.clear();
            }
            if (end == std::string::npos) break;
            if (!skipping) line(pending);
            pending.clear();
            skipping = false;
            start = end + 1;
        }
    }
}

}  // namespace

std::string AuditLog::DefaultPath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/velmora/audit.jsonl";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/state/velmora/audit.jsonl";
}

std::string AuditLog::FileName() const {
    const size_t slash = m_path.rfind('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

int AuditLog::OpenFolder(bool create) const {
    const std::string folder = FileAccess::FolderOf(m_path);
    if (create) OwnedEntry::MakeFolders(folder);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && !create && errno == ENOENT) return -1;
    if (fd < 0) throw OwnedEntry::SystemFault(folder);
    const FileDescriptor guard(fd);
    struct stat info {};
    if (fstat(fd, &info) != 0) throw OwnedEntry::SystemFault(folder);
    OwnedEntry::Check(info, folder, "the audit folder");
    return dup(fd);
}

struct stat AuditLog::CheckFile(int fd) const {
    struct stat info {};
    if (fstat(fd, &info) != 0) throw OwnedEntry::SystemFault(m_path);
    if (!S_ISREG(info.st_mode)) throw OwnedEntry::Fault(m_path, "the audit log is not a regular file");
    OwnedEntry::Check(info, m_path, "the audit log");
    return info;
}

void AuditLog::Check() const {
    if (FileName().empty()) throw OwnedEntry::Fault(m_path, "the audit log must name a file, not a folder");
    const FileDescriptor folder(OpenFolder(true));
    const FileDescriptor file(openat(folder.Get(), FileName().c_str(), kAppendFlags));
    if (file.IsOpen()) {
        CheckFile(file.Get());
    } else if (errno != ENOENT) {
        throw OpenFault(m_path);
    }
}

void AuditLog::Append(const nlohmann::json& record) const {
    const FileDescriptor folder(OpenFolder(true));
    if (!folder.IsOpen()) throw OwnedEntry::SystemFault(m_path);
    FileDescriptor file(openat(folder.Get(), FileName().c_str(), kAppendFlags | O_CREAT | O_EXCL, kFileMode));
    const bool created = file.IsOpen();
    if (!created && errno == EEXIST)
        file = FileDescriptor(openat(folder.Get(), FileName().c_str(), kAppendFlags));
    if (!file.IsOpen()) throw OpenFault(m_path);
    const struct stat info = CheckFile(file.Get());
    if ((info.st_mode & 07777) != kFileMode && fchmod(file.Get(), kFileMode) != 0)
        throw OwnedEntry::SystemFault(m_path);
    LockExclusive(file.Get(), m_path);
    struct stat before {};
    if (fstat(file.Get(), &before) != 0) throw OwnedEntry::SystemFault(m_path);
    const std::string line =
        (EndsLine(file.Get(), before.st_size, m_path) ? "" : "\n") + recordjson::Dump(record) + "\n";
    errno = 0;
    if (!FileAccess::WriteAll(file.Get(), line) || fsync(file.Get()) != 0) {
        // A record that did not reach the disk whole leaves nothing behind.
        const std::string reason = std::strerror(errno ? errno : EIO);
        const bool restored = ftruncate(file.Get(), before.st_size) == 0 && fsync(file.Get()) == 0;
        throw OwnedEntry::Fault(m_path, reason + (restored ? "; the log was left as it was"
                                                           : "; the part written could not be removed"));
    }
    // A new file's entry in the folder must reach the disk too.
    if (created && fsync(folder.Get()) != 0) throw OwnedEntry::SystemFault(m_path);
}

void AuditLog::ReadLines(const std::function<void(const std::string&)>& line) const {
    const FileDescriptor folder(OpenFolder(false));
    if (!folder.IsOpen()) return;
    const FileDescriptor file(
        openat(folder.Get(), FileName().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.IsOpen()) {
        if (errno == ENOENT) return;
        throw OpenFault(m_path);
    }
    // Only a log nobody else could have written is believed.
    CheckFile(file.Get());
    EachLine(file.Get(), line);
}
