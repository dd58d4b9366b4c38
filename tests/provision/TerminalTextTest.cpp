/*
 * Table-driven check of terminaltext::Escaped. Printable text, including valid multi-byte UTF-8,
 * comes back unchanged. Line breaks, tabs, escape and other control bytes, C1 controls whether raw
 * or UTF-8 encoded, malformed UTF-8, and the line, paragraph and direction characters all come
 * back as visible escapes, so printed text cannot move the cursor or fake a line.
 */
#include "provision/TerminalText.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

struct EscapeCase {
    const char* name;
    std::string text;
    std::string shown;
};

// Controls become \n, \r, \t or \xHH, and malformed UTF-8 gives one \xHH per byte. A backslash
// already in the text is left alone, so escaped text passes unchanged. The NUL case is built with
// length 6 so the NUL byte is kept.
const EscapeCase kCases[] = {
    {"PlainTextStays", "VR101 firmware 1.0", "VR101 firmware 1.0"},
    {"AccentedAndChineseCharactersStay", "M\xC3\xBCller \xE4\xB8\xAD\xE6\x96\x87",
     "M\xC3\xBCller \xE4\xB8\xAD\xE6\x96\x87"},
    {"LineBreaksCannotStartALineOfOurs", "1.0\nOK: recorder VR1 provisioned and verified\r",
     "1.0\\nOK: recorder VR1 provisioned and verified\\r"},
    {"ClearScreenSequence", "\x1B[2J\x1B[H", "\\x1B[2J\\x1B[H"},
    {"WindowTitleSequence", "\x1B]0;owned\x07", "\\x1B]0;owned\\x07"},
    {"NulTabAndDelete", std::string("a\0b\tc\x7F", 6), "a\\x00b\\tc\\x7F"},
    {"C1ControlAsUtf8",
     "\xC2\x9B"
     "2J\xC2\x85",
     "\\x9B2J\\x85"},
    {"C1ControlAsARawByte",
     "\x9B"
     "2J",
     "\\x9B2J"},
    {"OverlongEncodingOfANewline", "\xC0\x8A", "\\xC0\\x8A"},
    {"SequenceCutShort", "ab\xE2\x82", "ab\\xE2\\x82"},
    {"EncodedSurrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
    {"LineAndParagraphSeparators",
     "a\xE2\x80\xA8"
     "b\xE2\x80\xA9",
     "a\\u2028b\\u2029"},
    {"DirectionOverrideCannotReorderTheLine",
     "\xE2\x80\xAE"
     "DELIAF",
     "\\u202EDELIAF"},
    {"TextEscapedOnceStaysAsItIs", "a\\x1B[2J\\nb", "a\\x1B[2J\\nb"},
};

class TerminalTextTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(TerminalTextTest, ShowsControlAsData) {
    EXPECT_EQ(terminaltext::Escaped(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Texts, TerminalTextTest, ::testing::ValuesIn(kCases),
                         ::testing::PrintToStringParamName());

}  // namespace
