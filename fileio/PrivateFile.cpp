#include "fileio/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "fileio/FileAccess.h"
#include "fileio/FileDescriptor.h"

namespace {

// The group bits also carry the mask of an access ACL, so a named user or
// group given access through an ACL shows here too.
constexpr mode_t kShared = S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

}  // namespace

PrivateFile::Fault PrivateFile::Read(const std::string& path, std::string& bytes, size_t limit) {
    bytes.clear();
    const FileDescriptor file =
        FileAccess::OpenRegular(path, O_RDONLY | O_NOCTTY, FileAccess::Links::DoNotFollow);
    if (!file.IsOpen()) {
        if (errno == ENOENT) return Fault::Missing;
        if (errno == ELOOP) return Fault::Link;
        // EINVAL: opened and found not regular; ENXIO: a socket.
        return errno == EINVAL || errno == ENXIO ? Fault::NotRegular : Fault::Failed;
    }
    struct stat info {};
    if (fstat(file.Get(), &info) != 0) return Fault::Failed;
    if (info.st_uid != geteuid()) return Fault::NotOwned;
    if ((info.st_mode & kShared) != 0) return Fault::Shared;
    if (static_cast<uint64_t>(info.st_size) > limit) return Fault::TooLarge;
    // One byte past the limit tells a file that grew since fstat.
    if (!FileAccess::ReadAll(file.Get(), bytes, limit + 1)) return Fault::Failed;
    if (bytes.size() > limit) {
        bytes.clear();
        return Fault::TooLarge;
    }
    return Fault::None;
}
