/*
 * Appends timestamped, pid-tagged lines to a journal file, moving the file aside to "<path>.old"
 * once it grows past kMaxBytes, and reads or deletes it. Read works on the one path given, so
 * reading both parts takes two Journal objects, while Clear deletes both.
 */
#include "recorder/Journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "fileio/FileAccess.h"

namespace {

std::string Timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The milliseconds past the whole second: epoch milliseconds modulo 1000, so a count ending in
    // 123 gives 123.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(ms));
    return text;
}

}  // namespace

Journal::Journal(std::string path) : m_path(std::move(path)) {}

void Journal::Append(const std::string& entry) const {
    struct stat info {};
    // lstat measures a link at the path itself rather than its target; rename replaces any earlier
    // ".old", so at most two parts exist.
    if (lstat(m_path.c_str(), &info) == 0 && static_cast<size_t>(info.st_size) > kMaxBytes) {
        rename(m_path.c_str(), (m_path + ".old").c_str());
    }
    const std::string line = Timestamp() + " [" + std::to_string(getpid()) + "] " + entry + "\n";
    const FileDescriptor file =
        FileAccess::OpenRegular(m_path, O_WRONLY | O_APPEND | O_CREAT, FileAccess::Links::DoNotFollow, 0600);
    if (!file.IsOpen()) return;
    // One write per line, so lines of processes writing at once never interleave.
    [[maybe_unused]] const ssize_t written = write(file.Get(), line.data(), line.size());
}

bool Journal::Read(std::string& text) const {
    switch (FileAccess::ReadRegular(m_path, text, kMaxReadBytes, FileAccess::Links::DoNotFollow)) {
    case FileAccess::ReadResult::Read:
    case FileAccess::ReadResult::Missing:
        return true;
    default:
        return false;
    }
}

void Journal::Clear() const {
    unlink(m_path.c_str());
    unlink((m_path + ".old").c_str());
}
