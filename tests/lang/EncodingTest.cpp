/*
 * Checks that CLangIni gets the same language names, selection and texts from one catalogue
 * whatever encoding its file is saved in: UTF-16 in either byte order with a BOM, UTF-8 with or
 * without a BOM, and single-byte WINDOWS-1252. The expected maps are byte strings in the process's
 * code page. That is why the second test selects UTF-8 and expects multi-byte text for the same
 * characters.
 */
#include "lang/AnsiCodePage.h"
#include "lang/CLangIni.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempWorkDir.h"

namespace {

using testsupport::PrintTo;

// One set of texts with letters outside ASCII, saved in each encoding a
// language file may come in. CRLF line ends, as Windows editors save them.
const std::u16string kTexts =
    u"[LanguageType]\r\n0=English\r\n1=Fran\u00E7ais\r\n2=end\r\n"
    u"[LanguageSel]\r\nlangsel=1\r\n"
    u"[English]\r\n0=Ready\r\n1=end\r\n"
    u"[Fran\u00E7ais]\r\n0=Pr\u00EAt \u00E0 l'emploi\r\n1=M\u00FCller \"caf\u00E9\"\r\n2=end\r\n";

// Worked example for U+00E7: 0xC0 | (0xE7 >> 6) is 0xC3, and 0x80 | (0xE7 & 0x3F) is 0xA7.
// Characters at U+0800 or above would need three bytes and would be encoded wrongly here.
std::string Utf8(std::u16string_view text) {
    // Test fixture: only characters below U+0800 occur in the texts above.
    std::string bytes;
    for (char16_t unit : text) {
        if (unit < 0x80) {
            bytes.push_back(static_cast<char>(unit));
        } else {
            bytes.push_back(static_cast<char>(0xC0 | (unit >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        }
    }
    return bytes;
}

// One file encoding: the label and the whole file as raw bytes.
struct EncodingCase {
    const char* name;
    std::string bytes;
};

class FileEncodingTest : public TempWorkDir, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(FileEncodingTest, LoadsTheSameTexts) {
    WriteLangIni(GetParam().bytes);

    CLangIni ini = CLangIni::Load();

    // Key 2 ("end") closes the name list, so only two names are stored and "end" itself is not
    // among them.
    ASSERT_EQ(ini.LangNames(), (TextMap{{0, "English"},
                                        {1,
                                         "Fran\xE7"
                                         "ais"}}));
    EXPECT_EQ(ini.LangSel(), 1);
    ASSERT_EQ(ini.LangTexts().size(), 2u);
    EXPECT_EQ(ini.LangTexts()[0], (TextMap{{0, "Ready"}}));
    // Each character outside ASCII is expected as one byte, for example U+00EA as \xEA, whichever
    // of the five encodings the file came in.
    EXPECT_EQ(ini.LangTexts()[1], (TextMap{{0, "Pr\xEAt \xE0 l'emploi"}, {1, "M\xFCller \"caf\xE9\""}}));
}

INSTANTIATE_TEST_SUITE_P(Encodings, FileEncodingTest,
                         ::testing::Values(EncodingCase{"Utf16LeWithBom", Utf16Le(kTexts)},
                                           EncodingCase{"Utf16BeWithBom", Utf16Be(kTexts)},
                                           EncodingCase{"Utf8WithBom", "\xEF\xBB\xBF" + Utf8(kTexts)},
                                           EncodingCase{"Utf8", Utf8(kTexts)},
                                           EncodingCase{"Windows1252", Latin1(kTexts)}),
                         ::testing::PrintToStringParamName());

TEST_F(TempWorkDir, StoresTextsInTheCodePageOfTheProcess) {
    // Selecting UTF-8 changes only how the texts are stored, not how the UTF-16 file is read.
    AnsiCodePage::SetCodeSet("UTF-8");
    WriteLangIni(Utf16Le(kTexts));

    CLangIni ini = CLangIni::Load();

    // The same U+00E7 that gave the one byte \xE7 above is now the two bytes \xC3\xA7.
    ASSERT_EQ(ini.LangNames().at(1),
              "Fran\xC3\xA7"
              "ais");
    ASSERT_EQ(ini.LangTexts().size(), 2u);
    EXPECT_EQ(ini.LangTexts()[1].at(1), "M\xC3\xBCller \"caf\xC3\xA9\"");
}

}  // namespace
