#include "store/StoreLocation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "fileio/FileAccess.h"
#include "fileio/FileDescriptor.h"
#include "fileio/OwnedEntry.h"
#include "store/ConnectionText.h"

namespace {

constexpr std::string_view kSqlitePrefix = "sqlite:";
constexpr mode_t kFileMode = 0600;
// What SQLite keeps beside the store: the write-ahead log and its index.
constexpr std::string_view kCompanionSuffixes[] = {"-wal", "-shm"};

bool HasControlCharacter(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    }
    return false;
}

// Made whole, so that every message and record names the folder itself, never
// ".". A ".." stays: after a link it names another folder than the text does.
std::string WholePath(const std::string& path) {
    std::filesystem::path whole;
    for (const std::filesystem::path& part : std::filesystem::absolute(path)) {
        if (part != ".") whole /= part;
    }
    return whole.string();
}

// Opens name in the folder, neither following a link nor waiting on a FIFO,
// and makes it private on the descriptor: a file restored readable by others
// is read by nobody else from now on. Refuses a file of another user's or one
// that others may write, which may have been changed. A missing file is left
// missing unless flags create it.
void MakePrivate(int folder, const std::string& name, const std::string& path, const std::string& what,
                 int flags) {
    const FileDescriptor file(
        openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kFileMode));
    if (!file.IsOpen()) {
        if (errno == ENOENT && (flags & O_CREAT) == 0) return;
        if (errno == ELOOP) throw OwnedEntry::Fault(path, what + " is a link, which is never followed");
        if (errno == ENXIO) throw OwnedEntry::Fault(path, what + " is not a regular file");
        throw OwnedEntry::SystemFault(path);
    }
    struct stat info {};
    if (fstat(file.Get(), &info) != 0) throw OwnedEntry::SystemFault(path);
    if (!S_ISREG(info.st_mode)) throw OwnedEntry::Fault(path, what + " is not a regular file");
    OwnedEntry::Check(info, path, what);
    if ((info.st_mode & 07777) != kFileMode && fchmod(file.Get(), kFileMode) != 0)
        throw OwnedEntry::SystemFault(path);
}

}  // namespace

std::string StoreLocation::DefaultSqlitePath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/velmora/station.db";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/state/velmora/station.db";
}

StoreLocation StoreLocation::Sqlite(const std::string& path) {
    return StoreLocation(Kind::Sqlite, path, std::string(kSqlitePrefix) + path);
}

StoreLocation StoreLocation::Parse(const std::string& text) {
    if (text.empty()) return Sqlite(DefaultSqlitePath());
    if (HasControlCharacter(text)) throw std::invalid_argument("--store: control characters are not taken");
    if (text.starts_with(kSqlitePrefix)) {
        const std::string path = text.substr(kSqlitePrefix.size());
        if (path.empty() || path.back() == '/')
            throw std::invalid_argument("--store: sqlite: must name a file");
        return Sqlite(WholePath(path));
    }
    if (!ConnectionText::IsUri(text) && !ConnectionText::IsKeywordForm(text)) {
        throw std::invalid_argument(
            "--store takes sqlite:PATH, a URI postgresql://… or libpq's pairs host=… dbname=…");
    }
    const ConnectionText connection = ConnectionText::Parse(text);
    return StoreLocation(Kind::Postgresql, connection.ForSoci(), connection.Given());
}

void StoreLocation::CheckSqliteFile() const {
    const std::string folder = FileAccess::FolderOf(m_target);
    OwnedEntry::MakeFolders(folder);
    const FileDescriptor folderFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.IsOpen()) throw OwnedEntry::SystemFault(folder);
    struct stat info {};
    if (fstat(folderFd.Get(), &info) != 0) throw OwnedEntry::SystemFault(folder);
    OwnedEntry::Check(info, folder, "the store's folder");
    const size_t slash = m_target.rfind('/');
    const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    // Created here, private, so that SQLite never makes it with the umask's mode.
    MakePrivate(folderFd.Get(), name, m_target, "the store", O_RDWR | O_CREAT);
    // SQLite gives the files it makes beside the store the store's mode; those
    // there already keep theirs unless made private here.
    for (const std::string_view suffix : kCompanionSuffixes) {
        MakePrivate(folderFd.Get(), name + std::string(suffix), m_target + std::string(suffix),
                    "the store's log", O_RDONLY);
    }
}
