#include <clocale>
#include <string>

#include "lang/AnsiCodePage.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempWorkDir.h"

namespace {

using testsupport::PrintTo;

// One FromWide row: the label printed for the case, the code set to select, the UTF-16 input and
// the bytes it must give.
struct FromWideCase {
    const char* name;
    const char* codeSet;
    std::u16string wide;
    std::string bytes;
};

class FromWideTest : public TempWorkDir, public ::testing::WithParamInterface<FromWideCase> {};

TEST_P(FromWideTest, ConvertsAndMarksUnrepresentable) {
    const FromWideCase& c = GetParam();
    AnsiCodePage::SetCodeSet(c.codeSet);
    EXPECT_EQ(AnsiCodePage::FromWide(c.wide), c.bytes);
}

const std::u16string kLoneHigh(1, u'\xD83D');
const std::u16string kLoneLow(1, u'\xDE00');

// The pair case is four UTF-16 units but three characters, and "x?y" shows that one '?' stands for
// the whole pair. A lone surrogate gives one '?' whether it comes first or last. The 1000- and
// 5000-unit rows check that the output is not capped at some buffer length. U+20AC has byte 0x80
// in WINDOWS-1252 but no byte in ISO-8859-1. An unknown code set still passes ASCII through.
INSTANTIATE_TEST_SUITE_P(
    CodeSets, FromWideTest,
    ::testing::Values(FromWideCase{"Ascii1252", "WINDOWS-1252", u"Ready", "Ready"},
                      FromWideCase{"Latin1252", "WINDOWS-1252", u"caf\u00E9 \u20AC", "caf\xE9 \x80"},
                      FromWideCase{"Greek1252", "WINDOWS-1252", u"a\u03A9b", "a?b"},
                      FromWideCase{"PairIsOneCharacter1252", "WINDOWS-1252", u"x\U0001F600y", "x?y"},
                      FromWideCase{"LoneHighSurrogateAtEnd1252", "WINDOWS-1252", u"x" + kLoneHigh, "x?"},
                      FromWideCase{"LoneLowSurrogate1252", "WINDOWS-1252", kLoneLow + u"x", "?x"},
                      FromWideCase{"ManyUnrepresentable1252", "WINDOWS-1252", std::u16string(1000, u'\u4E2D'),
                                   std::string(1000, '?')},
                      FromWideCase{"LongLatin1252", "WINDOWS-1252", std::u16string(5000, u'\u00FC'),
                                   std::string(5000, '\xFC')},
                      FromWideCase{"EuroNotInLatin1", "ISO-8859-1", u"\u20AC\u00E9", "?\xE9"},
                      FromWideCase{"Utf8", "UTF-8", u"\u00E9\U0001F600", "\xC3\xA9\xF0\x9F\x98\x80"},
                      FromWideCase{"LoneSurrogateUtf8", "UTF-8", u"a" + kLoneLow + u"b", "a?b"},
                      FromWideCase{"UnknownCodeSetKeepsAscii", "NO-SUCH-CODE-SET", u"ab\u00E9", "ab?"}),
    ::testing::PrintToStringParamName());

// One ToWide row: the label, the code set, the input bytes and the UTF-16 text expected.
struct ToWideCase {
    const char* name;
    const char* codeSet;
    std::string bytes;
    std::u16string wide;
};

class ToWideTest : public TempWorkDir, public ::testing::WithParamInterface<ToWideCase> {};

// No byte loses the whole text: each undecodable sequence stands in for itself.
TEST_P(ToWideTest, ConvertsEveryTextWhole) {
    const ToWideCase& c = GetParam();
    AnsiCodePage::SetCodeSet(c.codeSet);
    EXPECT_EQ(AnsiCodePage::ToWide(c.bytes), c.wide);
}

// Under WINDOWS-1252, the bytes 81, 8D, 8F, 90 and 9D give the C1 control with the same value, and
// the "cp1252" spelling selects the same table. Under UTF-8, a sequence that is cut short gives
// one U+FFFD. For example, "\xE2\x82x" gives U+FFFD then x. A byte that can neither start nor
// continue a sequence gives one U+FFFD for each byte, and that includes the three bytes of an
// encoded surrogate.
INSTANTIATE_TEST_SUITE_P(
    CodeSets, ToWideTest,
    ::testing::Values(
        ToWideCase{"Latin1252", "WINDOWS-1252", "caf\xE9 \x80", u"caf\u00E9 \u20AC"},
        ToWideCase{"Empty1252", "WINDOWS-1252", "", u""},
        ToWideCase{"Undefined1252BytesAreC1Controls", "WINDOWS-1252", "a\x81\x8D\x8F\x90\x9Dz",
                   u"a\u0081\u008D\u008F\u0090\u009Dz"},
        ToWideCase{"Undefined1252ByteUnderAnotherSpelling", "cp1252",
                   "V\x81"
                   "1",
                   u"V\u0081"
                   "1"},
        ToWideCase{"Utf8", "UTF-8", "\xC3\xA9", u"\u00E9"},
        ToWideCase{"Latin1ByteInUtf8", "UTF-8", "VR-caf\xE9 1.0", u"VR-caf\uFFFD 1.0"},
        ToWideCase{"TruncatedUtf8AtEnd", "UTF-8", "a\xC3", u"a\uFFFD"},
        ToWideCase{"CutSequenceIsOneReplacement", "UTF-8", "\xE2\x82x\xF0\x9F\x98", u"\uFFFDx\uFFFD"},
        ToWideCase{"EncodedSurrogateByteByByte", "UTF-8", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        ToWideCase{"StrayContinuationByte", "UTF-8",
                   "a\x80\x80"
                   "b",
                   u"a\uFFFD\uFFFDb"},
        ToWideCase{"UnknownCodeSetReplacesNonAscii", "NO-SUCH-CODE-SET", "a\xE9", u"a\uFFFD"}),
    ::testing::PrintToStringParamName());

// Windows maps the C1 controls back to the bytes it decoded them from.
TEST_F(TempWorkDir, UndefinedWindows1252BytesSurviveTheRoundTrip) {
    // Selected by name so the round trip does not depend on the process locale.
    AnsiCodePage::SetCodeSet("WINDOWS-1252");
    const std::string bytes = "\x81\x8D\x8F\x90\x9D";
    EXPECT_EQ(AnsiCodePage::FromWide(AnsiCodePage::ToWide(bytes)), bytes);
    // U+0080 and U+0085 are not what any byte decodes to under this code set, because bytes 0x80
    // and 0x85 decode to other characters. So these two have no byte.
    EXPECT_EQ(AnsiCodePage::FromWide(u"\u0080\u0085"), "??");
}

TEST_F(TempWorkDir, CodeSetFollowsTheLocaleUnlessSet) {
    // An empty name clears any chosen code set, so CodeSet() follows LC_CTYPE from here on.
    AnsiCodePage::SetCodeSet("");
    // Copied into a string because later setlocale calls may overwrite the text the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    struct LocaleCase {
        const char* locale;
        const char* codeSet;
    };
    for (const LocaleCase& c : {LocaleCase{"C", "WINDOWS-1252"}, LocaleCase{"POSIX", "WINDOWS-1252"},
                                LocaleCase{"C.UTF-8", "UTF-8"}}) {
        // ASSERT stops the test if the host lacks the locale, instead of comparing against a
        // locale that never took effect.
        ASSERT_NE(std::setlocale(LC_CTYPE, c.locale), nullptr) << c.locale;
        EXPECT_EQ(AnsiCodePage::CodeSet(), c.codeSet) << c.locale;
    }
    // A code set chosen by name takes priority over the locale; under ISO-8859-15 U+20AC is byte
    // 0xA4.
    AnsiCodePage::SetCodeSet("ISO-8859-15");
    EXPECT_EQ(AnsiCodePage::CodeSet(), "ISO-8859-15");
    EXPECT_EQ(AnsiCodePage::FromWide(u"\u20AC"), "\xA4");
    // Clearing goes back to the locale, which the last pass of the loop left at C.UTF-8.
    AnsiCodePage::SetCodeSet("");
    EXPECT_EQ(AnsiCodePage::CodeSet(), "UTF-8");
    // Restores LC_CTYPE so later tests in the process see the locale they started with.
    std::setlocale(LC_CTYPE, previous.c_str());
}

}  // namespace
