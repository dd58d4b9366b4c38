#pragma once

#include <string>

#include "fileio/FileDescriptor.h"

// Where export writes its profile: standard output for "-", else a file in a
// folder that exists, belongs to the user or root and that others cannot
// write. The file is never written through a link, and an existing one is
// replaced only when forced. Checked when made, before a recorder is touched;
// the file is written whole or not at all.
class ExportTarget {
public:
    static constexpr char kStandardOutput[] = "-";

    // Throws InputError saying what is wrong with path.
    ExportTarget(std::string path, bool force);

    bool IsStandardOutput() const { return m_path == kStandardOutput; }
    // Writes text to a new file beside the target, flushes it and renames it
    // to the target's name (without force: only while that name is free).
    // Throws InputError when the file could not be written; nothing is left then.
    void Write(const std::string& text) const;

private:
    [[noreturn]] void Fail(const std::string& what) const;
    // Opens the folder and checks whose it is and who may write it.
    void OpenFolder();
    void CheckName() const;
    // A new file of a name of its own in the folder; answers its name.
    std::string CreateTemporary(FileDescriptor& file) const;

    std::string m_path;
    std::string m_folderPath;
    std::string m_name;
    bool m_force;
    FileDescriptor m_folder;
};
