/*
 * Gives each test a temporary working folder. SetUp saves the current folder, makes a TempFolder,
 * moves into it and sets the code set; TearDown undoes these steps in reverse order. Static
 * helpers write and read files relative to that folder, and free functions build UTF-16 and
 * Latin-1 byte strings for language-file fixtures.
 */
#include "tests/support/TempWorkDir.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "lang/AnsiCodePage.h"

namespace fs = std::filesystem;

void TempWorkDir::SetUp() {
    m_previousDir = fs::current_path();
    m_folder = std::make_unique<TempFolder>("lang_tests");
    // If the folder could not be made, the assertion ends SetUp here, before the working directory
    // changes.
    ASSERT_TRUE(m_folder->Made());
    fs::current_path(m_folder->Path());
    AnsiCodePage::SetCodeSet("WINDOWS-1252");
}

void TempWorkDir::TearDown() {
    AnsiCodePage::SetCodeSet("");
    fs::current_path(m_previousDir);
    // The folder is removed only after the working directory has moved back out of it.
    m_folder.reset();
}

void TempWorkDir::WriteLangIni(const std::string& bytes) {
    fs::create_directories("config");
    WriteFile(LangIniPath(), bytes);
}

void TempWorkDir::WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::string TempWorkDir::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> TempWorkDir::FolderEntries(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
    // directory_iterator gives no order, so the names are sorted to keep comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

std::string Utf16(std::u16string_view text, bool bom, bool littleEndian) {
    std::string bytes;
    if (bom) bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t unit : text) {
        char low = static_cast<char>(unit & 0xFF);
        char high = static_cast<char>(unit >> 8);
        // Example: unit 0x00E9 becomes bytes E9 00 in little-endian order and 00 E9 in big-endian
        // order.
        bytes.push_back(littleEndian ? low : high);
        bytes.push_back(littleEndian ? high : low);
    }
    return bytes;
}

}  // namespace

std::string Utf16Le(std::u16string_view text, bool bom) { return Utf16(text, bom, true); }
std::string Utf16Be(std::u16string_view text, bool bom) { return Utf16(text, bom, false); }

std::string Latin1(std::u16string_view text) {
    std::string bytes;
    // Only the low byte of each unit is kept, so a unit of U+0100 or above loses its high byte.
    for (char16_t unit : text) bytes.push_back(static_cast<char>(unit));
    return bytes;
}
