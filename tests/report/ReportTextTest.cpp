/*
 * Runs each sample string through the three escapers the reports use, for plain text, HTML and
 * CSV, and compares each result with its expected text. Control bytes, C1 controls and bytes that
 * are not UTF-8 become escapes in all three. Only the HTML form escapes markup characters, and
 * only the CSV form quotes fields and guards formulas.
 */
#include <gtest/gtest.h>

#include <string>

#include "report/ReportText.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

// One input with its expected text for each format. The name labels the test instance.
struct TextCase {
    const char* name;
    std::string text;
    std::string printable;
    std::string html;
    std::string csv;
};

// Each parameter is one TextCase, and the single test checks all three formats for it.
class ReportTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReportTextTest, MakesRecordTextSafeForEachFormat) {
    EXPECT_EQ(reporttext::Printable(GetParam().text), GetParam().printable);
    EXPECT_EQ(reporttext::Html(GetParam().text), GetParam().html);
    EXPECT_EQ(reporttext::CsvText(GetParam().text), GetParam().csv);
}

// CSV quotes a field whose text, after escaping, holds a separator, a quote or outer spaces. The
// terminal escape is quoted because its escaped form contains ';', while the escaped line break
// holds none and stays bare. A leading =, +, - or @ gets an apostrophe, placed inside the quotes
// when the field is also quoted.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReportTextTest,
    ::testing::Values(
        TextCase{"Plain", "VR101", "VR101", "VR101", "VR101"},
        TextCase{"AccentsAndOtherScriptsStay", "Söhne 日本", "Söhne 日本", "Söhne 日本", "Söhne 日本"},
        TextCase{"TerminalEscape", "VR-1\x1b]0;owned\x07", "VR-1\\x1b]0;owned\\x07", "VR-1\\x1b]0;owned\\x07",
                 "\"VR-1\\x1b]0;owned\\x07\""},
        TextCase{"LineBreaksCannotForgeALine", "x\r\nOK: recorder", "x\\x0d\\x0aOK: recorder",
                 "x\\x0d\\x0aOK: recorder", "x\\x0d\\x0aOK: recorder"},
        TextCase{"C1ControlInUtf8",
                 "a\xC2\x85"
                 "b\xC2\x9B"
                 "c",
                 "a\\u0085b\\u009bc", "a\\u0085b\\u009bc", "a\\u0085b\\u009bc"},
        TextCase{"Delete", "a\x7f", "a\\x7f", "a\\x7f", "a\\x7f"},
        TextCase{"BytesThatAreNoUtf8", "a\xff\xC3(", "a\\xff\\xc3(", "a\\xff\\xc3(", "a\\xff\\xc3("},
        TextCase{"OverlongSlash", "\xC0\xAF", "\\xc0\\xaf", "\\xc0\\xaf", "\\xc0\\xaf"},
        TextCase{"Markup", "<img src=x onerror='a()'> & \"q\"", "<img src=x onerror='a()'> & \"q\"",
                 "&lt;img src=x onerror=&#39;a()&#39;&gt; &amp; &quot;q&quot;",
                 "\"<img src=x onerror='a()'> & \"\"q\"\"\""},
        TextCase{"FormulaWithEquals", "=HYPERLINK(\"http://x\")", "=HYPERLINK(\"http://x\")",
                 "=HYPERLINK(&quot;http://x&quot;)", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        TextCase{"FormulaWithPlus", "+49 30 1234", "+49 30 1234", "+49 30 1234", "'+49 30 1234"},
        TextCase{"FormulaWithMinus", "-2+3", "-2+3", "-2+3", "'-2+3"},
        TextCase{"FormulaWithAt", "@SUM(A1)", "@SUM(A1)", "@SUM(A1)", "'@SUM(A1)"},
        TextCase{"SeparatorsAreQuoted", "Okafor, Ada; North", "Okafor, Ada; North", "Okafor, Ada; North",
                 "\"Okafor, Ada; North\""},
        TextCase{"OuterSpacesAreKept", " x ", " x ", " x ", "\" x \""}, TextCase{"Empty", "", "", "", ""}),
    ::testing::PrintToStringParamName());

}  // namespace
