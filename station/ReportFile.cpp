/*
 * Picks a folder for reports and writes one file into it. Folder prefers a private subfolder of
 * the runtime folder; otherwise it makes a new mkdtemp folder under TMPDIR or /tmp on each call.
 * Write opens the file without following a final symlink, checks that it is a regular file owned
 * by the effective user, and only then sets its mode, empties it and writes the page. Every
 * failure throws runtime_error with the path and the reason.
 */
#include "station/ReportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "fileio/FileAccess.h"
#include "fileio/FileDescriptor.h"
#include "fileio/PrivateFolder.h"

namespace {

constexpr char kRuntimeFolder[] = "/velmora";
constexpr char kTempTemplate[] = "/velmora-report-XXXXXX";
constexpr mode_t kFileMode = 0600;

std::runtime_error Fault(const std::string& path, const std::string& what) {
    return std::runtime_error(path + ": " + what);
}

}  // namespace

std::string ReportFile::Folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A runtime folder given as a relative path is ignored.
    if (runtime && runtime[0] == '/') {
        const std::string folder = std::string(runtime) + kRuntimeFolder;
        if (std::string problem; PrivateFolder::Prepare(folder, problem)) return folder;
    }
    const char* temp = std::getenv("TMPDIR");
    std::string folder = std::string(temp && temp[0] == '/' ? temp : "/tmp") + kTempTemplate;
    // mkdtemp makes a new folder that only the user can enter.
    if (!mkdtemp(folder.data())) throw Fault(folder, std::strerror(errno));
    return folder;
}

std::string ReportFile::Write(const std::string& name, const std::string& page) {
    const std::string path = Folder() + "/" + name;
    const FileDescriptor file(
        open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, kFileMode));
    if (!file.IsOpen()) throw Fault(path, std::strerror(errno));
    struct stat info {};
    if (fstat(file.Get(), &info) != 0) throw Fault(path, std::strerror(errno));
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) throw Fault(path, "not a file of the user's own");
    // The creation mode applies only to a newly made file, so the mode is set again here;
    // ftruncate drops whatever an earlier report left.
    if (fchmod(file.Get(), kFileMode) != 0 || ftruncate(file.Get(), 0) != 0 ||
        !FileAccess::WriteAll(file.Get(), page)) {
        throw Fault(path, std::strerror(errno));
    }
    return path;
}
