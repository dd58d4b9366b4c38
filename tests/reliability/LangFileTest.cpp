#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lang/CLangIni.h"
#include "lang/ProfileFile.h"
#include "lang/ProfileWriter.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempWorkDir.h"

namespace {

using testsupport::PrintTo;

#ifdef VELMORA_SANITIZED
// The sanitizers make these loads many times slower: the sizes are scaled down there.
constexpr size_t kBigFileBytes = 8u << 20;
constexpr int kManySections = 200000;
#else
constexpr size_t kBigFileBytes = 50u << 20;
constexpr int kManySections = 1000000;
#endif
constexpr size_t kLongLineBytes = 1u << 20;

// A small usable file: one language with two texts.
std::string Core(const char* eol = "\n", bool finalNewline = true) {
    const std::vector<std::string> lines = {"[LanguageType]", "0=English", "1=end",
                                            "[LanguageSel]",  "langsel=0", "[English]",
                                            "0=Ready",        "1=Connect", "2=end"};
    std::string text;
    for (const std::string& line : lines) text += line + eol;
    if (!finalNewline) text.resize(text.size() - std::string(eol).size());
    return text;
}

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::string BigFile() {
    std::string text = Core() + "[Filler]\n";
    const std::string line = "key=" + std::string(95, 'v') + "\n";
    while (text.size() < kBigFileBytes) text += line;
    return text;
}

std::string Garbage() {
    std::mt19937 random(7);
    std::string bytes(kLongLineBytes, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes + "\n" + Core();
}

// The demo file's case: a usable file followed by megabytes of blank lines.
std::string BlankLines() { return Core() + std::string(kBigFileBytes, '\n'); }

std::string ManySections() {
    std::string text;
    for (int i = 0; i < kManySections; ++i) text += "[S" + std::to_string(i) + "]\nk=v\n";
    return text + Core();
}

std::string LongLines() {
    return "[LanguageType]\n0=English\n1=end\n[English]\n0=" + std::string(kLongLineBytes, 'a') + "\n" +
           std::string(kLongLineBytes, 'c') + "\n1=Connect\n2=end\n";
}

struct FileCase {
    const char* name;
    std::string (*bytes)();
    std::vector<std::string> languages;
    std::vector<std::string> firstTable;
};

const std::vector<std::string> kCoreLanguages = {"English"};
const std::vector<std::string> kCoreTexts = {"Ready", "Connect"};

const FileCase kFileCases[] = {
    {"fiftyMegabytes", BigFile, kCoreLanguages, kCoreTexts},
    {"binaryGarbageBefore", Garbage, kCoreLanguages, kCoreTexts},
    {"millionSections", ManySections, kCoreLanguages, kCoreTexts},
    {"fiftyMegabytesOfBlankLines", BlankLines, kCoreLanguages, kCoreTexts},
    // A NUL ends the value, as every reader of the text sees it.
    {"nulBytes",
     [] {
         static const char bytes[] = "[LanguageType]\n0=Eng\0lish\n1=end\n\0\0\0\n[Eng]\n0=Re\0ady\n1=end\n";
         return std::string(bytes, sizeof bytes - 1);
     },
     {"Eng"},
     {"Re"}},
    // Not valid UTF-8: the whole file is read in the code page, Windows-1252 here.
    {"invalidUtf8",
     [] {
         return std::string(
             "[LanguageType]\n0=Fran\xE7"
             "ais\n1=end\n[Fran\xE7"
             "ais]\n0=Pr\xEAt\n1=\xC3\n2=end\n");
     },
     {"Fran\xE7"
      "ais"},
     {"Pr\xEAt", "\xC3"}},
    // The last odd byte of a UTF-16 file is dropped.
    {"utf16LeOddByteCount", [] { return Utf16Le(Wide(Core("\r\n"))) + "X"; }, kCoreLanguages, kCoreTexts},
    {"utf16BeOddByteCount", [] { return Utf16Be(Wide(Core("\r\n"))) + "X"; }, kCoreLanguages, kCoreTexts},
    {"crOnlyLineEndings", [] { return Core("\r"); }, kCoreLanguages, kCoreTexts},
    {"noFinalNewline", [] { return Core("\n", false); }, kCoreLanguages, kCoreTexts},
    // A 1 MB value is cut to 259 characters; a 1 MB line without "=" is no key.
    {"megabyteLines", LongLines, kCoreLanguages, {std::string(259, 'a'), "Connect"}},
};

class PathologicalLangFile : public TempWorkDir, public ::testing::WithParamInterface<FileCase> {};

TEST_P(PathologicalLangFile, LoadsWithTheReadersResults) {
    const FileCase& c = GetParam();
    WriteLangIni(c.bytes());
    const CLangIni lang = CLangIni::Load();
    EXPECT_EQ(lang.GetLoadState(), CLangIni::LoadState::Loaded);
    std::vector<std::string> languages;
    for (const auto& [index, name] : lang.LangNames()) languages.push_back(name);
    EXPECT_EQ(languages, c.languages);
    ASSERT_EQ(lang.LangTexts().size(), c.languages.size());
    std::vector<std::string> texts;
    for (const auto& [index, text] : lang.LangTexts()[0]) texts.push_back(text);
    EXPECT_EQ(texts, c.firstTable);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathologicalLangFile, ::testing::ValuesIn(kFileCases),
                         ::testing::PrintToStringParamName());

// Garbage alone: no section is found, so every key reads as empty.
TEST_F(TempWorkDir, GarbageAloneGivesTwentyEmptyLanguages) {
    std::mt19937 random(11);
    std::string bytes(kLongLineBytes, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() % 255 + 1);
    WriteLangIni(bytes);
    const CLangIni lang = CLangIni::Load();
    ASSERT_EQ(lang.LangNames().size(), 20u);
    for (const auto& [index, name] : lang.LangNames()) EXPECT_EQ(name, "") << index;
    ASSERT_EQ(lang.LangTexts().size(), 20u);
    EXPECT_EQ(lang.LangTexts()[19].size(), 300u);
    EXPECT_EQ(lang.LangTexts()[19].at(299), "");
}

#ifndef VELMORA_SANITIZED
// Loading the biggest files fits in a bounded address space (a child process with
// a hard limit; it ends with 0 only when the load completed).
class BoundedMemory : public TempWorkDir, public ::testing::WithParamInterface<FileCase> {};

TEST_P(BoundedMemory, LoadFitsInOneGigabyteOfAddressSpace) {
    WriteLangIni(GetParam().bytes());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{1ul << 30, 1ul << 30};
        setrlimit(RLIMIT_AS, &limit);
        const CLangIni lang = CLangIni::Load();
        _exit(lang.GetLoadState() == CLangIni::LoadState::Loaded && lang.LangTexts().size() == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// The write of the selection on closing the window, on the same files.
TEST_P(BoundedMemory, WriteFitsInOneGigabyteOfAddressSpace) {
    WriteLangIni(GetParam().bytes());
    const CLangIni lang = CLangIni::Load();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{1ul << 30, 1ul << 30};
        setrlimit(RLIMIT_AS, &limit);
        CLangIni copy = lang;
        copy.SaveLangSel(7);
        _exit(copy.ReadLangSel() == 7 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundedMemory, ::testing::Values(kFileCases[0], kFileCases[2], kFileCases[3]),
                         ::testing::PrintToStringParamName());

// Memory running out while the file loads: the message names the file and its
// size, as for a file too large to read, and the process is not aborted.
TEST_F(TempWorkDir, LoadWithoutMemoryLeftShowsTheMessage) {
    constexpr off_t kFileBytes = 48 << 20;
    WriteLangIni("");
    ASSERT_EQ(truncate(LangIniPath().c_str(), kFileBytes), 0);
    const std::string path = std::filesystem::current_path().string() + "/" + LangIniPath();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // What the process holds now and a little more: far less than the file.
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t bytes = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE)) + (16u << 20);
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
        std::u16string message;
        CLangIni::SetFileErrorHandler([&](const std::u16string& text) { message = text; });
        const CLangIni lang = CLangIni::Load();
        const bool named = message.find(Wide(path)) != std::u16string::npos &&
                           message.find(Wide(std::to_string(kFileBytes))) != std::u16string::npos;
        _exit(lang.GetLoadState() == CLangIni::LoadState::OutOfMemory && named ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
#endif

// A file past the size limit (sparse: nothing is written to disk) is never read:
// the file-error handler gets a message naming the file and its size, and
// without a handler the process ends as it does for a missing file.
struct TooLargeCase {
    const char* name;
    off_t size;
};

const TooLargeCase kTooLargeCases[] = {
    {"oneByteOverTheLimit", static_cast<off_t>(ProfileFile::kMaxFileBytes) + 1},
    {"sparseTerabyte", static_cast<off_t>(1) << 40},
};

class TooLargeLangFile : public TempWorkDir, public ::testing::WithParamInterface<TooLargeCase> {
protected:
    void SetUp() override {
        TempWorkDir::SetUp();
        WriteLangIni(Core());
        ASSERT_EQ(truncate(LangIniPath().c_str(), GetParam().size), 0);
    }
    void TearDown() override {
        CLangIni::SetFileErrorHandler(nullptr);
        TempWorkDir::TearDown();
    }
};

TEST_P(TooLargeLangFile, IsNotReadAndTheMessageNamesFileAndSize) {
    std::vector<std::u16string> messages;
    CLangIni::SetFileErrorHandler([&](const std::u16string& text) { messages.push_back(text); });
    const CLangIni lang = CLangIni::Load();
    EXPECT_EQ(lang.GetLoadState(), CLangIni::LoadState::FileTooLarge);
    EXPECT_TRUE(lang.LangNames().empty());
    EXPECT_TRUE(lang.LangTexts().empty());
    ASSERT_EQ(messages.size(), 1u);
    const std::string path = std::filesystem::current_path().string() + "/" + LangIniPath();
    EXPECT_NE(messages[0].find(Wide(path)), std::u16string::npos);
    EXPECT_NE(messages[0].find(Wide(std::to_string(GetParam().size))), std::u16string::npos);
}

// Without a handler the message is printed; ending the process is the program's choice.
TEST_P(TooLargeLangFile, WithoutHandlerIsPrintedAndTheProcessGoesOn) {
    ::testing::internal::CaptureStderr();
    const CLangIni lang = CLangIni::Load();
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(std::to_string(GetParam().size) + " bytes"),
              std::string::npos);
    EXPECT_EQ(lang.GetLoadState(), CLangIni::LoadState::FileTooLarge);
}

// The writer refuses it as well, without reading it.
TEST_P(TooLargeLangFile, IsNotWritten) {
    EXPECT_FALSE(ProfileWriter::WriteString(LangIniPath(), u"LanguageSel", u"langsel", u"1"));
    EXPECT_EQ(std::filesystem::file_size(LangIniPath()), static_cast<uintmax_t>(GetParam().size));
}

INSTANTIATE_TEST_SUITE_P(Cases, TooLargeLangFile, ::testing::ValuesIn(kTooLargeCases),
                         ::testing::PrintToStringParamName());

}  // namespace
