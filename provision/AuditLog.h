#pragma once

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

// The audit log: one JSON line per recorder, appended and flushed to disk before
// the program reports success. Its folder is created private (0700) and must be
// the user's own and writable by nobody else; the file is created 0600.
class AuditLog {
public:
    // A record longer than this is not read back (no record comes near it).
    static constexpr size_t kMaxLineBytes = 1024 * 1024;

    // $XDG_STATE_HOME/velmora/audit.jsonl, else ~/.local/state/velmora/audit.jsonl.
    static std::string DefaultPath();

    explicit AuditLog(std::string path) : m_path(std::move(path)) {}
    const std::string& Path() const { return m_path; }

    // Throws std::runtime_error with the reason when the log cannot take records:
    // its folder or file is another user's, writable by others, a link or no
    // regular file. Creates the missing folders; writes nothing.
    void Check() const;
    // Appends the record as one line, on a line of its own even after a line an
    // earlier failure left torn. Throws std::runtime_error with the reason when
    // the record did not reach the disk; the log is then cut back to its size
    // before the append, so no part of the record stays.
    void Append(const nlohmann::json& record) const;
    // Calls line with each line of the log, oldest first (a line past
    // kMaxLineBytes is skipped); nothing when there is no log yet. Throws
    // std::runtime_error when the log is not a regular file of the user's that
    // nobody else can write.
    void ReadLines(const std::function<void(const std::string&)>& line) const;

private:
    // The folder, opened after the checks above, creating the missing folders;
    // without create, -1 when it does not exist.
    int OpenFolder(bool create) const;
    std::string FileName() const;
    // Throws unless fd is a regular file of the user's, writable by nobody else;
    // answers its status.
    struct stat CheckFile(int fd) const;

    std::string m_path;
};
