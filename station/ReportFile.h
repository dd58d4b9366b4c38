#pragma once

#include <string>

// A report written for the desktop to open: a private file (0600) in the
// user's runtime folder ($XDG_RUNTIME_DIR/velmora), else in a new folder of
// its own (0700) in the temporary folder.
class ReportFile {
public:
    // Writes page to the file name there, replacing one written before;
    // answers its path. Throws std::runtime_error with the reason.
    static std::string Write(const std::string& name, const std::string& page);

private:
    static std::string Folder();
};
