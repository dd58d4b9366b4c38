/*
 * Tests ProfileWriter::Edit, which rewrites one key of an INI-style profile held as raw bytes, and
 * ProfileWriter::WriteString and CLangIni::SaveLangSel, which apply such an edit to
 * config/lang.ini on disk. Edit cases compare the whole edited text with an exact expected text
 * and read the key back through ProfileFile::Parse. Refusal cases expect Edit to return false. The
 * file tests check that the new content takes the file's place under a new inode and keeps its
 * mode, that a symbolic link is written through to its target, and that a failed save leaves the
 * folder and file as they were. Each fixture derives from TempWorkDir, whose LangIniPath,
 * WriteLangIni, ReadFile and FolderEntries helpers the tests use.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "lang/AnsiCodePage.h"
#include "lang/CLangIni.h"
#include "lang/ProfileFile.h"
#include "lang/ProfileWriter.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempWorkDir.h"

namespace fs = std::filesystem;

namespace {

using testsupport::PrintTo;

// One edit case: name labels the instantiation, before is the text handed to Edit and after is the
// exact text it must produce, byte for byte.
struct EditCase {
    const char* name;
    std::string before;
    std::string after;
};

class ProfileEditTest : public TempWorkDir, public ::testing::WithParamInterface<EditCase> {};

// Every case writes langsel=3 into LanguageSel.
TEST_P(ProfileEditTest, ChangesOnlyTheKey) {
    const EditCase& c = GetParam();
    std::string edited;

    // Edit reports success through its return value and fills edited; the ASSERT stops the case
    // there, so a refused edit is not compared as well.
    ASSERT_TRUE(ProfileWriter::Edit(c.before, u"LanguageSel", u"langsel", u"3", edited));

    EXPECT_EQ(edited, c.after);
    // The byte comparison alone does not show the parser takes the written line as the key's
    // value; reading it back through ProfileFile does.
    EXPECT_EQ(ProfileFile::Parse(edited).ReadString(u"LanguageSel", u"langsel"), u"3");
}

// Together the cases show that a present key keeps its section and key spelling (matched without
// regard to case), its blanks and its line ending, and that quotes are dropped. A missing key goes
// after the last key line of the first matching section, before any blank or comment lines that
// follow it. A missing section is appended using the file's own line ending, whether CRLF, LF or a
// lone CR, and CRLF for an empty file. A UTF-8 mark, code-page bytes and UTF-16 in either byte
// order pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Edits, ProfileEditTest,
    ::testing::Values(
        EditCase{"UpdatesInPlaceKeepingCommentsAndCrLf",
                 "; languages\r\n[LanguageSel]\r\n; the choice\r\nlangsel=1\r\n[X]\r\nk=v\r\n",
                 "; languages\r\n[LanguageSel]\r\n; the choice\r\nlangsel=3\r\n[X]\r\nk=v\r\n"},
        EditCase{"KeepsSpellingAndBlanksOfTheLine", "[languagesel]\n  LangSel =\t12  \n",
                 "[languagesel]\n  LangSel =\t3  \n"},
        EditCase{"ReplacesAQuotedValue", "[LanguageSel]\nlangsel=\"1\"\n", "[LanguageSel]\nlangsel=3\n"},
        EditCase{"FillsAnEmptyValue", "[LanguageSel]\nlangsel=\n", "[LanguageSel]\nlangsel=3\n"},
        EditCase{"UpdatesTheFirstOfDuplicateKeys", "[LanguageSel]\nlangsel=1\nlangsel=2\n",
                 "[LanguageSel]\nlangsel=3\nlangsel=2\n"},
        EditCase{"UpdatesTheFirstOfRepeatedSections", "[LanguageSel]\nother=1\n[LanguageSel]\nlangsel=2\n",
                 "[LanguageSel]\nother=1\nlangsel=3\n[LanguageSel]\nlangsel=2\n"},
        EditCase{"AddsTheKeyAfterTheLastKeyOfItsSection", "[LanguageSel]\na=1\n; note\nb=2\n\n; next\n[X]\n",
                 "[LanguageSel]\na=1\n; note\nb=2\nlangsel=3\n\n; next\n[X]\n"},
        EditCase{"AddsTheKeyAfterAHeaderWithoutKeys", "[LanguageSel]\r\n\r\n[X]\r\n",
                 "[LanguageSel]\r\nlangsel=3\r\n\r\n[X]\r\n"},
        EditCase{"AddsTheKeyToALastLineWithoutEnding", "[LanguageSel]\na=1", "[LanguageSel]\na=1\nlangsel=3"},
        EditCase{"AppendsAMissingSection", "[A]\r\nk=1\r\n", "[A]\r\nk=1\r\n[LanguageSel]\r\nlangsel=3\r\n"},
        EditCase{"AppendsAfterALastLineWithoutEnding", "[A]\rk=1", "[A]\rk=1\r[LanguageSel]\rlangsel=3\r"},
        EditCase{"AppendsToAnEmptyFile", "", "[LanguageSel]\r\nlangsel=3\r\n"},
        EditCase{"KeepsTheUtf8Mark", "\xEF\xBB\xBF[A]\nk=\xC3\xA9\n",
                 "\xEF\xBB\xBF[A]\nk=\xC3\xA9\n[LanguageSel]\nlangsel=3\n"},
        EditCase{"KeepsCodePageBytes",
                 "[Fran\xE7"
                 "ais]\nk=\xE9\x81\n[LanguageSel]\nlangsel=1\n",
                 "[Fran\xE7"
                 "ais]\nk=\xE9\x81\n[LanguageSel]\nlangsel=3\n"},
        EditCase{"KeepsUtf16LittleEndian", Utf16Le(u"; \u00E9\r\n[LanguageSel]\r\nlangsel=1\r\n[X]\r\n"),
                 Utf16Le(u"; \u00E9\r\n[LanguageSel]\r\nlangsel=3\r\n[X]\r\n")},
        EditCase{"AppendsToUtf16LittleEndian", Utf16Le(u"[A]\r\nk=\u00FC\r\n"),
                 Utf16Le(u"[A]\r\nk=\u00FC\r\n[LanguageSel]\r\nlangsel=3\r\n")},
        EditCase{"KeepsUtf16BigEndian", Utf16Be(u"[LanguageSel]\nx=1\n"),
                 Utf16Be(u"[LanguageSel]\nx=1\nlangsel=3\n")}),
    ::testing::PrintToStringParamName());

// The text and the three arguments handed to Edit for a case it must refuse.
struct RefusedCase {
    const char* name;
    std::string before;
    std::u16string section;
    std::u16string key;
    std::u16string value;
};

class RefusedEditTest : public TempWorkDir, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedEditTest, WritesNothing) {
    const RefusedCase& c = GetParam();
    std::string edited;
    // Only the return value is checked; what Edit leaves in edited on refusal is not.
    EXPECT_FALSE(ProfileWriter::Edit(c.before, c.section, c.key, c.value, edited));
}

// Refused inputs are a value holding a line break, which would start a new section line, a section
// name holding a closing bracket, a key holding an equals sign, an empty key or section, and
// UTF-16 text with an odd trailing byte.
INSTANTIATE_TEST_SUITE_P(Refusals, RefusedEditTest,
                         ::testing::Values(RefusedCase{"ValueWithLineBreak", "[A]\n", u"A", u"k", u"1\n[B]"},
                                           RefusedCase{"SectionWithBracket", "[A]\n", u"A]x", u"k", u"1"},
                                           RefusedCase{"KeyWithEquals", "[A]\n", u"A", u"k=j", u"1"},
                                           RefusedCase{"EmptyKey", "[A]\n", u"A", u"", u"1"},
                                           RefusedCase{"EmptySection", "[A]\n", u"", u"k", u"1"},
                                           RefusedCase{"DamagedUtf16", Utf16Le(u"[A]\r\nk=1\r\n") + "x", u"A",
                                                       u"k", u"2"}),
                         ::testing::PrintToStringParamName());

class ProfileWriterTest : public TempWorkDir {};

TEST_F(ProfileWriterTest, ReplacesTheFileAtomically) {
    const std::string before = "[LanguageSel]\r\nlangsel=1\r\n";
    WriteLangIni(before);
    // A known mode is set before the write so that the mode check after it can show the
    // replacement kept it.
    ASSERT_EQ(chmod(LangIniPath().c_str(), 0640), 0);
    struct stat old {};
    ASSERT_EQ(stat(LangIniPath().c_str(), &old), 0);
    // This descriptor stays on the old inode whatever happens to the name, so reading it later
    // shows what the write did to the old file.
    int oldFile = open(LangIniPath().c_str(), O_RDONLY);
    ASSERT_GE(oldFile, 0);

    ASSERT_TRUE(ProfileWriter::WriteString(LangIniPath(), u"LanguageSel", u"langsel", u"2"));

    // A reader that had the file open still sees the whole old content: the
    // new file took the old one's place instead of overwriting it.
    std::string seen(before.size() + 8, '\0');
    // The buffer is 8 bytes longer than the old text, so an in-place overwrite with longer content
    // would show up as extra bytes. If pread fails and returns -1, the clamp to 0 yields an empty
    // string and the comparison fails.
    ssize_t got = pread(oldFile, seen.data(), seen.size(), 0);
    close(oldFile);
    EXPECT_EQ(seen.substr(0, static_cast<size_t>(std::max<ssize_t>(got, 0))), before);
    struct stat now {};
    ASSERT_EQ(stat(LangIniPath().c_str(), &now), 0);
    // A different inode number means a new file now holds the name.
    EXPECT_NE(now.st_ino, old.st_ino);
    EXPECT_EQ(now.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(LangIniPath()), "[LanguageSel]\r\nlangsel=2\r\n");
    // Nothing but lang.ini is left in config, so no temporary file survives the write.
    EXPECT_EQ(FolderEntries("config"), std::vector<std::string>{"lang.ini"});
}

TEST_F(ProfileWriterTest, WritesTheFileBehindASymbolicLink) {
    fs::create_directory("config");
    WriteFile("real.ini", "[LanguageSel]\nlangsel=1\n");
    // The link in config points at real.ini outside config through an absolute path.
    fs::create_symlink(fs::current_path() / "real.ini", LangIniPath());

    ASSERT_TRUE(ProfileWriter::WriteString(LangIniPath(), u"LanguageSel", u"langsel", u"2"));

    // The link must still be a link afterwards, with the new content in its target.
    EXPECT_TRUE(fs::is_symlink(LangIniPath()));
    EXPECT_EQ(ReadFile("real.ini"), "[LanguageSel]\nlangsel=2\n");
}

// prepare puts config into a state in which saving the selection fails.
struct FailedWriteCase {
    const char* name;
    void (*prepare)();
};

class FailedWriteTest : public TempWorkDir, public ::testing::WithParamInterface<FailedWriteCase> {};

// The profile the read-only case writes; after the failed save the file must still hold exactly
// these bytes.
const std::string kBefore = "[LanguageType]\n0=A\n1=end\n[LanguageSel]\nlangsel=0\n";

// A failed write is silent: the selection in memory changes, the file does not,
// and nothing is left beside it.
TEST_P(FailedWriteTest, LosesNothing) {
    fs::create_directory("config");
    GetParam().prepare();
    // Of the four cases, only the read-only one leaves a regular file. is_regular_file follows the
    // dangling link and gets false, so the content check below runs for that one case alone.
    const bool fileBefore = fs::is_regular_file(LangIniPath());
    const auto entriesBefore = FolderEntries("config");
    CLangIni::SetFileErrorHandler([](const std::u16string&) {});
    CLangIni ini = CLangIni::Load();

    // The save fails in every case, yet LangSel must report the new selection, 4, afterwards.
    ini.SaveLangSel(4);

    CLangIni::SetFileErrorHandler(nullptr);
    EXPECT_EQ(ini.LangSel(), 4);
    EXPECT_EQ(FolderEntries("config"), entriesBefore);
    if (fileBefore) {
        EXPECT_EQ(ReadFile(LangIniPath()), kBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedWriteTest,
    ::testing::Values(
        FailedWriteCase{"ReadOnlyFile",
                        [] {
                            TempWorkDir::WriteLangIni(kBefore);
                            // Mode 0444 leaves the file readable but not writable.
                            chmod(TempWorkDir::LangIniPath().c_str(), 0444);
                        }},
        FailedWriteCase{"FolderNamedLangIni", [] { fs::create_directory(TempWorkDir::LangIniPath()); }},
        FailedWriteCase{"MissingFileIsNotCreated", [] {}},
        FailedWriteCase{"DanglingLinkIsNotFollowed",
                        [] { fs::create_symlink("/nonexistent/lang.ini", TempWorkDir::LangIniPath()); }}),
    ::testing::PrintToStringParamName());

}  // namespace
