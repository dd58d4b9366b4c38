#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class FileDescriptor;

// Rewrites an existing file the way careful editors do. A symbolic link is
// followed only when the link and its target belong to the same user (the
// kernel's rule for links in shared folders), so a link planted by someone else
// never redirects the write. The new content goes to one fixed temporary file
// beside the file (a stale one of ours, left by a killed writer, is removed
// first), which takes the file's owner, group, mode, ACLs and extended
// attributes and is renamed over it. Where that identity cannot be kept on a new
// file, where the file has several names (hard links), or where the folder is
// not writable, the file is rewritten in place instead. Writers take an flock on
// the file, waited for a bounded time, so they never mix their edits.
class FileRewrite {
public:
    // Receives the file's content; false to leave the file as it is.
    using Edit = std::function<bool(const std::string& before, std::string& after)>;

    // False when nothing was written: no such regular file, a link that may not
    // be followed, a read-only file, more than limit bytes, a refused edit, or a
    // failed write. Content the edit leaves unchanged is not written at all.
    static bool Apply(const std::string& path, size_t limit, const Edit& edit);

    static std::string TemporaryPath(const std::string& target);

private:
    static std::string TrustedTarget(const std::string& path);
    static bool OpenLocked(const std::string& target, FileDescriptor& file, struct stat& info);
    static bool Store(const std::string& target, int file, const struct stat& info, std::string_view bytes);
    static bool CreateCopy(const std::string& target, int file, FileDescriptor& copy);
    static bool RewriteInPlace(int file, std::string_view bytes);
    static bool FolderIsWritable(const std::string& target);
};
