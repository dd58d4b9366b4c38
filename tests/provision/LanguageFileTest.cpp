#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "lang/ProfileFile.h"
#include "tests/provision/ProvisionFixture.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct UnusableLanguageFile {
    const char* name;
    void (*plant)(const std::string& path);  // puts something at path, or nothing
    const char* problem;                     // after "<path>: "
};

class LanguageFileTest : public ProvisionFixture,
                         public ::testing::WithParamInterface<UnusableLanguageFile> {};

TEST_P(LanguageFileTest, ExitsTwoBeforeAnyCall) {
    const std::string lang = Scratch("lang.ini");
    GetParam().plant(lang);
    const Run run = Program({"--lang", lang, "apply", Write("p.toml", "")});
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, lang + ": " + GetParam().problem)) << run.err;
    EXPECT_TRUE(JournalEntries().empty()) << "a call reached the recorder: " << JournalEntries().front();
}

void Nothing(const std::string&) {}
void Fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }
void Folder(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }
// Sparse: one byte past the bound costs no disk.
void TooLarge(const std::string& path) {
    ASSERT_EQ(close(creat(path.c_str(), 0600)), 0);
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(ProfileFile::kMaxFileBytes) + 1), 0);
}

const UnusableLanguageFile kUnusableFiles[] = {
    {"Missing", Nothing, "No such file or directory"},
    {"Fifo", Fifo, "not a regular file"},
    {"Folder", Folder, "not a regular file"},
    {"OneBytePastTheBound", TooLarge, "67108865 bytes, larger than a language file may be (64 MiB)"},
};

INSTANTIATE_TEST_SUITE_P(Files, LanguageFileTest, ::testing::ValuesIn(kUnusableFiles),
                         ::testing::PrintToStringParamName());

}  // namespace
