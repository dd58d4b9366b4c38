/*
 * Tests CLangIni, which reads config/lang.ini under the current directory into language names, one
 * text table per language, the stored selection and an item count for each parameter section. The
 * fixture installs a file error handler that counts "not found" reports, so each case can check
 * whether loading reported anything. The cases cover the "end" value that closes the name list and
 * each table, and the 20-name and 300-text limits that apply when no "end" is found. They also
 * cover the number rules for langsel and item_num, saving and rereading the selection, and the
 * fallback for a selection that names no table. The rest deal with a folder or missing file in the
 * file's place, long directory paths, and names that the code page cannot hold.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "lang/AnsiCodePage.h"
#include "lang/CLangIni.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempWorkDir.h"

namespace fs = std::filesystem;

namespace {

using testsupport::PrintTo;

class LangIniTest : public TempWorkDir {
protected:
    // The base SetUp runs first, so the handler is installed once the working directory is in
    // place.
    void SetUp() override {
        TempWorkDir::SetUp();
        // The lambda captures this, so it must not outlive the fixture.
        CLangIni::SetFileErrorHandler([this](const std::u16string& message) {
            ++m_missingFileReports;
            m_lastMessage = message;
        });
    }
    void TearDown() override {
        // Cleared before the base TearDown, so a later load cannot call into a fixture that has
        // been destroyed.
        CLangIni::SetFileErrorHandler(nullptr);
        TempWorkDir::TearDown();
    }

    // Number of handler calls, and the message from the most recent one.
    int m_missingFileReports = 0;
    std::u16string m_lastMessage;
};

// Lets the expected maps be written inline as braced key and text pairs.
TextMap Table(std::initializer_list<std::pair<const int, std::string>> entries) { return entries; }

// The table a language gets when its section is absent: keys 0 to count-1, all empty.
TextMap EmptyTexts(int count) {
    TextMap table;
    for (int i = 0; i < count; ++i) table[i] = "";
    return table;
}

// English keeps its empty text at key 1 and stops at the "end" on key 3, which gives three
// entries. Simple English has no "end", so keys 0 to 299 are stored and the absent ones are empty.
// Only Param_Resolution, row 0, has item_num; the other rows read 0.
TEST_F(LangIniTest, WorkedExampleLoadsToTheModel) {
    WriteLangIni(
        "[LanguageType]\n0=English\n1=Simple English\n2=end\n"
        "[LanguageSel]\nlangsel=1\n"
        "[Param_Resolution]\nitem_num=4\n"
        "[English]\n0=Ready\n1=\n2=Connect\n3=end\n"
        "[Simple English]\n0=Ready now\n2=Connect the recorder\n");

    CLangIni ini = CLangIni::Load();

    EXPECT_EQ(ini.GetLoadState(), CLangIni::LoadState::Loaded);
    EXPECT_EQ(ini.LangNames(), Table({{0, "English"}, {1, "Simple English"}}));
    EXPECT_EQ(ini.LangSel(), 1);
    for (int row = 0; row < CLangIni::kParamSectionCount; ++row)
        EXPECT_EQ(ini.ItemCount(row), row == 0 ? 4 : 0) << "row " << row;
    ASSERT_EQ(ini.LangTexts().size(), 2u);
    EXPECT_EQ(ini.LangTexts()[0], Table({{0, "Ready"}, {1, ""}, {2, "Connect"}}));
    TextMap simple = EmptyTexts(300);
    simple[0] = "Ready now";
    simple[2] = "Connect the recorder";
    EXPECT_EQ(ini.LangTexts()[1], simple);
    // Compared by address, which shows SelectedText returns a reference into LangTexts rather than
    // a copy.
    EXPECT_EQ(&ini.SelectedText(), &ini.LangTexts()[1]);
    // With room reserved for at least 512 tables, appending up to that many does not reallocate
    // the vector, so references such as SelectedText's are not moved.
    EXPECT_GE(ini.LangTexts().capacity(), 512u);
    EXPECT_EQ(m_missingFileReports, 0);
}

// languages holds the expected names for keys 0, 1, 2 and so on; tableSizes holds the expected
// entry count of each language's table.
struct LanguageListCase {
    const char* name;
    const char* file;
    std::vector<std::string> languages;
    std::vector<size_t> tableSizes;
};

class LanguageListTest : public LangIniTest, public ::testing::WithParamInterface<LanguageListCase> {};

TEST_P(LanguageListTest, LoadsLanguagesAndTables) {
    const LanguageListCase& c = GetParam();
    WriteLangIni(c.file);

    CLangIni ini = CLangIni::Load();

    TextMap expectedNames;
    for (size_t k = 0; k < c.languages.size(); ++k) expectedNames[static_cast<int>(k)] = c.languages[k];
    EXPECT_EQ(ini.LangNames(), expectedNames);
    ASSERT_EQ(ini.LangTexts().size(), c.tableSizes.size());
    for (size_t k = 0; k < c.tableSizes.size(); ++k) {
        EXPECT_EQ(ini.LangTexts()[k].size(), c.tableSizes[k]) << "language " << k;
        if (c.languages[k].empty()) {  // an empty name names no section: all texts empty
            EXPECT_EQ(ini.LangTexts()[k], EmptyTexts(300)) << "language " << k;
        }
    }
}

// Twenty table sizes: the first two given, and 300 for the rest, because those languages have
// empty names, find no section and so reach no "end".
std::vector<size_t> TwoThen18Empty(size_t first, size_t second) {
    std::vector<size_t> sizes(20, 300);
    sizes[0] = first;
    sizes[1] = second;
    return sizes;
}

// Without "end" the name list stops after key 19, which gives 20 names. "end" at key 0 gives no
// language at all, and the English section is never read. An "end" at text 0 still leaves an empty
// table in its place, so table indexes keep matching name keys. Keys missing before "end" become
// empty names. The list ends only at lowercase "end", so "End", "END" and "end." are names and
// their sections are read.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, LanguageListTest,
    ::testing::Values(LanguageListCase{"NoEndMarkGivesTwentyLanguages",
                                       "[LanguageType]\n0=English\n1=Deutsch\n"
                                       "[English]\n0=a\n1=end\n[Deutsch]\n0=b\n1=c\n2=end\n",
                                       {"English", "Deutsch", "", "", "", "", "", "", "", "",
                                        "",        "",        "", "", "", "", "", "", "", ""},
                                       TwoThen18Empty(1, 2)},
                      LanguageListCase{"EndAtKeyZeroGivesNoLanguage",
                                       "[LanguageType]\n0=end\n1=English\n[English]\n0=a\n",
                                       {},
                                       {}},
                      LanguageListCase{"EndAtTextZeroGivesAnEmptyTableInItsPlace",
                                       "[LanguageType]\n0=English\n1=Deutsch\n2=end\n"
                                       "[English]\n0=end\n1=a\n[Deutsch]\n0=b\n1=end\n",
                                       {"English", "Deutsch"},
                                       {0, 1}},
                      LanguageListCase{"AbsentSectionGives300EmptyTexts",
                                       "[LanguageType]\n0=English\n1=end\n",
                                       {"English"},
                                       {300}},
                      LanguageListCase{"AbsentKeysBelowEndAreEmptyNames",
                                       "[LanguageType]\n2=Deutsch\n3=end\n[Deutsch]\n0=end\n",
                                       {"", "", "Deutsch"},
                                       {300, 300, 0}},
                      LanguageListCase{"OnlyLowercaseEndEndsTheList",
                                       "[LanguageType]\n0=End\n1=END\n2=end.\n3=end\n"
                                       "[End]\n0=end\n[END]\n0=end\n[end.]\n0=end\n",
                                       {"End", "END", "end."},
                                       {0, 0, 0}}),
    ::testing::PrintToStringParamName());

// texts holds the expected entries for keys 0, 1 and so on. An empty vector means key 0 ended the
// table.
struct TextCase {
    const char* name;
    std::string line;  // the value as written after "0="
    std::vector<std::string> texts;
};

class TextValueTest : public LangIniTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextValueTest, StoresTheText) {
    const TextCase& c = GetParam();
    // One language, L, whose key 0 is the case's value, then "after" at key 1, then "end" at key
    // 2.
    WriteLangIni("[LanguageType]\n0=L\n1=end\n[L]\n0=" + c.line + "\n1=after\n2=end\n");

    CLangIni ini = CLangIni::Load();

    ASSERT_EQ(ini.LangTexts().size(), 1u);
    TextMap expected;
    for (size_t j = 0; j < c.texts.size(); ++j) expected[static_cast<int>(j)] = c.texts[j];
    EXPECT_EQ(ini.LangTexts()[0], expected);
}

// Blanks and one pair of quotes are removed before the value is compared with "end", so "  end\t"
// and "\"end\"" close the table and "after" is never stored. Values are cut to 259 characters. The
// UTF-8 input holds three characters: each one the code page cannot hold becomes '?', and the one
// it can hold becomes its single byte.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, TextValueTest,
    ::testing::Values(TextCase{"EmptyTextIsStoredAndDoesNotEnd", "", {"", "after"}},
                      TextCase{"CapitalEndIsAText", "End", {"End", "after"}},
                      TextCase{"UppercaseEndIsAText", "END", {"END", "after"}},
                      TextCase{"EndWithDotIsAText", "end.", {"end.", "after"}},
                      TextCase{"EndEndsTheTable", "end", {}},
                      TextCase{"EndInBlanksEndsTheTable", "  end\t", {}},
                      TextCase{"QuotedEndEndsTheTable", "\"end\"", {}},
                      TextCase{"LongTextIsCutTo259", std::string(300, 'x'), {std::string(259, 'x'), "after"}},
                      TextCase{"UnrepresentableCharactersBecomeQuestionMarks",
                               "\xCE\xA9 \xE2\x82\xAC \xCF\x80",
                               {"? \x80 ?", "after"}}),
    ::testing::PrintToStringParamName());

// Param_Gps, the third parameter section.
constexpr int kGpsRow = 2;

// langSelLine is a whole "langsel=..." line; expected is the number both langsel and item_num must
// read as.
struct NumberCase {
    const char* name;
    const char* langSelLine;  // nullptr: no langsel key
    int expected;
};

class LangSelNumberTest : public LangIniTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(LangSelNumberTest, ReadsAsDecimalNumber) {
    const NumberCase& c = GetParam();
    std::string file = "[LanguageType]\n0=end\n[LanguageSel]\n";
    if (c.langSelLine != nullptr) file += std::string(c.langSelLine) + "\n";
    // item_num uses the same number rule.
    if (c.langSelLine != nullptr)
        file += "[Param_Gps]\nitem_num=" + std::string(c.langSelLine).substr(8) + "\n";
    // The item_num line takes the value after the eight characters of "langsel=", so both keys are
    // read with the same number rules.
    WriteLangIni(file);

    CLangIni ini = CLangIni::Load();

    EXPECT_EQ(ini.LangSel(), c.expected);
    // ReadLangSel reads the file again rather than returning the value from Load.
    EXPECT_EQ(ini.ReadLangSel(), c.expected);
    EXPECT_EQ(ini.ItemCount(kGpsRow), c.expected);
}

// An optional sign, then digits, stopping at the first non-digit: "2x" reads 2, and "- 5" reads 0
// because the blank comes before any digit. No digits gives 0. A value outside int is clamped to
// INT_MAX or INT_MIN rather than wrapping.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, LangSelNumberTest,
    ::testing::Values(NumberCase{"DigitsThenLetters", "langsel=2x", 2},
                      NumberCase{"NoDigits", "langsel=abc", 0}, NumberCase{"AbsentKey", nullptr, 0},
                      NumberCase{"EmptyValue", "langsel=", 0}, NumberCase{"Negative", "langsel=-1", -1},
                      NumberCase{"PlusSign", "langsel=+3", 3}, NumberCase{"SignAlone", "langsel=-", 0},
                      NumberCase{"LeadingZeros", "langsel=007", 7},
                      NumberCase{"BlankAfterSignStops", "langsel=- 5", 0},
                      NumberCase{"TooLargeSaturates", "langsel=99999999999", INT_MAX},
                      NumberCase{"TooSmallSaturates", "langsel=-99999999999", INT_MIN}),
    ::testing::PrintToStringParamName());

// Row i is expected to hold i + 1, which fixes the row order. It starts Resolution,
// VideoSplitTime, Gps, SoundVolume and PHOTO_RESOLUTION, and ends with pre_recording at row 11.
TEST_F(LangIniTest, ItemCountsFollowTheParameterSectionOrder) {
    // Written out of order and in other letter cases: only the names matter.
    WriteLangIni(
        "[LanguageType]\n0=end\n"
        "[param_pre_recording]\nitem_num=12\n[Param_Resolution]\nitem_num=1\n"
        "[Param_VideoSplitTime]\nitem_num=2\n[Param_Gps]\nitem_num=3\n"
        "[Param_SoundVolume]\nitem_num=4\n[PARAM_PHOTO_RESOLUTION]\nITEM_NUM=5\n"
        "[Param_Video_quality]\nitem_num=6\n[Param_Infrared]\nitem_num=7\n"
        "[Param_Recording_warning]\nitem_num=8\n[Param_Screen_save]\nitem_num=9\n"
        "[Param_Loop_record]\nitem_num=10\n[Param_Video_Codec_format]\nitem_num=11\n");

    CLangIni ini = CLangIni::Load();

    for (int row = 0; row < CLangIni::kParamSectionCount; ++row)
        EXPECT_EQ(ini.ItemCount(row), row + 1) << "row " << row;
    // Rows outside 0 to 11 read 0 rather than failing.
    EXPECT_EQ(ini.ItemCount(-1), 0);
    EXPECT_EQ(ini.ItemCount(12), 0);
}

// selection is passed to SaveLangSel. fileAfter is the exact expected file content, and
// langSelAfter is the selection expected both in memory and on a reread.
struct SaveCase {
    const char* name;
    int selection;
    const char* fileAfter;  // nullptr: the file is unchanged
    int langSelAfter;
};

class SaveLangSelTest : public LangIniTest, public ::testing::WithParamInterface<SaveCase> {};

// The whole file is compared byte for byte, so a save may change only the langsel value. Values
// from 20 up leave both the file and LangSel as they were. Values below 20 are written even when
// they are negative or past the listed languages.
TEST_P(SaveLangSelTest, WritesSelectionsBelowTwenty) {
    const SaveCase& c = GetParam();
    const std::string before = "[LanguageType]\n0=A\n1=B\n2=end\n[LanguageSel]\nlangsel=1\n";
    WriteLangIni(before);
    CLangIni ini = CLangIni::Load();

    ini.SaveLangSel(c.selection);

    EXPECT_EQ(ini.LangSel(), c.langSelAfter);
    EXPECT_EQ(ReadFile(LangIniPath()), c.fileAfter != nullptr ? c.fileAfter : before);
    EXPECT_EQ(ini.ReadLangSel(), c.langSelAfter);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, SaveLangSelTest,
    ::testing::Values(
        SaveCase{"TwentyChangesNothing", 20, nullptr, 1},
        SaveCase{"TwentyFiveChangesNothing", 25, nullptr, 1},
        SaveCase{"NineteenIsWrittenPastTheLanguages", 19,
                 "[LanguageType]\n0=A\n1=B\n2=end\n[LanguageSel]\nlangsel=19\n", 19},
        SaveCase{"MinusOneIsWritten", -1, "[LanguageType]\n0=A\n1=B\n2=end\n[LanguageSel]\nlangsel=-1\n", -1},
        SaveCase{"ZeroIsWritten", 0, "[LanguageType]\n0=A\n1=B\n2=end\n[LanguageSel]\nlangsel=0\n", 0}),
    ::testing::PrintToStringParamName());

// A plain function pointer, so only captureless lambdas fit, and they reach files through
// TempWorkDir's static helpers.
struct RereadCase {
    const char* name;
    // What happens between the load and the read; may use the loaded object.
    void (*between)(CLangIni& ini);
    int expected;
};

class ReadLangSelTest : public LangIniTest, public ::testing::WithParamInterface<RereadCase> {};

// Same length and different only in the langsel digit, so a reread cannot rely on a change in file
// size to notice a rewrite.
const std::string kSelectsOne = "[LanguageType]\n0=A\n1=B\n2=end\n[LanguageSel]\nlangsel=1\n";
const std::string kSelectsZero = "[LanguageType]\n0=A\n1=B\n2=end\n[LanguageSel]\nlangsel=0\n";

// Both checks come after ReadLangSel, so they also show that a reread replaces the selection held
// in memory.
TEST_P(ReadLangSelTest, GivesTheSelectionTheFileHoldsNow) {
    const RereadCase& c = GetParam();
    WriteLangIni(kSelectsOne);
    CLangIni ini = CLangIni::Load();

    c.between(ini);

    EXPECT_EQ(ini.ReadLangSel(), c.expected);
    EXPECT_EQ(ini.LangSel(), c.expected);
}

// A removed file rereads as 0. The middle reread in ChangedAndChangedBack must not leave a stale 0
// behind. The path is worked out from the current directory at each read, so the file under
// "other" is the one read.
INSTANTIATE_TEST_SUITE_P(
    Changes, ReadLangSelTest,
    ::testing::Values(RereadCase{"Unchanged", [](CLangIni&) {}, 1},
                      RereadCase{"RewrittenWithTheSameSize",
                                 [](CLangIni&) { TempWorkDir::WriteLangIni(kSelectsZero); }, 0},
                      RereadCase{"Removed", [](CLangIni&) { fs::remove(TempWorkDir::LangIniPath()); }, 0},
                      RereadCase{"ChangedAndChangedBack",
                                 [](CLangIni& ini) {
                                     TempWorkDir::WriteLangIni(kSelectsZero);
                                     ini.ReadLangSel();
                                     TempWorkDir::WriteLangIni(kSelectsOne);
                                 },
                                 1},
                      // The selection in memory changes, the file's does not.
                      RereadCase{"SaveRefusedByAReadOnlyFile",
                                 [](CLangIni& ini) {
                                     // Read-only permissions make the save's write fail, while
                                     // SaveLangSel still sets the selection in memory to 0.
                                     chmod(TempWorkDir::LangIniPath().c_str(), 0444);
                                     ini.SaveLangSel(0);
                                 },
                                 1},
                      RereadCase{"OtherCurrentDirectory",
                                 [](CLangIni&) {
                                     fs::create_directory("other");
                                     // Changes the working directory of the whole process.
                                     fs::current_path("other");
                                     TempWorkDir::WriteLangIni(kSelectsZero);
                                 },
                                 0}),
    ::testing::PrintToStringParamName());

// langSel is the stored value as text; effective is the table index it must resolve to.
struct SelectionCase {
    const char* name;
    const char* langSel;
    int effective;
};

class SelectionFallbackTest : public LangIniTest, public ::testing::WithParamInterface<SelectionCase> {};

// Any stored value that is not an index into the two loaded tables falls back to table 0,
// including 19, which SaveLangSel accepts.
TEST_P(SelectionFallbackTest, SelectsAnExistingTable) {
    const SelectionCase& c = GetParam();
    WriteLangIni(std::string("[LanguageType]\n0=A\n1=B\n2=end\n[A]\n0=first\n1=end\n"
                             "[B]\n0=second\n1=end\n[LanguageSel]\nlangsel=") +
                 c.langSel + "\n");

    CLangIni ini = CLangIni::Load();

    ASSERT_EQ(ini.EffectiveLangSel(), c.effective);
    // at() throws if the index is invalid, so the address check cannot read past the vector.
    EXPECT_EQ(&ini.SelectedText(), &ini.LangTexts().at(static_cast<size_t>(c.effective)));
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, SelectionFallbackTest,
                         ::testing::Values(SelectionCase{"Stored", "1", 1},
                                           SelectionCase{"NegativeFallsBackToFirst", "-1", 0},
                                           SelectionCase{"PastTheListFallsBackToFirst", "2", 0},
                                           SelectionCase{"NineteenFallsBackToFirst", "19", 0}),
                         ::testing::PrintToStringParamName());

TEST_F(LangIniTest, NoLanguageSelectsAnEmptyTable) {
    WriteLangIni("[LanguageType]\n0=end\n[LanguageSel]\nlangsel=0\n");

    CLangIni ini = CLangIni::Load();

    // With no tables the index is -1, and SelectedText gives an empty table from outside
    // LangTexts.
    EXPECT_EQ(ini.EffectiveLangSel(), -1);
    EXPECT_TRUE(ini.SelectedText().empty());
    EXPECT_TRUE(ini.LangTexts().empty());
}

TEST_F(LangIniTest, FolderNamedLangIniReadsAsEmptyKeys) {
    // The path exists but is a folder, so the existence check passes and every key reads as empty.
    fs::create_directories("config/lang.ini");

    EXPECT_TRUE(CLangIni::CheckIniFile());
    CLangIni ini = CLangIni::Load();
    ini.SaveLangSel(3);

    EXPECT_EQ(m_missingFileReports, 0);
    EXPECT_EQ(ini.GetLoadState(), CLangIni::LoadState::Loaded);
    // Empty keys never give "end", so the 20-name and 300-text limits apply.
    EXPECT_EQ(ini.LangNames().size(), 20u);
    for (const auto& [index, name] : ini.LangNames()) EXPECT_EQ(name, "") << index;
    ASSERT_EQ(ini.LangTexts().size(), 20u);
    EXPECT_EQ(ini.LangTexts()[19], EmptyTexts(300));
    // The save's write does not reach the folder: memory holds 3 while the file still reads 0.
    EXPECT_EQ(ini.LangSel(), 3);
    EXPECT_EQ(ini.ReadLangSel(), 0);
    EXPECT_TRUE(fs::is_directory("config/lang.ini"));
}

TEST_F(LangIniTest, MissingFileReportsAndCreatesConfigFolder) {
    // Runs once without and once with an existing config folder; either way the check leaves the
    // folder in place and creates no file.
    for (bool configExists : {false, true}) {
        SCOPED_TRACE(configExists ? "config exists" : "no config");
        fs::remove_all("config");
        if (configExists) fs::create_directory("config");
        m_missingFileReports = 0;

        EXPECT_FALSE(CLangIni::CheckIniFile());
        EXPECT_TRUE(fs::is_directory("config"));
        EXPECT_FALSE(fs::exists("config/lang.ini"));

        // The counter was reset above, so 1 means this load reported exactly once.
        CLangIni ini = CLangIni::Load();
        EXPECT_EQ(m_missingFileReports, 1);
        EXPECT_EQ(m_lastMessage, u"have not found file!");
        EXPECT_EQ(ini.GetLoadState(), CLangIni::LoadState::FileMissing);
        EXPECT_TRUE(ini.LangNames().empty());
        EXPECT_TRUE(ini.LangTexts().empty());
        EXPECT_EQ(ini.EffectiveLangSel(), -1);
    }
}

// Without a handler the message is printed and the program goes on with an
// empty catalogue: what follows is the program's to decide.
TEST_F(LangIniTest, MissingFileWithoutHandlerIsPrintedAndTheProcessGoesOn) {
    // With no handler installed, the report goes to stderr with a line end.
    CLangIni::SetFileErrorHandler(nullptr);
    ::testing::internal::CaptureStderr();
    const CLangIni ini = CLangIni::Load();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "have not found file!\n");
    EXPECT_EQ(ini.GetLoadState(), CLangIni::LoadState::FileMissing);
    EXPECT_TRUE(ini.LangTexts().empty());
    EXPECT_TRUE(fs::is_directory("config"));
}

// The check alone reports what a load would report, and reads nothing.
TEST_F(LangIniTest, CheckFileReportsLikeALoad) {
    // Reports once, like a load, and this file content produces no second report.
    EXPECT_EQ(CLangIni::CheckFile(), CLangIni::LoadState::FileMissing);
    EXPECT_EQ(m_missingFileReports, 1);
    EXPECT_EQ(m_lastMessage, u"have not found file!");
    WriteLangIni("[LanguageType]\n0=English\n");
    EXPECT_EQ(CLangIni::CheckFile(), CLangIni::LoadState::Loaded);
    EXPECT_EQ(m_missingFileReports, 1);
}

TEST_F(LangIniTest, DefaultCatalogueIsEmptyAndReadsNothing) {
    // Default construction reads no file, reports nothing and does not create the config folder,
    // and its state stays Loading.
    const CLangIni ini;
    EXPECT_EQ(m_missingFileReports, 0);
    EXPECT_EQ(ini.GetLoadState(), CLangIni::LoadState::Loading);
    EXPECT_TRUE(ini.LangNames().empty());
    EXPECT_EQ(ini.EffectiveLangSel(), -1);
    EXPECT_FALSE(fs::exists("config"));
}

TEST_F(LangIniTest, ReadsTheFileAsItIsAtEachRead) {
    // Loaded first so that the later reads can be checked against the file that replaces this one.
    WriteLangIni("[LanguageType]\n0=A\n1=end\n[A]\n0=x\n1=end\n[LanguageSel]\nlangsel=0\n");
    CLangIni ini = CLangIni::Load();
    WriteLangIni("[LanguageType]\n0=A\n1=B\n2=end\n[B]\n0=y\n1=end\n[LanguageSel]\nlangsel=1\n");

    EXPECT_EQ(ini.ReadLangSel(), 1);
    ini.ReadLangType();
    // ReadLangType replaces the names, so A and B come from the new file alone.
    EXPECT_EQ(ini.LangNames(), Table({{0, "A"}, {1, "B"}}));
    // Tables are appended to those already loaded.
    ini.ReadLangText();
    ASSERT_EQ(ini.LangTexts().size(), 3u);
    EXPECT_EQ(ini.LangTexts()[0], Table({{0, "x"}}));
    // The new file has no [A] section, so the appended table for A is 300 empty texts; B's table
    // follows at index 2.
    EXPECT_EQ(ini.LangTexts()[1].size(), 300u);
    EXPECT_EQ(ini.LangTexts()[2], Table({{0, "y"}}));
}

TEST_F(LangIniTest, LoadsUnderACurrentDirectoryLongerThan260Characters) {
    fs::path deep = fs::current_path();
    // Eight levels of 40 characters add 328 characters to the path, more than 260, so the path
    // must not be held in a fixed buffer of that size.
    for (int level = 0; level < 8; ++level) deep /= std::string(40, static_cast<char>('a' + level));
    fs::create_directories(deep);
    fs::current_path(deep);
    WriteLangIni("[LanguageType]\n0=English\n1=end\n[English]\n0=Ready\n1=end\n");

    std::string path;
    // Fills the string with the current directory followed by "/config/lang.ini".
    CLangIni::GetIniPath(path);
    CLangIni ini = CLangIni::Load();

    EXPECT_EQ(path, deep.string() + "/config/lang.ini");
    EXPECT_GT(path.size(), 260u);
    EXPECT_EQ(ini.LangTexts().at(0), Table({{0, "Ready"}}));
}

// displayName is the name in the code page's bytes after the file's UTF-8 has been converted;
// texts is the table expected for it.
struct CodePageCase {
    const char* name;
    const char* codeSet;
    std::string displayName;  // the language's name as the code page gives it back
    TextMap texts;
};

class DisplayNameRoundTripTest : public LangIniTest, public ::testing::WithParamInterface<CodePageCase> {};

// The text section is found by the name as the code page gives it back, so a
// name the code page cannot hold finds no section.
TEST_P(DisplayNameRoundTripTest, FindsTheSectionOnlyWhenTheCodePageHoldsTheName) {
    const CodePageCase& c = GetParam();
    AnsiCodePage::SetCodeSet(c.codeSet);
    // The file is UTF-8 and has a non-ASCII name whose section holds one text.
    WriteLangIni(
        "[LanguageType]\n0=\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC\n1=end\n"
        "[\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC]\n0=\xCE\x9D\xCE\xB1\xCE\xB9\n1=end\n");

    CLangIni ini = CLangIni::Load();

    EXPECT_EQ(ini.LangNames(), Table({{0, c.displayName}}));
    ASSERT_EQ(ini.LangTexts().size(), 1u);
    EXPECT_EQ(ini.LangTexts()[0], c.texts);
}

// Under WINDOWS-1252 each of the eight characters becomes '?', so no section matches and the table
// is 300 empty texts. Under UTF-8 the bytes come back unchanged. Under ISO-8859-7 each character
// becomes one byte, and that name still finds its section.
INSTANTIATE_TEST_SUITE_P(
    CodeSets, DisplayNameRoundTripTest,
    ::testing::Values(
        CodePageCase{.name = "WINDOWS1252",
                     .codeSet = "WINDOWS-1252",
                     .displayName = "????????",
                     .texts = EmptyTexts(300)},
        CodePageCase{.name = "UTF8",
                     .codeSet = "UTF-8",
                     .displayName = "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC",
                     .texts = Table({{0, "\xCE\x9D\xCE\xB1\xCE\xB9"}})},
        CodePageCase{.name = "ISO88597",
                     .codeSet = "ISO-8859-7",
                     .displayName = "\xC5\xEB\xEB\xE7\xED\xE9\xEA\xDC",
                     .texts = Table({{0, "\xCD\xE1\xE9"}})}),
    ::testing::PrintToStringParamName());

}  // namespace
