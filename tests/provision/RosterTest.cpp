/*
 * Checks Roster::Parse against byte strings in the shapes spreadsheets save. Good rosters are
 * turned by Describe into one readable string per row and compared whole; bad ones go through
 * Error, which yields the exception text. Messages are "file:line:column: text" with one line per
 * fault, so the tests pin both the wording and the place Parse reports. Two further tests show
 * that faults from many rows are gathered into one message, and that FaultList cuts a long list
 * short and counts the rest.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "provision/FaultList.h"
#include "provision/InputError.h"
#include "provision/Roster.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

// Turns a parse into comparable text: the InputError message when Parse throws, else "no error",
// so a roster that wrongly parses fails the comparison with a readable value.
std::string Error(const std::string& bytes) {
    try {
        Roster::Parse(bytes, "r.csv");
    } catch (const InputError& error) {
        return error.what();
    }
    return "no error";
}

// "line: DEVICE-OFFICER header=text|header=text", one string a row.
std::vector<std::string> Describe(const Roster& roster) {
    std::vector<std::string> rows;
    // Rows come in file order and each carries its physical line number, so a quoted cell spanning
    // two lines or skipped empty rows show up as gaps in the numbers.
    for (const Roster::Row& row : roster.Rows()) {
        std::string extras;
        // Extras keep the header order of the file; ColumnsInAnyOrderAndCase expects Unit before
        // Name, as in its header.
        for (const auto& [header, value] : row.extras)
            extras += (extras.empty() ? "" : "|") + header + "=" + value;
        rows.push_back(std::to_string(row.line) + ": " + row.deviceNumber + "-" + row.officerNumber +
                       (row.extras.empty() ? "" : " [" + extras + "]"));
    }
    return rows;
}

// A text as a spreadsheet's "Unicode text" saves it: UTF-16 with a byte-order mark.
std::string Utf16(const std::u16string& text, bool bigEndian) {
    // The mark goes first so the reader can tell the byte order; each 16-bit unit is then split
    // into its high and low byte, and the pair is swapped for little-endian.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

struct GoodRoster {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;
};

class GoodRosterTest : public ::testing::TestWithParam<GoodRoster> {};

// Catching InputError turns a rejected good roster into an ordinary test failure that carries
// Parse's own message.
TEST_P(GoodRosterTest, ReadsEveryRow) {
    try {
        EXPECT_EQ(Describe(Roster::Parse(GetParam().bytes, "r.csv")), GetParam().rows);
    } catch (const InputError& error) {
        ADD_FAILURE() << error.what();
    }
}

const GoodRoster kGoodRosters[] = {
    {"PlainCommasLf",
     "device_number,officer_number\nVR101,000101\nVR102,000102\n",
     {"2: VR101-000101", "3: VR102-000102"}},
    {"NoLineBreakAtTheEnd", "device_number,officer_number\nVR101,000101", {"2: VR101-000101"}},
    {"GermanExcelSemicolonsCrlfBom",
     "\xEF\xBB\xBF"
     "device_number;officer_number;Name\r\nVR101;000101;M\xC3\xBCller, Anna\r\n",
     {"2: VR101-000101 [Name=M\xC3\xBCller, Anna]"}},
    {"QuoteAll", "\"device_number\",\"officer_number\"\n\"VR101\",\"000101\"\n", {"2: VR101-000101"}},
    {"ColumnsInAnyOrderAndCase",
     "Unit,OFFICER_NUMBER,Name,Device_Number\nNorth,000101,Anna,VR101\n",
     {"2: VR101-000101 [Unit=North|Name=Anna]"}},
    {"Utf16LittleEndianTabs",
     Utf16(u"device_number\tofficer_number\tName\r\nVR101\t000101\tJos\u00e9\r\n", false),
     {"2: VR101-000101 [Name=Jos\xC3\xA9]"}},
    {"Utf16BigEndianTabs",
     Utf16(u"device_number\tofficer_number\nVR101\t000101\n", true),
     {"2: VR101-000101"}},
    {"CrOnly",
     "device_number,officer_number\rVR101,000101\rVR102,000102\r",
     {"2: VR101-000101", "3: VR102-000102"}},
    {"SeparatorLine", "sep=;\r\ndevice_number;officer_number\r\nVR101;000101\r\n", {"3: VR101-000101"}},
    {"SeparatorLineNamesACommaDespiteSemicolons",
     "sep=,\ndevice_number,officer_number,Note\nVR101,000101,a;b\n",
     {"3: VR101-000101 [Note=a;b]"}},
    {"QuotedSeparatorQuoteAndLineBreak",
     "device_number,officer_number,Note\nVR101,000101,\"two\nlines, \"\"quoted\"\"\"\nVR102,000102,x\n",
     {"2: VR101-000101 [Note=two\nlines, \"quoted\"]", "4: VR102-000102 [Note=x]"}},
    {"EmptyRowsAndTrailingSeparatorsSkipped",
     "\n;;\ndevice_number;officer_number;;\n;;\nVR101;000101;;\n\n;;;\nVR102;000102\n",
     {"5: VR101-000101 [=|=]", "8: VR102-000102 [=|=]"}},
    {"NumbersUpperCasedAndTrimmed", "device_number,officer_number\n vr101 ,ab0101\n", {"2: VR101-AB0101"}},
    {"Windows1252WhenNotUtf8",
     "device_number;officer_number;Name\r\nVR101;000101;M\xFCller \x80\r\n",
     {"2: VR101-000101 [Name=M\xC3\xBCller \xE2\x82\xAC]"}},
    {"OneColumnWithoutAHeaderKeepsItsText",
     "device_number,officer_number,\nVR101,000101,7\n",
     {"2: VR101-000101 [=7]"}},
    {"ShortRowLeavesExtrasEmpty",
     "device_number,officer_number,Name\nVR101,000101\n",
     {"2: VR101-000101 [Name=]"}},
};

INSTANTIATE_TEST_SUITE_P(Rosters, GoodRosterTest, ::testing::ValuesIn(kGoodRosters),
                         ::testing::PrintToStringParamName());

TEST(RosterTest, FindsRowsAndKeepsTheExtraHeaders) {
    // ExtraHeaders lists every column but the two number columns, in file order; FindDevice
    // returns the row for a known device number and nullptr for an unknown one.
    const Roster roster =
        Roster::Parse("Name,device_number,officer_number,Unit\nA,VR101,000101,N\nB,VR102,000102,S\n",
                      "r.csv");
    EXPECT_EQ(roster.ExtraHeaders(), (std::vector<std::string>{"Name", "Unit"}));
    ASSERT_NE(roster.FindDevice("VR101"), nullptr);
    EXPECT_EQ(roster.FindDevice("VR101")->officerNumber, "000101");
    EXPECT_EQ(roster.FindDevice("VR103"), nullptr);
}

struct BadRoster {
    const char* name;
    std::string bytes;
    std::string message;
};

class BadRosterTest : public ::testing::TestWithParam<BadRoster> {};

// The whole message is compared, so a changed column, word or fault order fails.
TEST_P(BadRosterTest, NamesThePlace) { EXPECT_EQ(Error(GetParam().bytes), GetParam().message); }

// Columns count from 1 and point at the start of a cell. In
// "device_number,officer_number,Device_Number" the first two cells and their commas take 29 bytes,
// so the second device column is at 30. The place is taken before trimming: " Unit " is reported
// at 35, the blank before it. An officer number after "VR101," is at 7. In ManyColumns the cells
// after "x," start at 16 and go up by one, so cell 257, the first over 256, starts at 269; only
// the first cell beyond the header is listed for that row.
const BadRoster kBadRosters[] = {
    {"Empty", "", "r.csv:1:1: no first row with the columns device_number and officer_number"},
    {"OnlyEmptyRows", "\r\n,\r\n",
     "r.csv:1:1: no first row with the columns device_number and officer_number"},
    {"NoOfficerColumn", "device_number,officer\nVR101,000101\n",
     "r.csv:1:1: the first row has no column officer_number (its columns: \"device_number\", \"officer\")"},
    {"SecondDeviceColumn", "device_number,officer_number,Device_Number\nVR101,000101,VR102\n",
     "r.csv:1:30: a second column Device_Number"},
    {"TwoOtherColumnsOfOneName", "device_number,officer_number,Name,Name\nVR101,000101,Anna,Berg\n",
     "r.csv:1:35: a second column \"Name\""},
    {"OtherColumnsOfOneNameOnceTrimmed", "Unit;device_number;officer_number; Unit \nNorth;VR101;000101;7\n",
     "r.csv:1:35: a second column \"Unit\""},
    {"TextUnderOneOfTwoColumnsWithoutAHeader", "device_number,officer_number,,\nVR101,000101,,7\n",
     "r.csv:2:15: text in one of 2 columns without a header; give the column a header"},
    {"NoOfficerNumber", "device_number,officer_number\nVR101\n", "r.csv:2:1: no officer number"},
    {"EmptyDeviceNumber", "device_number,officer_number\n  ,000101\n", "r.csv:2:1: no device number"},
    {"CellBeyondTheHeader", "device_number,officer_number\nVR101,000101,x\n",
     "r.csv:2:14: a cell beyond the first row's 2 columns"},
    {"LeadingZerosDropped", "device_number,officer_number\nVR101,701\n",
     "r.csv:2:7: officer number 701 has 3 characters; the recorder needs 6 \u2014 did a spreadsheet drop the "
     "leading zeros?"},
    {"ShortDeviceNumberWithLetters", "device_number,officer_number\nVR1,000101\n",
     "r.csv:2:1: device number VR1 has 3 characters; the recorder needs 5"},
    {"LongOfficerNumber", "device_number,officer_number\nVR101,0001010\n",
     "r.csv:2:7: officer number 0001010 has 7 characters; the recorder holds 6"},
    {"BlankInsideANumber", "device_number,officer_number\nVR101,001 01\n",
     "r.csv:2:7: officer number \"001 01\" may hold only letters and digits"},
    {"ControlCharacterShownEscaped", "device_number,officer_number\nVR\x1B[2J,000101\n",
     "r.csv:2:1: device number \"VR\\x1B[2J\" may hold only letters and digits"},
    {"C1ControlShownEscaped",
     "device_number,officer_number\nVR\xC2\x9B"
     "01,000101\n",
     "r.csv:2:1: device number \"VR\\x9B01\" may hold only letters and digits"},
    {"DuplicateDeviceAfterUpperCasing", "device_number,officer_number\nVR101,000101\nvr101,000103\n",
     "r.csv:3:1: device number VR101 is already on line 2"},
    {"DuplicateOfficer", "device_number,officer_number\nVR101,000101\nVR102,000101\n",
     "r.csv:3:7: officer number 000101 is already on line 2"},
    {"QuoteNeverClosed", "device_number,officer_number,Note\nVR101,000101,\"open\nVR102,000102,x\n",
     "r.csv:2:14: a quote opened here is never closed"},
    {"HugeCell", "device_number,officer_number,Note\nVR101,000101," + std::string(5000, 'x') + "\n",
     "r.csv:2:14: a cell longer than 4096 bytes"},
    {"ManyColumns", "device_number,officer_number\nVR101,000101,x" + std::string(300, ',') + "\n",
     "r.csv:2:14: a cell beyond the first row's 2 columns\nr.csv:2:269: more than 256 cells in a row"},
};

INSTANTIATE_TEST_SUITE_P(Rosters, BadRosterTest, ::testing::ValuesIn(kBadRosters),
                         ::testing::PrintToStringParamName());

TEST(RosterTest, ListsEveryFaultByLine) {
    EXPECT_EQ(
        Error("device_number;officer_number\nVR1;000101\n\nVR102;701\nVR102;x-1\n"),
        "r.csv:2:1: device number VR1 has 3 characters; the recorder needs 5\n"
        "r.csv:4:7: officer number 701 has 3 characters; the recorder needs 6 \u2014 did a spreadsheet drop "
        "the leading zeros?\n"
        "r.csv:5:1: device number VR102 is already on line 4\n"
        "r.csv:5:7: officer number \"X-1\" may hold only letters and digits");
}

TEST(RosterTest, AFileOfFaultsListsTheFirstAndCountsTheRest) {
    std::string text = "device_number,officer_number\n";
    // With N = kMaxListed + 50 rows there are 1 + 2(N-1) faults: the first row's short device
    // number, then two per later row. The last line expects the unlisted rest, 2N-1-kMaxListed =
    // kMaxListed+99, to be 199, which holds only when kMaxListed is 100.
    for (size_t row = 0; row < FaultList::kMaxListed + 50; ++row) text += "x,000101\n";
    const std::string message = Error(text);
    // rfind at position 0 checks that the message starts with the first row's fault, with
    // "character" in the singular for a count of 1.
    EXPECT_EQ(message.rfind("r.csv:2:1: device number X has 1 character;", 0), 0U) << message.substr(0, 200);
    // Each bad row has a short device number; from the second on, its officer number repeats too.
    EXPECT_NE(message.find("\nr.csv:51:3: officer number 000101 is already on line 2\n"), std::string::npos);
    EXPECT_EQ(message.substr(message.rfind('\n') + 1), "r.csv: 199 more faults after these");
}

}  // namespace
