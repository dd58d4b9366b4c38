/*
 * Checks the export target when it is made and writes through the folder descriptor it opened
 * then. The constructor splits the path into folder and name, opens the folder, checks who owns it
 * and who may write it, and checks the name relative to that descriptor. Write creates an
 * exclusive temporary file in the same folder, writes and syncs it, then moves it to the name.
 * Every failure is thrown as an InputError that starts with the escaped path.
 */
#include "provision/ExportTarget.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fileio/FileAccess.h"
#include "provision/InputError.h"
#include "provision/TerminalText.h"

namespace {

// Names tried for the temporary file before giving up on a crowded folder.
constexpr int kTemporaryAttempts = 16;
// The permission bits asked for when the temporary file is created; the process umask can narrow
// them.
constexpr mode_t kProfileMode = 0644;

std::string RandomSuffix() {
    unsigned int number = 0;
    if (getrandom(&number, sizeof number, 0) != static_cast<ssize_t>(sizeof number)) number = 0;
    char text[16];
    // The suffix is eight hex digits.
    std::snprintf(text, sizeof text, "%08x", number);
    return text;
}

// Renames from to the name to while that name is free, so that a file made
// there since the check is never replaced.
bool TakeFreeName(int folder, const std::string& from, const std::string& to) {
    if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL or ENOSYS mean the no-replace flag is not supported. Any other failure, such as
    // EEXIST, is returned with errno as it is.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without that rename: a hard link fails on a taken name too.
    return linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0;
}

}  // namespace

ExportTarget::ExportTarget(std::string path, bool force) : m_path(std::move(path)), m_force(force) {
    // "-" means standard output, and none of the file checks apply.
    if (IsStandardOutput()) return;
    m_folderPath = FileAccess::FolderOf(m_path);
    const size_t slash = m_path.rfind('/');
    // The name is what follows the last slash, so "dir/" gives an empty name and is refused.
    m_name = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
    if (m_name.empty() || m_name == "." || m_name == "..") Fail("names a folder, not a file");
    OpenFolder();
    CheckName();
}

void ExportTarget::Fail(const std::string& what) const {
    throw InputError(terminaltext::Escaped(m_path) + ": " + what);
}

void ExportTarget::OpenFolder() {
    m_folder = FileDescriptor(open(m_folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_folder.IsOpen()) {
        Fail(errno == ENOENT    ? "there is no folder " + terminaltext::Escaped(m_folderPath)
             : errno == ENOTDIR ? terminaltext::Escaped(m_folderPath) + " is not a folder"
                                : std::strerror(errno));
    }
    struct stat info {};
    if (fstat(m_folder.Get(), &info) != 0) Fail(std::strerror(errno));
    // A folder owned by root is accepted as well as one owned by the user.
    if (info.st_uid != geteuid() && info.st_uid != 0)
        Fail("the folder belongs to another user; write the profile into a folder of your own");
    if ((info.st_mode & S_IWOTH) != 0)
        Fail("others can write to the folder; write the profile into a folder of your own");
}

void ExportTarget::CheckName() const {
    struct stat info {};
    // AT_SYMLINK_NOFOLLOW examines a link itself, not its target. A name that does not exist yet
    // is fine.
    if (fstatat(m_folder.Get(), m_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return;
        Fail(std::strerror(errno));
    }
    if (S_ISLNK(info.st_mode)) Fail("a link, which is never written through; name the file itself");
    if (!S_ISREG(info.st_mode)) Fail("not a regular file");
    if (!m_force) Fail("already exists; give --force to replace it");
}

std::string ExportTarget::CreateTemporary(FileDescriptor& file) const {
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        std::string name = "." + m_name + "." + RandomSuffix();
        file = FileDescriptor(openat(m_folder.Get(), name.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kProfileMode));
        if (file.IsOpen()) return name;
        if (errno != EEXIST) break;
    }
    // Reached after every attempt met EEXIST, or after another error; errno still holds it.
    Fail(std::strerror(errno));
}

void ExportTarget::Write(const std::string& text) const {
    FileDescriptor file;
    const std::string temporary = CreateTemporary(file);
    const int folder = m_folder.Get();
    // Each step runs only if the one before it succeeded. The fsync comes before the rename, so
    // the content is on disk before it takes the name. With force, renameat replaces an existing
    // file in one step.
    const bool written = FileAccess::WriteAll(file.Get(), text) && fsync(file.Get()) == 0 && file.Close() &&
                         (m_force ? renameat(folder, temporary.c_str(), folder, m_name.c_str()) == 0
                                  : TakeFreeName(folder, temporary, m_name));
    // errno is saved before unlinkat can change it.
    const int error = errno;
    // Gone after a rename; left after a failure or a hard link.
    unlinkat(folder, temporary.c_str(), 0);
    if (!written) Fail(error == EEXIST ? "already exists; give --force to replace it" : std::strerror(error));
    // Syncs the folder so the new name is on disk too; the result of that sync is not checked.
    fsync(folder);
}
