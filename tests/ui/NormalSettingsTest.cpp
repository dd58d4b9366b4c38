/*
 * Drives the basic settings window end to end against a scripted recorder. Each test logs in
 * through the login window fixture and may inject recorder failures or change recorder state with
 * Recorder commands. It then clicks a command and checks the prompts seen, the window's fields and
 * what the recorder holds afterwards. Expected prompts are given as language-file text indices and
 * turned into strings by reading the current language file, so tests that edit or drop that file
 * see the same texts the window does. Tests that check prompts create a PromptDriver just before
 * the action whose prompts it records, and many snapshot all six fields before a click to compare
 * after it.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "lang/AnsiCodePage.h"
#include "lang/CLangIni.h"
#include "tests/support/CaseName.h"
#include "tests/ui/LoginWindowFixture.h"
#include "tests/ui/UiTestEnv.h"
#include "ui/CMoreSettingDlg.h"
#include "ui/CNormalSettingsDlg.h"
#include "ui/CVelmoraDlg.h"

namespace {

using testsupport::PrintTo;

using namespace ids::normal;
using ids::kCautionTitleText;
using ids::login::kConnect;
using ids::login::kLangCombo;
using ids::login::kLogin;
using ids::login::kPasswordEdit;
using ids::login::kStatusLine;

// Index of the login window's status text for a lost recorder, taken from the login message block;
// EnterUDisk compares the status line with it.
constexpr int kRecorderLostText = ids::login::kFirstMessageText + ids::login::kMsgLost;

// In an expected list of reports: the invalid-argument error box, an empty message.
constexpr int kErrorBox = -1;
// Both sentinels are negative so they never collide with a real text index such as 100 to 113;
// ExpectReports maps -1 to "<error>" and -2 to an empty string.
constexpr int kEmptyText = -2;

// Password each test logs in with unless it first sets another one on the recorder; six
// characters, the length the password edits keep.
const char* const kFactoryPassword = "000000";
// This order is the order of Fields(), so index 0 is the clock and indices 3 to 5 are the three
// password edits; FieldsAreClearedWhenTheRecorderReadsFail sizes its all-empty expectation from
// it.
const std::vector<int> kAllFields = {kClockField,  kDeviceNumber, kOfficerNumber,
                                     kOldPassword, kNewPassword,  kConfirmPassword};

// "YYYY-MM-DD hh:mm:ss" (year padded to four) as seconds of local time.
std::time_t ParseClock(const std::u16string& wide) {
    // Goes through QString so the UTF-16 field text becomes a narrow string that sscanf can read.
    const std::string text = QString::fromStdU16String(wide).toStdString();
    std::tm parts{};
    // %d skips leading blanks, so a year padded with a space, as in " 999-01-02 03:04:05", still
    // reads as 999.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                    &parts.tm_hour, &parts.tm_min, &parts.tm_sec) != 6) {
        // Non-fatal: the test goes on with 0, which then fails the range checks that use the
        // result.
        ADD_FAILURE() << "not a clock text: '" << text << "'";
        return 0;
    }
    // std::tm counts years from 1900 and months from 0, so "2021-02-03" becomes tm_year 121 and
    // tm_mon 1.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    // -1 lets mktime work out whether daylight saving applies, since the field shows local wall
    // time.
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

// Fixture that adds login, field snapshots and report checks to the login window fixture; every
// test below uses it.
class NormalSettingsTest : public LoginWindowFixture {
protected:
    // Builds the login window and logs in; the basic window then has the screen.
    CNormalSettingsDlg& LogIn(const char* password = kFactoryPassword) {
        // EXPECT rather than ASSERT, so the basic window reference is returned even when login
        // failed, and later checks report the consequences.
        StartLogin();
        EXPECT_TRUE(LoginCreated());
        EXPECT_TRUE(LogInAgain(password)) << "login with " << password;
        return Normal();
    }

    // Connects and logs in from the login window; true when the basic window took over.
    bool LogInAgain(const char* password) { return ConnectAndLogIn(QString::fromLatin1(password)); }

    // Leaves the basic window and tries a fresh login.
    bool RecorderAccepts(const char* password) {
        // Clicks Return only when the basic window is showing, so the helper works right after a
        // session and also after a failed login has left the login window up.
        if (Normal().IsWindowVisible()) Click(Normal(), kReturn);
        return LogInAgain(password);
    }

    // The clock field and the five edits, in the order of kAllFields.
    std::vector<std::u16string> Fields() {
        std::vector<std::u16string> texts;
        // Reads the live edit texts on each call, so a snapshot taken before a click can be
        // compared with one taken after it.
        for (int id : kAllFields) texts.push_back(Normal().GetDlgItemText(id));
        return texts;
    }

    // Text of the selected language in the working folder's language file.
    static std::u16string Text(int index) {
        // Loads the language file afresh each time, so texts follow any change the test made to
        // the file, such as dropped keys or an end marker.
        const CLangIni lang = CLangIni::Load();
        const TextMap& texts = lang.SelectedText();
        const auto found = texts.find(index);
        // A missing index is a non-fatal failure and yields an empty string, which then also fails
        // the comparison that used it.
        EXPECT_NE(found, texts.end()) << "no text " << index;
        return found == texts.end() ? std::u16string() : AnsiCodePage::ToWide(found->second);
    }

    // The prompts seen were these texts, in order, each with caption text 80 and OK alone.
    static void ExpectReports(const PromptDriver& prompts, const std::vector<int>& textIndices) {
        std::vector<std::u16string> expected;
        for (int index : textIndices) {
            // Expected messages keep the order of the indices, so both the texts and their
            // sequence are checked.
            expected.push_back(index == kErrorBox ? u"<error>" : index == kEmptyText ? u"" : Text(index));
        }
        EXPECT_EQ(prompts.Messages(), expected);
        for (const SeenPrompt& seen : prompts.Seen()) {
            // Error boxes skip the caption and button checks; every other prompt must carry the
            // caution title and no Cancel button.
            if (seen.errorBox) continue;
            EXPECT_EQ(seen.title, Text(kCautionTitleText));
            EXPECT_FALSE(seen.cancelVisible);
        }
    }

    // Puts the end marker in place of the given text in every language.
    void TypePasswords(const char* oldText, const char* newText, const char* confirmText) {
        // Fills the old, new and confirmation edits in that order through TypeInto, so each text
        // passes through the edit's length limit.
        TypeInto(Normal(), kOldPassword, QString::fromLatin1(oldText));
        TypeInto(Normal(), kNewPassword, QString::fromLatin1(newText));
        TypeInto(Normal(), kConfirmPassword, QString::fromLatin1(confirmText));
    }
};

// ---- Clock -------------------------------------------------------------------

struct GetTimeCase {
    const char* name;
    const char* clockAfterLogin;  // recorder's frozen clock when get is pressed
    // When set, get_time fails after login, so the click must leave the login-time clock in the
    // field.
    bool refused;
    const char16_t* field;
    // Text indices of the expected prompts; empty when a successful read shows nothing.
    std::vector<int> reports;
};

class GetTime : public NormalSettingsTest, public ::testing::WithParamInterface<GetTimeCase> {};

TEST_P(GetTime, ShowsTheRecorderClockOrReportsAndKeepsTheField) {
    const GetTimeCase& c = GetParam();
    // Set before login because logging in fills the clock field from the recorder, which the
    // ASSERT below relies on.
    Recorder({"set", "clock", "2021 2 3 4 5 6"});
    CNormalSettingsDlg& normal = LogIn();
    ASSERT_EQ(normal.GetDlgItemText(kClockField), u"2021-02-03 04:05:06");
    // Moving the clock after login makes a successful read distinguishable from the value login
    // already showed.
    Recorder({"set", "clock", c.clockAfterLogin});
    if (c.refused) Recorder({"fail", "get_time", "always"});

    PromptDriver prompts;
    Click(normal, kGetTime);

    EXPECT_EQ(normal.GetDlgItemText(kClockField), c.field);
    ExpectReports(prompts, c.reports);
}

// yearPaddedToFour expects year 999 shown as " 999", padded with a space to four characters;
// refused keeps the 2021 value read at login and reports text 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetTime,
    ::testing::Values(GetTimeCase{"accepted", "2030 12 31 23 59 58", false, u"2030-12-31 23:59:58", {}},
                      GetTimeCase{"yearPaddedToFour", "999 1 2 3 4 5", false, u" 999-01-02 03:04:05", {}},
                      GetTimeCase{"refused", "2030 12 31 23 59 58", true, u"2021-02-03 04:05:06", {100}}),
    ::testing::PrintToStringParamName());

struct SetTimeCase {
    const char* name;
    // Makes set_time fail after login; the field is still expected to match what the single prompt
    // saw.
    bool refused;
    std::vector<int> reports;
};

class SetTime : public NormalSettingsTest, public ::testing::WithParamInterface<SetTimeCase> {};

TEST_P(SetTime, SendsThePcTimeAndShowsItBeforeReporting) {
    const SetTimeCase& c = GetParam();
    // Far from the PC's time, so that a set is visible on the recorder.
    Recorder({"set", "clock", "2001 1 1 0 0 0"});
    CNormalSettingsDlg& normal = LogIn();
    if (c.refused) Recorder({"fail", "set_time", "always"});

    PromptDriver prompts;
    std::vector<std::u16string> fieldAtPrompt;
    // Records the clock field at the moment each prompt appears, which shows the field was updated
    // before the report, not after it closed.
    prompts.OnEachPrompt(
        [&](const SeenPrompt&) { fieldAtPrompt.push_back(normal.GetDlgItemText(kClockField)); });
    // This reading and the one after the click bound the PC time that can have been sent: the
    // shown value must fall between them.
    const std::time_t before = std::time(nullptr);
    Click(normal, kSetTime);
    const std::time_t after = std::time(nullptr);

    ExpectReports(prompts, c.reports);
    // Exactly one prompt is expected in both cases; the ASSERT also guards the indexing below.
    ASSERT_EQ(fieldAtPrompt.size(), 1u);
    EXPECT_EQ(normal.GetDlgItemText(kClockField), fieldAtPrompt[0]);
    if (c.refused) {
        EXPECT_EQ(fieldAtPrompt[0], u"2001-01-01 00:00:00");
        // When the set is refused, the recorder's frozen clock keeps its 2001 value.
        EXPECT_EQ(RecorderField("clock_now"), "2001-01-01 00:00:00");
        return;
    }
    const std::time_t sent = ParseClock(fieldAtPrompt[0]);
    EXPECT_GE(sent, before);
    EXPECT_LE(sent, after);
    const std::time_t recorderNow =
        ParseClock(QString::fromStdString(RecorderField("clock_now")).toStdU16String());
    // Allows two seconds between the sent time and the recorder's clock, taking the difference as
    // an absolute long long.
    EXPECT_LE(std::llabs(static_cast<long long>(recorderNow - sent)), 2);
}

// A successful set reports 101, a refused one 102.
INSTANTIATE_TEST_SUITE_P(Cases, SetTime,
                         ::testing::Values(SetTimeCase{"accepted", false, {101}},
                                           SetTimeCase{"refused", true, {102}}),
                         ::testing::PrintToStringParamName());

// ---- Password ------------------------------------------------------------------

const char* const kLoginPassword = "Abc123";

struct PasswordCase {
    const char* name;
    const char* oldText;
    const char* newText;
    const char* confirmText;
    // Makes alert_passwd fail, so every local check passes but the recorder refuses the change.
    bool refusedByRecorder;
    int report;
    // Password the recorder must accept after the click: the new one on success, otherwise the
    // login password.
    const char* recorderPasswordAfter;
};

class ChangePassword : public NormalSettingsTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(ChangePassword, FirstBrokenRuleWinsElseTheRecorderTakesTheConfirmation) {
    const PasswordCase& c = GetParam();
    // A login password other than the factory one lets the cases tell the old, new and login
    // passwords apart.
    Recorder({"set", "password", kLoginPassword});
    CNormalSettingsDlg& normal = LogIn(kLoginPassword);
    if (c.refusedByRecorder) Recorder({"fail", "alert_passwd", "always"});
    TypePasswords(c.oldText, c.newText, c.confirmText);
    const std::vector<std::u16string> fields = Fields();

    PromptDriver prompts;
    Click(normal, kModify);

    ExpectReports(prompts, {c.report});
    // The edits keep their texts after a local rejection, a refusal and a success alike.
    EXPECT_EQ(Fields(), fields);
    // Removes the injected alert_passwd failure before the login checks below.
    Recorder({"fail", "alert_passwd", "clear"});
    // A new password that the recorder could take must not have reached it.
    if (std::string(c.recorderPasswordAfter) != c.newText && std::strlen(c.newText) == 6) {
        EXPECT_FALSE(RecorderAccepts(c.newText));
    }
    // A successful login with the expected password, after any refused attempt above, shows which
    // password the recorder holds.
    EXPECT_TRUE(RecorderAccepts(c.recorderPasswordAfter));
}

// Each case expects the report of the first rule broken: 103 for length, 104 for a wrong old
// password, 105 when new equals old, 106 for a mismatched confirmation, then 107 or 108 for the
// recorder's acceptance or refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangePassword,
    ::testing::Values(
        // Rule 1: any field under six characters, whatever the others hold.
        PasswordCase{"oldTooShort", "Abc12", "xyz789", "xyz789", false, 103, kLoginPassword},
        PasswordCase{"newTooShort", "Abc123", "xyz78", "xyz78", false, 103, kLoginPassword},
        PasswordCase{"confirmationTooShort", "Abc123", "xyz789", "xyz78", false, 103, kLoginPassword},
        PasswordCase{"allEmpty", "", "", "", false, 103, kLoginPassword},
        PasswordCase{"shortBeatsWrongOld", "zzzzz", "zzzzz", "yyyyyy", false, 103, kLoginPassword},
        // Rule 2: the old password is the login password, exactly.
        PasswordCase{"wrongOldBeatsNewEqualsOld", "qqqqqq", "qqqqqq", "qqqqqq", false, 104, kLoginPassword},
        PasswordCase{"wrongOldBeatsConfirmation", "qqqqqq", "xyz789", "rrrrrr", false, 104, kLoginPassword},
        PasswordCase{"oldComparedWithCase", "abc123", "xyz789", "xyz789", false, 104, kLoginPassword},
        // Rule 3: before the confirmation is looked at.
        PasswordCase{"newEqualsOldBeatsConfirmation", "Abc123", "Abc123", "xyz789", false, 105,
                     kLoginPassword},
        // Rule 4.
        PasswordCase{"confirmationDiffers", "Abc123", "xyz789", "xyz780", false, 106, kLoginPassword},
        PasswordCase{"confirmationComparedWithCase", "Abc123", "xyz789", "XYZ789", false, 106,
                     kLoginPassword},
        // The recorder's answer.
        PasswordCase{"changed", "Abc123", "xyz789", "xyz789", false, 107, "xyz789"},
        PasswordCase{"newDiffersOnlyInCase", "Abc123", "ABC123", "ABC123", false, 107, "ABC123"},
        PasswordCase{"refused", "Abc123", "xyz789", "xyz789", true, 108, kLoginPassword}),
    ::testing::PrintToStringParamName());

TEST_F(NormalSettingsTest, SecondChangeInTheSessionTakesTheCurrentPasswordAsOld) {
    struct Step {
        const char* oldText;
        const char* newText;
        int report;
    };
    // Each step types the new text into both the new and confirmation edits, so only the
    // old-password rule decides between 107 and 104.
    const std::vector<Step> steps = {
        {kFactoryPassword, "first1", 107},
        {kFactoryPassword, "other1", 104},  // the login password is no longer the recorder's
        {"first1", "second", 107},
    };
    CNormalSettingsDlg& normal = LogIn();
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.oldText) + " -> " + step.newText);
        TypePasswords(step.oldText, step.newText, step.newText);
        PromptDriver prompts;
        Click(normal, kModify);
        ExpectReports(prompts, {step.report});
    }
    // The third step replaced first1, so only "second" still opens the recorder.
    EXPECT_FALSE(RecorderAccepts("first1"));
    EXPECT_TRUE(RecorderAccepts("second"));
}

// ---- ID numbers ----------------------------------------------------------------

struct IdCase {
    const char* name;
    const char* deviceNo;
    const char* officerNo;
    bool refusedByRecorder;
    int report;
    // The recorder's id text after the click, with the device and officer numbers joined by a
    // hyphen.
    const char* recorderIdAfter;
};

class SetId : public NormalSettingsTest, public ::testing::WithParamInterface<IdCase> {};

TEST_P(SetId, ChecksLengthsThenStoresJoinedByAHyphen) {
    const IdCase& c = GetParam();
    CNormalSettingsDlg& normal = LogIn();
    // Login fills both edits from the recorder's id text VR001-000001, one part in each.
    ASSERT_EQ(normal.GetDlgItemText(kDeviceNumber), u"VR001");
    ASSERT_EQ(normal.GetDlgItemText(kOfficerNumber), u"000001");
    if (c.refusedByRecorder) Recorder({"fail", "set_id", "always"});
    TypeInto(normal, kDeviceNumber, QString::fromLatin1(c.deviceNo));
    TypeInto(normal, kOfficerNumber, QString::fromLatin1(c.officerNo));
    const std::vector<std::u16string> fields = Fields();

    PromptDriver prompts;
    Click(normal, kSetId);

    ExpectReports(prompts, {c.report});
    // The fields stay as typed whether the id was stored, refused, or rejected locally.
    EXPECT_EQ(Fields(), fields);
    EXPECT_EQ(RecorderField("id_text"), c.recorderIdAfter);
}

// Device numbers need five characters and officer numbers six; any characters pass, so
// notOnlyDigits stores "ab c1-X-y_z9" with the officer number's own hyphen kept. 109 is the length
// report, 110 success and 111 the recorder's refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetId,
    ::testing::Values(IdCase{"deviceTooShort", "1234", "123456", false, 109, "VR001-000001"},
                      IdCase{"deviceTooShortOfficerEmpty", "1234", "", false, 109, "VR001-000001"},
                      IdCase{"officerTooShort", "12345", "12345", false, 109, "VR001-000001"},
                      IdCase{"bothEmpty", "", "", false, 109, "VR001-000001"},
                      IdCase{"stored", "12345", "654321", false, 110, "12345-654321"},
                      IdCase{"notOnlyDigits", "ab c1", "X-y_z9", false, 110, "ab c1-X-y_z9"},
                      IdCase{"refused", "12345", "654321", true, 111, "VR001-000001"}),
    ::testing::PrintToStringParamName());

// ---- Characters the recorder's code page lacks -----------------------------------

struct UnholdableCase {
    const char* name;
    int command;
    // Pairs of edit id and text, set directly rather than typed.
    std::vector<std::pair<int, std::u16string>> pasted;
    int report;
    const char* call;  // the recorder call that must not be made
};

class UnholdableText : public NormalSettingsTest, public ::testing::WithParamInterface<UnholdableCase> {};

// Refused by the command's own check, never sent with a stand-in character.
TEST_P(UnholdableText, IsRefusedByTheChecksAndNeverSent) {
    const UnholdableCase& c = GetParam();
    Recorder({"set", "password", kLoginPassword});
    CNormalSettingsDlg& normal = LogIn(kLoginPassword);
    // Sets the texts directly, as a paste would, instead of typing them.
    for (const auto& [id, text] : c.pasted) normal.SetDlgItemText(id, text);
    const std::vector<std::u16string> fields = Fields();

    PromptDriver prompts;
    Click(normal, c.command);

    ExpectReports(prompts, {c.report});
    EXPECT_EQ(Fields(), fields);
    // The recorder journal must not name the call at all, so nothing was sent.
    EXPECT_EQ(Recorder({"journal"}).find(c.call), std::string::npos);
    // Neither the id nor the password changed on the recorder.
    EXPECT_EQ(RecorderField("id_text"), "VR001-000001");
    EXPECT_TRUE(RecorderAccepts(kLoginPassword));
}

// Each pasted text meets the length rule counted in UTF-16 units (the emoji takes two), yet the
// expected report is the length report, 103 or 109.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnholdableText,
    ::testing::Values(UnholdableCase{"newPasswordWithAGreekLetter",
                                     kModify,
                                     {{kOldPassword, u"Abc123"},
                                      {kNewPassword, u"xyz78\u03a9"},
                                      {kConfirmPassword, u"xyz78\u03a9"}},
                                     103,
                                     "alert_passwd"},
                      UnholdableCase{"oldPasswordWithAHanCharacter",
                                     kModify,
                                     {{kOldPassword, u"Abc12\u4e2d"},
                                      {kNewPassword, u"xyz789"},
                                      {kConfirmPassword, u"xyz789"}},
                                     103,
                                     "alert_passwd"},
                      UnholdableCase{"deviceNumberWithAGreekLetter",
                                     kSetId,
                                     {{kDeviceNumber, u"VR00\u03a9"}, {kOfficerNumber, u"000002"}},
                                     109,
                                     "set_id"},
                      UnholdableCase{"officerNumberWithAnEmoji",
                                     kSetId,
                                     {{kDeviceNumber, u"VR002"}, {kOfficerNumber, u"0000\U0001F600"}},
                                     109,
                                     "set_id"}),
    ::testing::PrintToStringParamName());

// ---- Enter U disk ---------------------------------------------------------------

struct UDiskCase {
    const char* name;
    bool refused;
    int report;
    // Whether the next device change hands the screen back to the login window.
    bool loginWindowTakesOver;
};

class EnterUDisk : public NormalSettingsTest, public ::testing::WithParamInterface<UDiskCase> {};

TEST_P(EnterUDisk, ReportsAndLeavesTheRestToTheDeviceWatch) {
    const UDiskCase& c = GetParam();
    CNormalSettingsDlg& normal = LogIn();
    if (c.refused) Recorder({"fail", "enter_udisk", "always"});
    // Distinct texts in the password edits show that the command leaves them alone.
    TypePasswords("aaaaaa", "bbbbbb", "cccccc");
    const std::vector<std::u16string> fields = Fields();

    PromptDriver prompts;
    Click(normal, kEnterUDisk);

    ExpectReports(prompts, {c.report});
    // The switch itself does not hide the basic window; that happens only through the device
    // change handled below.
    EXPECT_TRUE(normal.IsWindowVisible());
    EXPECT_EQ(Fields(), fields);

    // Simulates the device watch: the login window's device-change handler decides whether the
    // recorder is gone.
    Login().SendMessage(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    EXPECT_EQ(normal.IsWindowVisible(), !c.loginWindowTakesOver);
    EXPECT_EQ(Login().IsWindowVisible(), c.loginWindowTakesOver);
    if (c.loginWindowTakesOver) {
        EXPECT_EQ(Login().GetDlgItemText(kStatusLine), Text(kRecorderLostText));
    }
    // Still one prompt: the device change adds none of its own.
    EXPECT_EQ(prompts.Seen().size(), 1u);
}

// An accepted switch reports 112 and the recorder then counts as gone; a refused one reports 113
// and the session stays.
INSTANTIATE_TEST_SUITE_P(Cases, EnterUDisk,
                         ::testing::Values(UDiskCase{"accepted", false, 112, true},
                                           UDiskCase{"refused", true, 113, false}),
                         ::testing::PrintToStringParamName());

// ---- Setting ------------------------------------------------------------------------

struct SettingCase {
    const char* name;
    int endMarkAt;  // 0: the language runs to its last text
    // Recorder call made to fail after login, or an empty string for none.
    const char* failingRead;
    bool advancedShown;
};

class OpenSetting : public NormalSettingsTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(OpenSetting, HandsOverUnlessTheAdvancedReadStopsWithAnError) {
    const SettingCase& c = GetParam();
    // Applied before login so the texts the window loads already end there.
    if (c.endMarkAt) EndTextsAt(c.endMarkAt);
    CNormalSettingsDlg& normal = LogIn();
    // *c.failingRead tests for an empty name without building a string.
    if (*c.failingRead) Recorder({"fail", c.failingRead, "always"});

    PromptDriver prompts;
    Click(normal, kSetting);

    // Dereferenced in both cases, so the advanced window object must exist after the click even
    // when it is not shown.
    CMoreSettingDlg& more = *normal.MoreSettingDlg();
    EXPECT_EQ(more.IsWindowVisible(), c.advancedShown);
    EXPECT_EQ(normal.IsWindowVisible(), !c.advancedShown);
    // A hand-over shows no box; a stopped read shows exactly one error box.
    EXPECT_EQ(prompts.ErrorBoxes(), c.advancedShown ? 0 : 1);
    if (c.advancedShown) {
        // The advanced window's title is text 5 of the selected language.
        EXPECT_EQ(more.GetWindowText(), Text(5));
    }
}

// An "end" at 256 leaves the advanced window without any message of its own.
INSTANTIATE_TEST_SUITE_P(Cases, OpenSetting,
                         ::testing::Values(SettingCase{"shown", 0, "", true},
                                           SettingCase{"readStopsWithError", 256, "get_firmware_version",
                                                       false}),
                         ::testing::PrintToStringParamName());

// ---- Leaving and coming back ----------------------------------------------------------

struct LeaveCase {
    const char* name;
    // Action that leaves the basic window, applied to it as a CDialogEx.
    std::function<void(CDialogEx&)> leave;
};

class Leave : public NormalSettingsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(Leave, KeepsEveryFieldAndTheNextLoginClearsThem) {
    CNormalSettingsDlg& normal = LogIn();
    TypePasswords("aaaaaa", "bbbbbb", "cccccc");
    TypeInto(normal, kDeviceNumber, QStringLiteral("11111"));
    TypeInto(normal, kOfficerNumber, QStringLiteral("222222"));
    const std::vector<std::u16string> fields = Fields();

    PromptDriver prompts;
    GetParam().leave(normal);

    EXPECT_FALSE(normal.IsWindowVisible());
    // Hidden, not destroyed: the window object survives for the next login.
    EXPECT_TRUE(normal.IsWindow());
    EXPECT_TRUE(Login().IsWindowVisible());
    EXPECT_EQ(Fields(), fields);
    EXPECT_TRUE(prompts.Seen().empty());

    // A refused clock read shows that the clock field, too, was cleared.
    Recorder({"set", "id_text", "ABCDE-FGHIJK"});
    // The changed id text shows that the id edits are read again at login, while the password
    // edits come back empty.
    Recorder({"fail", "get_time", "always"});
    ASSERT_TRUE(LogInAgain(kFactoryPassword));
    // Follows kAllFields: clock, device, officer, then the three password edits.
    EXPECT_EQ(Fields(), (std::vector<std::u16string>{u"", u"ABCDE", u"FGHIJK", u"", u"", u""}));
}

// The Return button and the close box must behave alike.
INSTANTIATE_TEST_SUITE_P(Cases, Leave,
                         ::testing::Values(LeaveCase{"returnButton", [](CDialogEx& w) { Click(w, kReturn); }},
                                           LeaveCase{"closeBox", [](CDialogEx& w) { CloseBox(w); }}),
                         ::testing::PrintToStringParamName());

// Read failures at login are silent: no prompt, and all six fields empty instead of keeping the
// previous session's texts.
TEST_F(NormalSettingsTest, FieldsAreClearedWhenTheRecorderReadsFail) {
    CNormalSettingsDlg& normal = LogIn();
    TypePasswords("aaaaaa", "bbbbbb", "cccccc");
    Click(normal, kReturn);
    Recorder({"fail", "get_time", "always"});
    Recorder({"fail", "get_id", "always"});

    PromptDriver prompts;
    ASSERT_TRUE(LogInAgain(kFactoryPassword));

    EXPECT_EQ(Fields(), std::vector<std::u16string>(kAllFields.size()));
    EXPECT_TRUE(prompts.Seen().empty());
}

// ---- Layout and texts ------------------------------------------------------------

TEST_F(NormalSettingsTest, ExitButtonIsNeverVisibleInEitherLanguage) {
    CNormalSettingsDlg& normal = LogIn();
    // The hidden button still receives its language text.
    EXPECT_FALSE(normal.IsDlgItemVisible(kExit));
    EXPECT_EQ(normal.GetDlgItemText(kExit), U("Exit"));

    Click(normal, kReturn);
    // Selects combo item 1, then logs in again, so the basic window's texts must be reloaded in
    // that language.
    ChooseComboItem(Login(), kLangCombo, 1);
    ASSERT_TRUE(LogInAgain(kFactoryPassword));
    EXPECT_EQ(normal.GetDlgItemText(kExit), U("Beenden"));
    EXPECT_EQ(normal.GetWindowText(), U("Grundeinstellungen"));
    EXPECT_FALSE(normal.IsDlgItemVisible(kExit));
    // Saves an image of the window under the given name.
    SaveScreenshot(normal, "normal-settings-logged-in");
}

TEST_F(NormalSettingsTest, EditsTakeAtMostFiveAndSixCharacters) {
    struct Limit {
        int id;
        const char16_t* kept;
    };
    // Typing eight characters into each edit shows its limit: five are kept for the device number,
    // six for the others.
    const std::vector<Limit> limits = {
        {kDeviceNumber, u"abcde"}, {kOfficerNumber, u"abcdef"},   {kOldPassword, u"abcdef"},
        {kNewPassword, u"abcdef"}, {kConfirmPassword, u"abcdef"},
    };
    CNormalSettingsDlg& normal = LogIn();
    for (const Limit& limit : limits) {
        TypeInto(normal, limit.id, QStringLiteral("abcdefgh"));
        // Streaming the id names the failing edit.
        EXPECT_EQ(normal.GetDlgItemText(limit.id), limit.kept) << limit.id;
    }
}

// ---- Message list without text 104 ------------------------------------------------

struct ShiftCase {
    const char* name;
    // Recorder call made to fail, or empty for none.
    const char* failing;
    int button;
    std::vector<int> reports;
};

// A table without 104 handed to the window in place of its own: the list is
// positional, so the texts from 105 on answer one entry early and entry 13 is missing.
class TableWithout104 : public NormalSettingsTest, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(TableWithout104, LaterMessagesMoveOneEntryDown) {
    const ShiftCase& c = GetParam();
    CNormalSettingsDlg& normal = LogIn();
    // Copies the selected language's map, so erasing 104 changes only what is handed to the
    // window.
    TextMap texts = CLangIni::Load().SelectedText();
    texts.erase(104);
    normal.SetTexts(texts);
    // Called after SetTexts so the window takes its texts from the new table.
    normal.RefreshTexts();
    if (*c.failing) Recorder({"fail", c.failing, "always"});
    // A wrong old password, so a Modify click stops at the old-password rule.
    TypePasswords("qqqqqq", "xyz789", "xyz789");

    PromptDriver prompts;
    Click(normal, c.button);

    ExpectReports(prompts, c.reports);
    EXPECT_TRUE(normal.IsWindowVisible());
}

// Text 100 comes before the gap and stays. From 105 on, each message answers one entry early: the
// wrong-old rule shows 105, a successful switch shows 113, and a failed switch, whose entry is
// gone, shows the error box.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableWithout104,
    ::testing::Values(ShiftCase{"clockMessageStays", "get_time", kGetTime, {100}},
                      ShiftCase{"wrongOldReportsText105", "", kModify, {105}},
                      ShiftCase{"switchReportsTheFailureText113", "", kEnterUDisk, {113}},
                      ShiftCase{"failedSwitchEndsWithTheErrorBox", "enter_udisk", kEnterUDisk, {kErrorBox}}),
    ::testing::PrintToStringParamName());

// A file without the line 104 cannot leave that hole: an absent key loads as an
// empty text, which keeps its place in the list.
class FileWithout104 : public NormalSettingsTest, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(FileWithout104, AbsentKeyIsAnEmptyMessageInItsPlace) {
    const ShiftCase& c = GetParam();
    // Drops the key from the file before login, so the window loads the file without it.
    DropTexts({104});
    CNormalSettingsDlg& normal = LogIn();
    if (*c.failing) Recorder({"fail", c.failing, "always"});
    TypePasswords("qqqqqq", "xyz789", "xyz789");

    PromptDriver prompts;
    Click(normal, c.button);

    ExpectReports(prompts, c.reports);
}

// Nothing shifts here: the wrong-old rule shows an empty message, and the switch reports keep 112
// and 113.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileWithout104,
    ::testing::Values(ShiftCase{"wrongOldReportsEmptyText", "", kModify, {kEmptyText}},
                      ShiftCase{"switchReportsText112", "", kEnterUDisk, {112}},
                      ShiftCase{"failedSwitchReportsText113", "enter_udisk", kEnterUDisk, {113}}),
    ::testing::PrintToStringParamName());

// ---- A language file gone during the run ----------------------------------------------

struct CommandCase {
    const char* name;
    int button;
};

class WithoutLanguageFile : public NormalSettingsTest, public ::testing::WithParamInterface<CommandCase> {};

// Each command builds a prompt, and building one reads the file: the missing-file
// path runs (in tests it throws, which the dialog layer shows as the error box).
TEST_P(WithoutLanguageFile, EveryCommandReachesTheMissingFilePath) {
    CNormalSettingsDlg& normal = LogIn();
    // Removed after login, so the window is up with its texts loaded before the file disappears.
    std::filesystem::remove(LangFile());

    PromptDriver prompts;
    Click(normal, GetParam().button);

    // Exactly one error box, for Return as well as GetTime, and the basic window stays up.
    EXPECT_EQ(prompts.Messages(), std::vector<std::u16string>{u"<error>"});
    EXPECT_TRUE(normal.IsWindowVisible());
}

// Designated initializers need C++20.
INSTANTIATE_TEST_SUITE_P(Commands, WithoutLanguageFile,
                         ::testing::Values(CommandCase{.name = "GetTime", .button = kGetTime},
                                           CommandCase{.name = "Return", .button = kReturn}),
                         ::testing::PrintToStringParamName());

}  // namespace
