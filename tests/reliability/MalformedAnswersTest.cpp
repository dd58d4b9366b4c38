/*
 * Drives login and the window chain against a recorder told to answer malformed values, and checks
 * what the windows show. Each test sets one recorder field through Recorder({"set", field, value})
 * before LogIn. The ID text and the clock are read at login. The firmware version, time zone and
 * list indices are read when kSetting opens the advanced window. Press returns the texts of the
 * message boxes a press raised, so an empty vector means nothing was reported. Parameterized cases
 * take their test names from their name fields.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "session/RecorderText.h"
#include "tests/reliability/WindowChainFixture.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

using namespace ids::more;
using ids::normal::kClockField;
using ids::normal::kDeviceNumber;
using ids::normal::kGetTime;
using ids::normal::kOfficerNumber;
using ids::normal::kSetting;

using MalformedAnswers = WindowChainFixture;

// ---- ID text, read at login into the basic window ---------------------------

struct IdCase {
    const char* name;
    // What the recorder holds. device and officer are the texts expected in the two edit fields
    // afterwards.
    std::string idText;
    const char16_t* device;
    const char16_t* officer;
};

// Runs FillsWhatThePatternMatches once per IdCase below.
class IdText : public MalformedAnswers, public ::testing::WithParamInterface<IdCase> {};

TEST_P(IdText, FillsWhatThePatternMatches) {
    Recorder({"set", "id_text", GetParam().idText});
    ASSERT_TRUE(LogIn());
    EXPECT_EQ(Normal().GetDlgItemText(kDeviceNumber), GetParam().device);
    EXPECT_EQ(Normal().GetDlgItemText(kOfficerNumber), GetParam().officer);
}

// The device part keeps at most five characters and the officer part at most six. ABCDE-1234567890
// gives ABCDE and 123456. An overlong device part such as ABCDEFG leaves the officer empty.
// Without a hyphen, only the first five characters fill the device field. fiftyBytesNoNul is 6 +
// 44 = 50 bytes with no terminating zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdText,
    ::testing::Values(
        IdCase{.name = "noHyphen", .idText = "ABCDEFGHIJK", .device = u"ABCDE", .officer = u""},
        IdCase{.name = "noHyphenShort", .idText = "ABC", .device = u"ABC", .officer = u""},
        IdCase{.name = "overlongDevicePart", .idText = "ABCDEFG-123456", .device = u"ABCDE", .officer = u""},
        IdCase{.name = "overlongOfficerPart",
               .idText = "ABCDE-1234567890",
               .device = u"ABCDE",
               .officer = u"123456"},
        IdCase{.name = "fiftyBytesNoNul",
               .idText = "ABCDE-" + std::string(44, '9'),
               .device = u"ABCDE",
               .officer = u"999999"},
        IdCase{.name = "longerThanTheBuffer",
               .idText = std::string(80, 'x'),
               .device = u"xxxxx",
               .officer = u""},
        IdCase{.name = "blanksOnly", .idText = "      ", .device = u"", .officer = u""}),
    ::testing::PrintToStringParamName());

// ---- Clock values out of range, shown as "%4d-%02d-%02d %02d:%02d:%02d" -----

struct ClockCase {
    // shown is the exact text expected in the clock field.
    const char* name;
    const char* clock;
    const char16_t* shown;
};

class ClockOutOfRange : public MalformedAnswers, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockOutOfRange, ShowsTheNumbersAsTheyCame) {
    Recorder({"set", "clock", GetParam().clock});
    ASSERT_TRUE(LogIn());
    EXPECT_EQ(Normal().GetDlgItemText(kClockField), GetParam().shown);
    // The field is cleared and kGetTime pressed, to show that a second read rebuilds the same text
    // and raises no message box.
    Normal().SetDlgItemText(kClockField, u"");
    EXPECT_EQ(Press(Normal(), kGetTime), std::vector<std::u16string>{});
    EXPECT_EQ(Normal().GetDlgItemText(kClockField), GetParam().shown);
}

// Each number lands in its slot unchanged. A year of 99999 takes five places, -1 in a %02d slot
// prints as -1 (giving 2024--1--5), and INT_MIN and INT_MAX print whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClockOutOfRange,
    ::testing::Values(
        ClockCase{.name = "monthZero", .clock = "2024 0 1 0 0 0", .shown = u"2024-00-01 00:00:00"},
        ClockCase{.name = "monthThirteen", .clock = "2024 13 1 0 0 0", .shown = u"2024-13-01 00:00:00"},
        ClockCase{.name = "negative", .clock = "2024 -1 -5 -1 -1 -1", .shown = u"2024--1--5 -1:-1:-1"},
        ClockCase{.name = "yearFiveDigits",
                  .clock = "99999 12 31 23 59 61",
                  .shown = u"99999-12-31 23:59:61"},
        ClockCase{.name = "extremes",
                  .clock = "-2147483648 2147483647 0 0 0 0",
                  .shown = u"-2147483648-2147483647-00 00:00:00"}),
    ::testing::PrintToStringParamName());

// ---- Firmware version, read when the advanced window opens ------------------

struct FirmwareCase {
    const char* name;
    std::string version;
    std::u16string label;
};

// Under UTF-8 as the recorder's code page, where a lone byte above 0x7F starts no character.
class Firmware : public MalformedAnswers, public ::testing::WithParamInterface<FirmwareCase> {
protected:
    // The code page variable is set before the fixture's SetUp, so the recorder text conversion
    // sees UTF-8 from the start. It is cleared only after TearDown.
    void SetUp() override {
        setenv(RecorderText::kCodePageVariable, "UTF-8", 1);
        MalformedAnswers::SetUp();
    }
    void TearDown() override {
        MalformedAnswers::TearDown();
        unsetenv(RecorderText::kCodePageVariable);
    }
};

// Opening the advanced window through kSetting reads the version. The press must raise no message
// box.
TEST_P(Firmware, LabelShowsAtMostTheFiftyBytesOfTheBuffer) {
    Recorder({"set", "firmware_version", GetParam().version});
    ASSERT_TRUE(LogIn());
    EXPECT_EQ(Press(Normal(), kSetting), std::vector<std::u16string>{});
    EXPECT_EQ(More().GetDlgItemText(kFirmwareLabel), GetParam().label);
}

// A 50-byte version without a terminator shows all 50 characters. A 53-byte one shows only its
// first 50, the last of them H. The lone 0x81 becomes one U+FFFD and the 1 after it survives.
INSTANTIATE_TEST_SUITE_P(
    Cases, Firmware,
    ::testing::Values(FirmwareCase{.name = "fiftyBytesNoNul",
                                   .version = std::string(50, 'F'),
                                   .label = std::u16string(50, u'F')},
                      FirmwareCase{.name = "longerThanTheBuffer",
                                   .version = std::string(49, 'G') + "HIJK",
                                   .label = std::u16string(49, u'G') + u"H"},
                      // A byte that starts no character costs only itself, never the text.
                      FirmwareCase{.name = "byteNotInTheCodePage",
                                   .version = "V\x81"
                                              "1",
                                   .label = u"V\uFFFD"
                                            "1"}),
    ::testing::PrintToStringParamName());

// ---- Time zone and list indices far out of range -----------------------------

TEST_F(MalformedAnswers, TimezoneOfAllBitsReportsAndKeepsSliderAndLabel) {
    // All 32 bits set. The press reports kMsgTimezoneReadFailed, while the slider stays at 0 and
    // the label stays empty.
    Recorder({"set", "timezone", "4294967295"});
    ASSERT_TRUE(LogIn());
    EXPECT_EQ(Press(Normal(), kSetting), Texts(kFirstMessageText, {kMsgTimezoneReadFailed}));
    EXPECT_EQ(More().SliderGetPos(kSlider), 0);
    EXPECT_EQ(More().GetDlgItemText(kTimezoneLabel), u"");
}

struct IndexCase {
    const char* name;
    const char* field;
    const char* value;
    // Control id of the combo box under test.
    int box;
    // The current index expected afterwards: 0 for the resolution box, -1 (no item chosen) for the
    // loop-record box.
    int selection;
};

class IndexPastItsList : public MalformedAnswers, public ::testing::WithParamInterface<IndexCase> {};

// An index past its list changes neither the selection nor the enabled state, and raises no
// message box.
TEST_P(IndexPastItsList, LeavesTheBoxAsItWasWithoutAReport) {
    const IndexCase& c = GetParam();
    Recorder({"set", c.field, c.value});
    ASSERT_TRUE(LogIn());
    EXPECT_EQ(Press(Normal(), kSetting), std::vector<std::u16string>{});
    EXPECT_EQ(More().ComboGetCurSel(c.box), c.selection);
    EXPECT_TRUE(More().IsDlgItemEnabled(c.box));
}

// Each field gets the all-bits value 4294967295 and a merely large 100000.
INSTANTIATE_TEST_SUITE_P(Cases, IndexPastItsList,
                         ::testing::Values(IndexCase{.name = "firstGroupAllBits",
                                                     .field = "resolution",
                                                     .value = "4294967295",
                                                     .box = kResolutionBox,
                                                     .selection = 0},
                                           IndexCase{.name = "firstGroupFarPast",
                                                     .field = "resolution",
                                                     .value = "100000",
                                                     .box = kResolutionBox,
                                                     .selection = 0},
                                           IndexCase{.name = "secondGroupAllBits",
                                                     .field = "loop_record",
                                                     .value = "4294967295",
                                                     .box = kLoopRecordBox,
                                                     .selection = -1},
                                           IndexCase{.name = "secondGroupFarPast",
                                                     .field = "loop_record",
                                                     .value = "100000",
                                                     .box = kLoopRecordBox,
                                                     .selection = -1}),
                         ::testing::PrintToStringParamName());

}  // namespace
