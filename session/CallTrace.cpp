/*
 * Keeps one process-wide trace file behind a mutex. Start opens and checks the file, then installs
 * it; Record builds its line outside the lock and appends it under the lock; Stop closes the file.
 * The file's size is read from the descriptor before each line, so lines appended by other writers
 * count toward the limit. Once a line would not fit, a single cut line is written if there is
 * room, and the flag that blocks later appends stays set until the next Start.
 */
#include "session/CallTrace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "fileio/FileAccess.h"
#include "fileio/FileDescriptor.h"

namespace {

constexpr mode_t kPrivateMode = 0600;
// Group and other permission bits; any of them set makes an existing file unusable.
constexpr mode_t kOthersBits = 077;

std::mutex g_mutex;
FileDescriptor g_file;
// Atomic so Active can read it without the mutex; g_file and g_cut change only under the lock.
std::atomic<bool> g_active{false};
bool g_cut = false;

std::string Reason(const std::string& path, const char* why) { return path + ": " + why; }

// The file as found on the descriptor: a regular file of ours, private.
const char* Unsuitable(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    if (info.st_uid != geteuid()) return "not your own file";
    if ((info.st_mode & kOthersBits) != 0) return "others may read or write it (chmod 600)";
    return nullptr;
}

std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder gives milliseconds within the second: 5123 ms since the epoch leaves 123.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

std::string Milliseconds(std::chrono::nanoseconds spent) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", std::chrono::duration<double, std::milli>(spent).count());
    return text;
}

std::string CutLine() {
    // kSizeLimit is 16 << 20 bytes, so shifting back by 20 gives the 16 in the text.
    return UtcNow() + " trace cut: the file reached " + std::to_string(CallTrace::kSizeLimit >> 20) +
           " MiB, later calls are not recorded\n";
}

// Appends line while the file, whoever else appends to it, keeps room for the
// cut line after it; else appends the cut line once and stops.
void AppendBounded(const std::string& line) {
    struct stat info {};
    if (g_cut || fstat(g_file.Get(), &info) != 0) return;
    const std::string cut = CutLine();
    // Example: with the file 100 bytes under the limit, a 60-byte line plus a 70-byte cut line
    // does not fit, so the cut line goes in alone.
    const off_t room = CallTrace::kSizeLimit - info.st_size;
    if (static_cast<off_t>(line.size() + cut.size()) <= room) {
        FileAccess::WriteAll(g_file.Get(), line);
        return;
    }
    g_cut = true;
    if (static_cast<off_t>(cut.size()) <= room) FileAccess::WriteAll(g_file.Get(), cut);
}

}  // namespace

bool CallTrace::Start(const std::string& path, std::string& problem) {
    // O_NOFOLLOW makes a link fail with ELOOP, which is reported below. O_NONBLOCK keeps the open
    // of a FIFO from waiting for a reader; if the open succeeds, the regular-file check then
    // rejects it.
    FileDescriptor file(open(path.c_str(),
                             O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                             kPrivateMode));
    if (!file.IsOpen()) {
        problem = Reason(path, errno == ELOOP ? "a symbolic link" : std::strerror(errno));
        return false;
    }
    struct stat info {};
    if (fstat(file.Get(), &info) != 0) {
        problem = Reason(path, std::strerror(errno));
        return false;
    }
    if (const char* why = Unsuitable(info)) {
        problem = Reason(path, why);
        return false;
    }
    // The lock is taken only after every check, so a failed Start leaves the previous file and cut
    // state in place.
    const std::lock_guard lock(g_mutex);
    g_file = std::move(file);
    g_cut = false;
    g_active = true;
    return true;
}

bool CallTrace::StartFromEnvironment(std::string& problem) {
    const char* path = std::getenv(kFileVariable);
    // An unset or empty variable means no trace and no error.
    if (!path || !*path) return true;
    return Start(path, problem);
}

void CallTrace::Stop() {
    const std::lock_guard lock(g_mutex);
    g_active = false;
    g_file = FileDescriptor();
}

bool CallTrace::Active() { return g_active; }

void CallTrace::Record(const char* function, const std::string& arguments, bool ok,
                       std::chrono::nanoseconds spent) {
    const std::string line = UtcNow() + ' ' + function + '(' + arguments + ") -> " + (ok ? "true" : "false") +
                             ' ' + Milliseconds(spent) + " ms\n";
    const std::lock_guard lock(g_mutex);
    // A trace that cannot be written must not stop the work it watches.
    if (g_file.IsOpen()) AppendBounded(line);
}

std::string CallTrace::Quoted(std::string_view bytes) {
    // find gives npos when there is no NUL, and min then keeps the whole view.
    bytes = bytes.substr(0, std::min(bytes.size(), bytes.find('\0')));
    std::string quoted = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte > 0x7E) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}
