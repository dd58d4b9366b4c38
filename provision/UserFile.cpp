#include "provision/UserFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "fileio/FileAccess.h"
#include "fileio/FileDescriptor.h"
#include "provision/InputError.h"

namespace {

InputError Fault(const std::string& path, const std::string& what) { return InputError(path + ": " + what); }

}  // namespace

std::string UserFile::Read(const std::string& path, size_t maxBytes) {
    // Non-blocking, so that a FIFO put in the file's place cannot hang the open.
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.IsOpen()) throw Fault(path, std::strerror(errno));
    struct stat info {};
    if (fstat(file.Get(), &info) != 0) throw Fault(path, std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw Fault(path, "not a regular file");
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) throw Fault(path, tooLarge);
    std::string bytes;
    // One byte more than allowed shows a file that grew since fstat.
    if (!FileAccess::ReadAll(file.Get(), bytes, maxBytes + 1)) throw Fault(path, std::strerror(errno));
    if (bytes.size() > maxBytes) throw Fault(path, tooLarge);
    return bytes;
}
