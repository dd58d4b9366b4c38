#pragma once

#include <filesystem>
#include <string>

// A fresh folder of the test's own under the system's temporary folder,
// removed with all it holds when the object goes, folders that a test made
// read-only included.
class TempFolder {
public:
    // The folder's name starts with prefix; Made() tells whether it exists.
    explicit TempFolder(const std::string& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Made() const { return !m_path.empty(); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
