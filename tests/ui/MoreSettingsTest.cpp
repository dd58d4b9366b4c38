/*
 * Parameterized GoogleTest cases for the "more settings" window of a login, basic and
 * more-settings window chain, run against a scripted recorder. Each test logs in through the
 * fixture, opens the window from the basic window's "Setting" button, and drives combo boxes, the
 * time-zone slider and buttons while a PromptDriver answers and records message boxes.
 * Expectations come from three places: the prompts shown, the recorder's call journal read through
 * Calls and OnlyCall, and its stored values read through Memory. A journal mark taken with
 * JournalEnd before an action limits later checks to the calls that action made.
 */
#include <QSlider>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "device/ParamRanges.h"
#include "lang/AnsiCodePage.h"
#include "lang/CLangIni.h"
#include "session/RecorderText.h"
#include "tests/support/CaseName.h"
#include "tests/ui/LoginWindowFixture.h"
#include "tests/ui/UiTestEnv.h"
#include "ui/CMoreSettingDlg.h"
#include "ui/CNormalSettingsDlg.h"
#include "ui/CVelmoraDlg.h"

namespace {

using testsupport::PrintTo;

using namespace ids::more;
using ids::login::kConnect;
using ids::login::kLogin;
using ids::login::kPasswordEdit;
using ids::normal::kSetting;

constexpr const char* kPassword = "000000";

// A list parameter as the operator and the recorder see it.
struct Param {
    // Index into param::kRanges; the row supplies the recorder field name, the item count, the
    // default value and the first text index.
    param::Row row;
    // Control id of the combo box that shows this parameter.
    int box;
    // Getter and setter names exactly as they appear in the recorder's journal and as used with
    // the "fail" command.
    const char* get;
    const char* set;
    // Message numbers, offset from kFirstMessageText by Messages, that are expected when the
    // getter or the setter fails.
    int readMessage;
    int writeMessage;

    // Name of the recorder field that Memory and the "set" command use for this parameter.
    const char* Field() const { return param::kRanges[row].name; }
    int Count() const { return param::kRanges[row].count; }
};

// The ten list parameters; EveryCallFailingGivesEachReadAndWriteMessageInOrder expects their read
// and write failures in the order kAllParams lists them.
const Param kResolution{param::Resolution, kResolutionBox,           "get_Resolution",
                        "set_Resolution",  kMsgResolutionReadFailed, kMsgResolutionWriteFailed};
const Param kSplitTime{param::VideoSplitTime, kVideoSplitTimeBox,           "get_VideoSplitTime",
                       "set_VideoSplitTime",  kMsgVideoSplitTimeReadFailed, kMsgVideoSplitTimeWriteFailed};
const Param kGps{param::Gps, kGpsBox, "get_Gps", "set_Gps", kMsgGpsReadFailed, kMsgGpsWriteFailed};
const Param kVolume{param::SoundVolume, kSoundVolumeBox,           "get_SoundVolume",
                    "set_SoundVolume",  kMsgSoundVolumeReadFailed, kMsgSoundVolumeWriteFailed};
const Param kQuality{param::VideoQuality, kVideoQualityBox,           "get_Video_quality",
                     "set_Video_quality", kMsgVideoQualityReadFailed, kMsgVideoQualityWriteFailed};
const Param kInfrared{param::Infrared, kInfraredBox,           "get_Infrared",
                      "set_Infrared",  kMsgInfraredReadFailed, kMsgInfraredWriteFailed};
const Param kWarning{param::RecordingWarning,        kRecordingWarningBox,
                     "get_Recording_warning",        "set_Recording_warning",
                     kMsgRecordingWarningReadFailed, kMsgRecordingWarningWriteFailed};
const Param kLoop{param::LoopRecord, kLoopRecordBox,           "get_loop_record",
                  "set_loop_record", kMsgLoopRecordReadFailed, kMsgLoopRecordWriteFailed};
const Param kCodec{param::VideoCodecFormat,  kVideoCodecFormatBox,           "get_video_codec_format",
                   "set_video_codec_format", kMsgVideoCodecFormatReadFailed, kMsgVideoCodecFormatWriteFailed};
const Param kPreRecord{param::PreRecording, kPreRecordingBox,           "get_pre_record",
                       "set_pre_record",    kMsgPreRecordingReadFailed, kMsgPreRecordingWriteFailed};

// Listings name a parameter by its getter.
void PrintTo(const Param& p, std::ostream* out) { *out << p.get; }

// Order matters: the failure tests expect messages in this sequence, and the end-to-end test pairs
// chosen[i] with kAllParams[i].
const std::vector<Param> kAllParams = {kResolution, kSplitTime, kGps,  kVolume, kQuality,
                                       kInfrared,   kWarning,   kLoop, kCodec,  kPreRecord};

// The window's texts, from the working folder's language file.
std::u16string Text(int index) {
    // Reloads the language file on every call, so a test that rewrote the file with WriteLangFile
    // sees its own texts. An index absent from the selected language gives a fixed marker instead
    // of an empty string, so a missing text cannot pass for a text that is present but empty.
    const CLangIni lang = CLangIni::Load();
    const auto text = lang.SelectedText().find(index);
    return text == lang.SelectedText().end() ? u"<missing text>" : AnsiCodePage::ToWide(text->second);
}

// Turns message numbers into their displayed texts by adding kFirstMessageText, keeping the order
// of numbers so whole prompt sequences can be compared.
std::vector<std::u16string> Messages(const std::vector<int>& numbers) {
    std::vector<std::u16string> texts;
    for (int n : numbers) texts.push_back(Text(kFirstMessageText + n));
    return texts;
}

// An empty list of prompts, meaning no message box appeared.
const std::vector<std::u16string> kNoPrompts;
// The entry the prompt list is expected to hold when an error box appears in place of a message
// text.
const std::u16string kErrorBox = u"<error>";

// Shared fixture: wraps the login fixture with helpers that return the prompts an action raised,
// and with readers for the recorder's status and journal.
class MoreSettingsTest : public LoginWindowFixture {
protected:
    // Builds the window chain and logs in; returns the prompts met on the way.
    std::vector<std::u16string> BuildAndLogIn() {
        // The driver is created before the chain is built, so that prompts raised while the
        // windows are created are captured as well.
        PromptDriver prompts;
        StartLogin();
        EXPECT_TRUE(LoginCreated());
        ConnectAndLogIn(QString::fromLatin1(kPassword));
        EXPECT_TRUE(Normal().IsWindowVisible());
        return prompts.Messages();
    }
    // Most tests need a login that raises no prompt; ItemCountTest calls BuildAndLogIn directly
    // because it expects an error box.
    void LogIn() { EXPECT_EQ(BuildAndLogIn(), kNoPrompts); }

    // The more-settings window is owned by the basic window; this returns a reference to it and
    // does not check it for null.
    CMoreSettingDlg& More() { return *Normal().MoreSettingDlg(); }

    // "Setting" in the basic window.
    std::vector<std::u16string> Open() {
        // Read-failure messages appear while the window opens, so Open returns them for
        // comparison.
        PromptDriver prompts;
        Click(Normal(), kSetting);
        return prompts.Messages();
    }
    void OpenQuietly() {
        EXPECT_EQ(Open(), kNoPrompts);
        EXPECT_TRUE(More().IsWindowVisible());
    }
    // The answers are given to the prompts in the order they appear; with none given, the driver's
    // own default applies.
    std::vector<std::u16string> Press(int id, std::vector<Answer> answers = {}) {
        PromptDriver prompts(std::move(answers));
        Click(More(), id);
        return prompts.Messages();
    }
    // Pending events are processed so that the close is handled, and its question answered, before
    // the prompts are collected.
    std::vector<std::u16string> PressCloseBox(std::vector<Answer> answers = {}) {
        PromptDriver prompts(std::move(answers));
        CloseBox(More());
        ProcessEvents();
        return prompts.Messages();
    }
    // "Return", confirming the question.
    void ReturnConfirmed() {
        // The return question must be the only prompt and must be confirmed, which hides the
        // window.
        EXPECT_EQ(Press(kReturn), std::vector<std::u16string>{Text(kReturnQuestionText)});
        EXPECT_FALSE(More().IsWindowVisible());
    }
    void ExpectReturned() {
        EXPECT_FALSE(More().IsWindowVisible());
        EXPECT_TRUE(Normal().IsWindowVisible());
    }

    void MoveSlider(int position) {
        // qobject_cast yields null if the control is not a QSlider; ASSERT_NE then stops this
        // helper before the null is used.
        auto* slider = qobject_cast<QSlider*>(More().DlgItemWidget(kSlider));
        ASSERT_NE(slider, nullptr);
        slider->setValue(position);
    }

    // Rewrites a section's item_num in the language file, for example item_num=N in [Param_Gps]
    // becomes item_num=0. Only the captured digits, with any minus sign, are replaced, and the
    // rest of the file is kept byte for byte.
    void SetItemCount(const std::string& section, int count) {
        std::string content = ReadLangFile();
        std::smatch number;
        // The section name is joined into the pattern as written; the brackets are escaped here
        // and whitespace, including the line break, may separate the header from item_num.
        ASSERT_TRUE(
            std::regex_search(content, number, std::regex("\\[" + section + "\\]\\s*item_num=(-?[0-9]+)")))
            << section;
        content.replace(static_cast<size_t>(number.position(1)), static_cast<size_t>(number.length(1)),
                        std::to_string(count));
        WriteLangFile(content);
    }

    // The recorder's memory, as its control tool shows it ("name=value" lines).
    static std::string Memory(const std::string& field) {
        // Asks the recorder tool for "status" and returns the text after the first line that
        // starts with "field=". A missing field records a failure and returns an empty string, so
        // the calling EXPECT fails too.
        std::istringstream lines(Recorder({"status"}));
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with(field + "=")) return line.substr(field.size() + 1);
        }
        ADD_FAILURE() << "no field " << field;
        return {};
    }

    // Journal entries ("set_Gps(1) -> true") from entry `from` on, of calls whose
    // name starts with prefix.
    static std::vector<std::string> Calls(size_t from = 0, const std::string& prefix = "") {
        // Each journal line is expected to carry a bracketed prefix ending in "] "; the call text
        // after it is kept. Lines before `from`, and lines without that marker, are skipped; an
        // empty prefix keeps every call.
        std::istringstream lines(Recorder({"journal"}));
        std::vector<std::string> calls;
        size_t index = 0;
        for (std::string line; std::getline(lines, line); ++index) {
            const size_t start = line.find("] ");
            if (index < from || start == std::string::npos) continue;
            const std::string call = line.substr(start + 2);
            if (call.starts_with(prefix)) calls.push_back(call);
        }
        return calls;
    }
    // The number of call entries so far; passing it as `from` afterwards limits Calls to entries
    // added after this point.
    static size_t JournalEnd() { return Calls().size(); }
    // The journal entry of the one call of function since from, without its answer.
    static std::string OnlyCall(size_t from, const std::string& function) {
        // The "(" appended to the function name keeps a name from matching a longer name that
        // begins with it. When no call is found, an empty string is returned so that the
        // comparison fails instead of reading past the end.
        const auto calls = Calls(from, function + "(");
        EXPECT_EQ(calls.size(), 1u) << function;
        return calls.empty() ? std::string() : calls.front();
    }
};

// Builds the journal form of a setter call, e.g. SetCall("set_Gps", 1) gives "set_Gps(1) -> true".
std::string SetCall(const char* function, int value, bool result = true) {
    return std::string(function) + "(" + std::to_string(value) + ") -> " + (result ? "true" : "false");
}

// --- Time zone -------------------------------------------------------------

struct TimezoneReadCase {
    // The name becomes the instance name through PrintToStringParamName. raw is the recorder's
    // stored value; position and label are what the window should show; messages lists the prompt
    // numbers expected when the window opens.
    const char* name;
    const char* raw;
    int position;
    const char* label;
    std::vector<int> messages;
};

class TimezoneReadTest : public MoreSettingsTest, public ::testing::WithParamInterface<TimezoneReadCase> {};

// An earlier opening puts the slider at +8, so that a refused value visibly leaves it there.
TEST_P(TimezoneReadTest, SliderAndLabelFollowTheRecordersValue) {
    // A stored value of 20 opens at slider position 8, since the tests map a stored value to
    // position value - 12. Returning afterwards leaves 8 as the shown value.
    const TimezoneReadCase& c = GetParam();
    Recorder({"set", "timezone", "20"});
    LogIn();
    OpenQuietly();
    ReturnConfirmed();

    // 0, 12 and 24 map to -12, 0 and 12. 25 and -1 lie outside that range: they raise one prompt
    // and leave the slider and label at +8. The label pads non-negative values with a space, as in
    // " 0" or " 8".
    Recorder({"set", "timezone", c.raw});
    EXPECT_EQ(Open(), Messages(c.messages));
    EXPECT_TRUE(More().IsWindowVisible());
    EXPECT_EQ(More().SliderGetPos(kSlider), c.position);
    EXPECT_EQ(More().GetDlgItemText(kTimezoneLabel), U(c.label));
}

INSTANTIATE_TEST_SUITE_P(Values, TimezoneReadTest,
                         ::testing::Values(TimezoneReadCase{"Lowest", "0", -12, "-12", {}},
                                           TimezoneReadCase{"Utc", "12", 0, " 0", {}},
                                           TimezoneReadCase{"Highest", "24", 12, "12", {}},
                                           TimezoneReadCase{"AboveRange", "25", 8, " 8", {31}},
                                           TimezoneReadCase{"AllBitsSet", "-1", 8, " 8", {31}}),
                         ::testing::PrintToStringParamName());

// Slider position, the label text expected for it, and the value the setter is expected to send,
// which is position + 12; e.g. -1 sends 11 and 12 sends 24.
struct SliderCase {
    const char* name;
    int position;
    const char* label;
    int wire;
};

class SliderWriteTest : public MoreSettingsTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderWriteTest, LabelFollowsTheSliderAndSetSendsPositionPlusTwelve) {
    const SliderCase& c = GetParam();
    LogIn();
    OpenQuietly();
    MoveSlider(c.position);
    EXPECT_EQ(More().GetDlgItemText(kTimezoneLabel), U(c.label));

    // Only the setter call made after this mark is checked; the earlier reads during login and
    // opening are excluded.
    const size_t mark = JournalEnd();
    EXPECT_EQ(Press(kSetAndReturn), Messages({kMsgAllWritten}));
    // The sent value must also end up in the recorder's stored timezone field.
    EXPECT_EQ(OnlyCall(mark, "set_Timezone_info"), SetCall("set_Timezone_info", c.wire));
    EXPECT_EQ(Memory("timezone"), std::to_string(c.wire));
}

INSTANTIATE_TEST_SUITE_P(Positions, SliderWriteTest,
                         ::testing::Values(SliderCase{"PlusThree", 3, " 3", 15},
                                           SliderCase{"MinusOne", -1, "-1", 11},
                                           SliderCase{"Leftmost", -12, "-12", 0},
                                           SliderCase{"Rightmost", 12, "12", 24}),
                         ::testing::PrintToStringParamName());

struct SliderKeyCase {
    const char* name;
    int start;
    int key;
    int position;
    const char* label;
};

class SliderKeyTest : public MoreSettingsTest, public ::testing::WithParamInterface<SliderKeyCase> {};

// A page is a fifth of the 24-hour range: 4 hours.
TEST_P(SliderKeyTest, PageKeysStepAFifthOfTheRange) {
    // The slider is moved first, then given focus so that the key press reaches it rather than
    // another control.
    const SliderKeyCase& c = GetParam();
    LogIn();
    OpenQuietly();
    MoveSlider(c.start);
    More().DlgItemWidget(kSlider)->setFocus();
    PressKey(More(), c.key);
    EXPECT_EQ(More().SliderGetPos(kSlider), c.position);
    EXPECT_EQ(More().GetDlgItemText(kTimezoneLabel), U(c.label));
}

// From 0, PageUp and PageDown move by ±4; from 10, PageUp stops at the maximum of 12 instead of
// going to 14; Right moves by one.
INSTANTIATE_TEST_SUITE_P(Keys, SliderKeyTest,
                         ::testing::Values(SliderKeyCase{"PageUpFromUtc", 0, Qt::Key_PageUp, 4, " 4"},
                                           SliderKeyCase{"PageDownFromUtc", 0, Qt::Key_PageDown, -4, "-4"},
                                           SliderKeyCase{"PageUpStopsAtTheEnd", 10, Qt::Key_PageUp, 12, "12"},
                                           SliderKeyCase{"ArrowStepsOneHour", 0, Qt::Key_Right, 1, " 1"}),
                         ::testing::PrintToStringParamName());

struct FirmwareTextCase {
    const char* name;
    const char* codeSet;
    std::string version;
    std::u16string label;
};

// Sets the recorder text code set through an environment variable for each case; TearDown removes
// it so that the setting does not carry over into later tests in the same process.
class FirmwareTextTest : public MoreSettingsTest, public ::testing::WithParamInterface<FirmwareTextCase> {
protected:
    void TearDown() override {
        unsetenv(RecorderText::kCodePageVariable);
        MoreSettingsTest::TearDown();
    }
};

// A byte the recorder's code set cannot convert costs that byte, never the whole version.
TEST_P(FirmwareTextTest, LabelKeepsEveryConvertibleCharacter) {
    const FirmwareTextCase& c = GetParam();
    // The variable is set before login and opening, so that it is in place when the firmware
    // version is read.
    setenv(RecorderText::kCodePageVariable, c.codeSet, 1);
    Recorder({"set", "firmware_version", c.version});
    LogIn();
    OpenQuietly();
    EXPECT_EQ(More().GetDlgItemText(kFirmwareLabel), c.label);
}

// Under UTF-8 the lone byte \xE9 is not valid and becomes U+FFFD, while the rest of the version is
// kept. Under WINDOWS-1252 the same byte becomes é. The bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D are
// expected to come through as the code points of the same value.
INSTANTIATE_TEST_SUITE_P(
    CodeSets, FirmwareTextTest,
    ::testing::Values(FirmwareTextCase{"Latin1ByteUnderUtf8", "UTF-8", "VR-caf\xE9 1.0", u"VR-caf\uFFFD 1.0"},
                      FirmwareTextCase{"Latin1ByteUnder1252", "WINDOWS-1252", "VR-caf\xE9 1.0",
                                       u"VR-caf\u00E9 1.0"},
                      FirmwareTextCase{"UndefinedBytesUnder1252", "WINDOWS-1252", "V\x81\x8D\x8F\x90\x9D",
                                       u"V\u0081\u008D\u008F\u0090\u009D"}),
    ::testing::PrintToStringParamName());

// --- List parameters ---------------------------------------------------------

struct FirstGroupCase {
    // Cases for parameters ordered before LoopRecord (the first group), whose stored value is at
    // or above the row's item count.
    const char* name;
    Param param;
    std::optional<int> earlier;  // a value read at an opening before
    // Unsigned, so that a value above INT_MAX such as 4000000000 can be stored; std::to_string
    // writes all of its digits.
    unsigned raw;
    int selection;
};

// An out-of-range value keeps the box enabled and leaves the previous selection: 0 on the first
// opening, or the value read at an earlier opening. Set then writes that selection back to the
// recorder.
class FirstGroupOutOfRangeTest : public MoreSettingsTest,
                                 public ::testing::WithParamInterface<FirstGroupCase> {};

TEST_P(FirstGroupOutOfRangeTest, KeepsTheSelectionAndWritesItBack) {
    const FirstGroupCase& c = GetParam();
    LogIn();
    // The earlier opening, when there is one, stores a valid value and shows it, then returns, so
    // that the out-of-range read that follows has a selection to keep.
    if (c.earlier) {
        Recorder({"set", c.param.Field(), std::to_string(*c.earlier)});
        OpenQuietly();
        ReturnConfirmed();
    }
    Recorder({"set", c.param.Field(), std::to_string(c.raw)});
    OpenQuietly();
    EXPECT_EQ(More().ComboGetCurSel(c.param.box), c.selection);
    EXPECT_TRUE(More().IsDlgItemEnabled(c.param.box));

    const size_t mark = JournalEnd();
    EXPECT_EQ(Press(kSetAndReturn), Messages({kMsgAllWritten}));
    // The setter receives the displayed selection, not the raw value, so for example Infrared
    // stored as 4000000000 after 1 is written as 1.
    EXPECT_EQ(OnlyCall(mark, c.param.set), SetCall(c.param.set, c.selection));
    EXPECT_EQ(Memory(c.param.Field()), std::to_string(c.selection));
}

// Quality read as 2 and then as 3 keeps 2; Resolution at 4 or 5 and Gps at 2 fall back to 0
// because nothing was read before.
const FirstGroupCase kFirstGroupCases[] = {
    {.name = "ResolutionAtCount", .param = kResolution, .earlier = std::nullopt, .raw = 4, .selection = 0},
    {.name = "ResolutionAboveCount", .param = kResolution, .earlier = std::nullopt, .raw = 5, .selection = 0},
    {.name = "GpsAtCount", .param = kGps, .earlier = std::nullopt, .raw = 2, .selection = 0},
    {.name = "QualityAtCountAfterHigh", .param = kQuality, .earlier = 2, .raw = 3, .selection = 2},
    {.name = "InfraredFarAboveAfterOn", .param = kInfrared, .earlier = 1, .raw = 4000000000u, .selection = 1},
};

INSTANTIATE_TEST_SUITE_P(Values, FirstGroupOutOfRangeTest, ::testing::ValuesIn(kFirstGroupCases),
                         ::testing::PrintToStringParamName());

// Cases for LoopRecord, VideoCodecFormat and PreRecording. For these, a value equal to the count
// disables the box, a smaller value selects it and re-enables the box, and a larger value leaves
// the box's enabled state and selection as they were.
struct SecondGroupCase {
    const char* name;
    Param param;
    // Per opening, the field set on the recorder before it and its value.
    std::vector<std::pair<std::string, std::string>> openings;
    // Enabled state and selection expected after the last opening.
    bool enabled;
    int selection;
};

class SecondGroupTest : public MoreSettingsTest, public ::testing::WithParamInterface<SecondGroupCase> {};

TEST_P(SecondGroupTest, CountDisablesTheBoxAndASmallerValueEnablesIt) {
    const SecondGroupCase& c = GetParam();
    LogIn();
    // Each opening after the first is preceded by a confirmed return, so the window is built
    // afresh from the recorder's new value.
    for (size_t i = 0; i < c.openings.size(); ++i) {
        if (i > 0) ReturnConfirmed();
        Recorder({"set", c.openings[i].first, c.openings[i].second});
        OpenQuietly();
    }
    EXPECT_EQ(More().IsDlgItemEnabled(c.param.box), c.enabled);
    EXPECT_EQ(More().ComboGetCurSel(c.param.box), c.selection);

    // A disabled box is written like the others, with what it shows.
    const size_t mark = JournalEnd();
    Press(kSetAndReturn);
    // Only the argument is checked. The result of a write with -1 is not part of this test, so the
    // line is matched by its start.
    EXPECT_TRUE(OnlyCall(mark, c.param.set)
                    .starts_with(std::string(c.param.set) + "(" + std::to_string(c.selection) + ")"));
    ExpectReturned();
}

// CodecAtCountThenBelow shows that a later in-range value re-enables the box.
// PreRecordBelowThenAtCount shows that a value at the count disables the box but keeps the earlier
// selection 1.
const SecondGroupCase kSecondGroupCases[] = {
    {.name = "LoopBelowCount",
     .param = kLoop,
     .openings = {{"loop_record", "0"}},
     .enabled = true,
     .selection = 0},
    {.name = "CodecAtCount",
     .param = kCodec,
     .openings = {{"video_codec_format", "2"}},
     .enabled = false,
     .selection = -1},
    {.name = "PreRecordAboveCount",
     .param = kPreRecord,
     .openings = {{"pre_record", "3"}},
     .enabled = true,
     .selection = -1},
    {.name = "CodecAtCountThenBelow",
     .param = kCodec,
     .openings = {{"video_codec_format", "2"}, {"video_codec_format", "1"}},
     .enabled = true,
     .selection = 1},
    {.name = "PreRecordBelowThenAtCount",
     .param = kPreRecord,
     .openings = {{"pre_record", "1"}, {"pre_record", "2"}},
     .enabled = false,
     .selection = 1},
    {.name = "LoopBelowThenAbove",
     .param = kLoop,
     .openings = {{"loop_record", "0"}, {"loop_record", "9"}},
     .enabled = true,
     .selection = 0},
    {.name = "LoopUnsupported",
     .param = kLoop,
     .openings = {{"loop_record_supported", "0"}},
     .enabled = false,
     .selection = -1},
    {.name = "LoopUnsupportedThenSupported",
     .param = kLoop,
     .openings = {{"loop_record_supported", "0"}, {"loop_record_supported", "1"}},
     .enabled = true,
     .selection = 1},
};

INSTANTIATE_TEST_SUITE_P(Values, SecondGroupTest, ::testing::ValuesIn(kSecondGroupCases),
                         ::testing::PrintToStringParamName());

// Cases for the second-group parameters whose getter fails on the first opening, so their box
// never receives a value.
class SecondGroupNeverReadTest : public MoreSettingsTest, public ::testing::WithParamInterface<Param> {};

TEST_P(SecondGroupNeverReadTest, BoxWithoutValueWritesMinusOne) {
    const Param& p = GetParam();
    LogIn();
    // "once" makes only the next getter call fail, so any later read succeeds.
    Recorder({"fail", p.get, "once"});
    EXPECT_EQ(Open(), Messages({p.readMessage}));
    EXPECT_EQ(More().ComboGetCurSel(p.box), -1);

    const size_t mark = JournalEnd();
    EXPECT_EQ(Press(kSetAndReturn), Messages({kMsgAllWritten}));
    EXPECT_EQ(OnlyCall(mark, p.set), SetCall(p.set, -1));
    // After the write with -1 succeeds, the test expects the recorder to hold the row's default
    // value.
    EXPECT_EQ(Memory(p.Field()), std::to_string(param::kRanges[p.row].defaultValue));
}

// Instances are named by the getter through the PrintTo overload for Param.
INSTANTIATE_TEST_SUITE_P(Rows, SecondGroupNeverReadTest, ::testing::Values(kLoop, kCodec, kPreRecord),
                         ::testing::PrintToStringParamName());

struct ZeroCountCase {
    const char* name;
    const char* section;
    Param param;
    bool enabled;  // the recorder's default value then lies above or at the count
};

class ZeroCountTest : public MoreSettingsTest, public ::testing::WithParamInterface<ZeroCountCase> {};

TEST_P(ZeroCountTest, BoxStaysEmptyAndItsSetGetsMinusOne) {
    const ZeroCountCase& c = GetParam();
    // The count is zeroed in the language file before login, so the window chain is built with an
    // empty list for this section.
    SetItemCount(c.section, 0);
    LogIn();
    OpenQuietly();
    EXPECT_EQ(More().ComboGetCount(c.param.box), 0);
    EXPECT_EQ(More().ComboGetCurSel(c.param.box), -1);
    // Whether the box stays enabled follows the rule for the second group: Gps and Loop stay
    // enabled, Pre_recording is disabled.
    EXPECT_EQ(More().IsDlgItemEnabled(c.param.box), c.enabled);

    const size_t mark = JournalEnd();
    EXPECT_EQ(Press(kSetAndReturn), Messages({kMsgAllWritten}));
    EXPECT_EQ(OnlyCall(mark, c.param.set), SetCall(c.param.set, -1));
}

// The instance names repeat the section names.
const ZeroCountCase kZeroCounts[] = {
    {.name = "Param_Gps", .section = "Param_Gps", .param = kGps, .enabled = true},
    {.name = "Param_Loop_record", .section = "Param_Loop_record", .param = kLoop, .enabled = true},
    {.name = "Param_Pre_recording", .section = "Param_Pre_recording", .param = kPreRecord, .enabled = false},
};

INSTANTIATE_TEST_SUITE_P(Rows, ZeroCountTest, ::testing::ValuesIn(kZeroCounts),
                         ::testing::PrintToStringParamName());

// A range holds 10 texts (2 for the two-valued lists); keys a language lacks count
// as empty texts.
struct ItemCountCase {
    // Section whose item_num is rewritten, the count written into it, and whether the window is
    // expected to build and open without an error box.
    const char* name;
    const char* section;
    int count;
    bool fits;
};

class ItemCountTest : public MoreSettingsTest, public ::testing::WithParamInterface<ItemCountCase> {};

// When the count does not fit, building the chain shows one error box, and each later opening
// shows it again without reading anything from the recorder.
TEST_P(ItemCountTest, CountBeyondTheTextsStopsBuildingAndOpening) {
    const ItemCountCase& c = GetParam();
    SetItemCount(c.section, c.count);
    const std::vector<std::u16string> building = BuildAndLogIn();
    // The return value is kept so that the prompts from building are compared once, apart from
    // those from the later openings.
    EXPECT_EQ(building, c.fits ? kNoPrompts : std::vector<std::u16string>{kErrorBox});

    const size_t mark = JournalEnd();
    if (c.fits) {
        OpenQuietly();
        return;
    }
    // Twice: the basic window stays usable after the error.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(Open(), std::vector<std::u16string>{kErrorBox});
        EXPECT_FALSE(More().IsWindowVisible());
        EXPECT_TRUE(Normal().IsWindowVisible());
    }
    // An empty list of getter calls after the mark shows that a failed opening never reached the
    // recorder.
    EXPECT_EQ(Calls(mark, "get_"), std::vector<std::string>{});
}

// 11 does not fit Resolution or Photo_Resolution, and 3 does not fit the two-valued Pre_recording
// list; 10 fits Resolution and 11 fits Screen_save.
const ItemCountCase kItemCounts[] = {
    {.name = "Param_Resolution_11", .section = "Param_Resolution", .count = 11, .fits = false},
    {.name = "Param_Resolution_10", .section = "Param_Resolution", .count = 10, .fits = true},
    {.name = "Param_Photo_Resolution_11", .section = "Param_Photo_Resolution", .count = 11, .fits = false},
    {.name = "Param_Pre_recording_3", .section = "Param_Pre_recording", .count = 3, .fits = false},
    {.name = "Param_Screen_save_11", .section = "Param_Screen_save", .count = 11, .fits = true},
};

INSTANTIATE_TEST_SUITE_P(Rows, ItemCountTest, ::testing::ValuesIn(kItemCounts),
                         ::testing::PrintToStringParamName());

// --- Failing calls -----------------------------------------------------------

TEST_F(MoreSettingsTest, EveryCallFailingGivesEachReadAndWriteMessageInOrder) {
    // "always" makes every call to the getter and setter fail, including the second call made by
    // Set.
    LogIn();
    for (const Param& p : kAllParams) {
        Recorder({"fail", p.get, "always"});
        Recorder({"fail", p.set, "always"});
    }
    for (const char* function : {"get_Timezone_info", "set_Timezone_info", "get_firmware_version"}) {
        Recorder({"fail", function, "always"});
    }

    // Read failures come in kAllParams order, followed by the time zone and the firmware version,
    // and the window still opens.
    EXPECT_EQ(Open(), Messages({kMsgResolutionReadFailed, kMsgVideoSplitTimeReadFailed, kMsgGpsReadFailed,
                                kMsgSoundVolumeReadFailed, kMsgVideoQualityReadFailed, kMsgInfraredReadFailed,
                                kMsgRecordingWarningReadFailed, kMsgLoopRecordReadFailed,
                                kMsgVideoCodecFormatReadFailed, kMsgPreRecordingReadFailed,
                                kMsgTimezoneReadFailed, kMsgFirmwareReadFailed}));
    EXPECT_TRUE(More().IsWindowVisible());
    // With both reads failing, the time-zone and firmware labels stay empty.
    EXPECT_EQ(More().GetDlgItemText(kTimezoneLabel), u"");
    EXPECT_EQ(More().GetDlgItemText(kFirmwareLabel), u"");

    const size_t mark = JournalEnd();
    // Write failures use the same order, followed by one summary message after the time zone. The
    // firmware version has no setter.
    EXPECT_EQ(Press(kSetAndReturn),
              Messages({kMsgResolutionWriteFailed, kMsgVideoSplitTimeWriteFailed, kMsgGpsWriteFailed,
                        kMsgSoundVolumeWriteFailed, kMsgVideoQualityWriteFailed, kMsgInfraredWriteFailed,
                        kMsgRecordingWarningWriteFailed, kMsgLoopRecordWriteFailed,
                        kMsgVideoCodecFormatWriteFailed, kMsgPreRecordingWriteFailed, kMsgTimezoneWriteFailed,
                        kMsgWriteFailed}));
    ExpectReturned();
    // First-group boxes write their first item, second-group boxes nothing selected.
    for (const Param& p : kAllParams) {
        // Rows ordered before LoopRecord fall back to item 0; rows from LoopRecord on have no
        // selection. Every call is logged with the result false.
        const int selection = p.row < param::LoopRecord ? 0 : -1;
        EXPECT_EQ(OnlyCall(mark, p.set), SetCall(p.set, selection, false));
    }
    // With its read failing, the slider stays at 0, which sends 0 + 12 = 12.
    EXPECT_EQ(OnlyCall(mark, "set_Timezone_info"), SetCall("set_Timezone_info", 12, false));
}

TEST_F(MoreSettingsTest, FailedReadsKeepWhatAnEarlierOpeningShowed) {
    // Stored values: resolution 2, loop 0 and timezone 15 (slider 3). They are shown at the first
    // opening and must survive a second opening in which every read fails once.
    Recorder({"set", "resolution", "2"});
    Recorder({"set", "loop_record", "0"});
    Recorder({"set", "timezone", "15"});
    LogIn();
    OpenQuietly();
    // The firmware label is captured from the first opening and must match the recorder's stored
    // version.
    const std::u16string firmware = More().GetDlgItemText(kFirmwareLabel);
    EXPECT_EQ(firmware, U(Memory("firmware_version").c_str()));
    ReturnConfirmed();

    for (const char* function :
         {"get_Resolution", "get_loop_record", "get_Timezone_info", "get_firmware_version"}) {
        Recorder({"fail", function, "once"});
    }
    EXPECT_EQ(Open(), Messages({kMsgResolutionReadFailed, kMsgLoopRecordReadFailed, kMsgTimezoneReadFailed,
                                kMsgFirmwareReadFailed}));
    EXPECT_EQ(More().ComboGetCurSel(kResolution.box), 2);
    EXPECT_EQ(More().ComboGetCurSel(kLoop.box), 0);
    // The earlier timezone 15 stays on screen as position 3 with label " 3", even though the
    // second read failed.
    EXPECT_EQ(More().SliderGetPos(kSlider), 3);
    EXPECT_EQ(More().GetDlgItemText(kTimezoneLabel), u" 3");
    EXPECT_EQ(More().GetDlgItemText(kFirmwareLabel), firmware);
}

// The setter names that fail once, and the message numbers expected in order: one per failed
// write, then the closing summary.
struct WriteFailureCase {
    const char* name;
    std::vector<std::string> failing;
    std::vector<int> messages;
};

class WriteFailureTest : public MoreSettingsTest, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(WriteFailureTest, EachFailedWriteSpeaksAndTheSummaryFollows) {
    const WriteFailureCase& c = GetParam();
    LogIn();
    OpenQuietly();
    for (const std::string& function : c.failing) Recorder({"fail", function, "once"});
    const size_t mark = JournalEnd();
    // Failures are set after the window opens, so only the writes of this Set are affected.
    EXPECT_EQ(Press(kSetAndReturn), Messages(c.messages));
    ExpectReturned();
    // The run goes on past failures: every set function was called once.
    EXPECT_EQ(Calls(mark, "set_").size(), kAllParams.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Failures, WriteFailureTest,
                         ::testing::Values(WriteFailureCase{"None", {}, {26}},
                                           WriteFailureCase{"OnlyTimezone", {"set_Timezone_info"}, {30, 27}},
                                           WriteFailureCase{"OnlyGps", {"set_Gps"}, {16, 27}},
                                           WriteFailureCase{"CodecAndTimezone",
                                                            {"set_video_codec_format", "set_Timezone_info"},
                                                            {1, 30, 27}}),
                         ::testing::PrintToStringParamName());

// --- Returning to the basic window ---------------------------------------------

// How the language holds the return question (text 90).
enum class Question { Kept, WrittenEmpty, KeyDropped, Missing };

// Whether the close box or the Return button triggers the return, how the question text is
// prepared, the answer given, and whether the basic window should come back.
struct ReturnCase {
    const char* name;
    bool closeBox;
    Question question;
    Answer answer;
    bool returned;
};

class ReturnTest : public MoreSettingsTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnTest, QuestionDecidesWhetherTheBasicWindowComesBackRefreshed) {
    const ReturnCase& c = GetParam();
    // The question text is captured before the file is changed, so the Kept case compares against
    // the original text.
    std::u16string question = Text(kReturnQuestionText);
    if (c.question == Question::WrittenEmpty) {
        // Keeps the key and empties its value; the regex matches the 90= line and everything up to
        // its line end.
        WriteLangFile(std::regex_replace(ReadLangFile(), std::regex("\n90=[^\r\n]*"), "\n90="));
        question.clear();
    }
    if (c.question == Question::KeyDropped) {
        // A key absent below the table's end loads as an empty text.
        DropTexts({kReturnQuestionText});
        question.clear();
    }
    LogIn();
    OpenQuietly();
    // A table that ends before text 90 (no usable language does: its lists lie beyond).
    if (c.question == Question::Missing) {
        // The texts are removed after opening, with SetTexts, so that the window was built from
        // the full table and only the question is missing.
        TextMap texts = CLangIni::Load().SelectedText();
        texts.erase(kReturnQuestionText);
        More().SetTexts(texts);
    }

    const size_t mark = JournalEnd();
    // One answer is queued; in the Missing cases it goes unused because no prompt appears.
    PromptDriver prompts({c.answer});
    if (c.closeBox) {
        CloseBox(More());
        ProcessEvents();
    } else {
        Click(More(), kReturn);
    }
    // With the text absent, the window returns without asking; otherwise exactly one question with
    // a visible Cancel button is expected.
    if (c.question == Question::Missing) {
        EXPECT_TRUE(prompts.Seen().empty());
    } else {
        ASSERT_EQ(prompts.Seen().size(), 1u);
        EXPECT_EQ(prompts.Seen()[0].message, question);
        EXPECT_TRUE(prompts.Seen()[0].cancelVisible);
    }
    // Cancel keeps the more-settings window visible and the basic window hidden; confirming swaps
    // them.
    EXPECT_EQ(More().IsWindowVisible(), !c.returned);
    EXPECT_EQ(Normal().IsWindowVisible(), c.returned);
    // The basic window reads the recorder's clock again only after a return.
    EXPECT_EQ(Calls(mark, "get_time(").size(), c.returned ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReturnTest,
    ::testing::Values(
        ReturnCase{"ReturnConfirmed", false, Question::Kept, Answer::Ok, true},
        ReturnCase{"ReturnCancelled", false, Question::Kept, Answer::Cancel, false},
        ReturnCase{"CloseBoxConfirmed", true, Question::Kept, Answer::Ok, true},
        ReturnCase{"CloseBoxCancelled", true, Question::Kept, Answer::Cancel, false},
        ReturnCase{"EmptyQuestionIsAskedAndCancelled", false, Question::WrittenEmpty, Answer::Cancel, false},
        ReturnCase{"EmptyQuestionIsAskedAndConfirmed", true, Question::WrittenEmpty, Answer::Ok, true},
        ReturnCase{"DroppedKeyIsAskedEmpty", false, Question::KeyDropped, Answer::Cancel, false},
        ReturnCase{"ReturnWithoutQuestionText", false, Question::Missing, Answer::Cancel, true},
        ReturnCase{"CloseBoxWithoutQuestionText", true, Question::Missing, Answer::Cancel, true}),
    ::testing::PrintToStringParamName());

// The bool parameter selects the close box (true) or the Return button (false).
class ReturnAfterSetTest : public MoreSettingsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReturnAfterSetTest, AfterOneSetAndReturnNothingIsAskedOrRefreshed) {
    const bool closeBox = GetParam();
    LogIn();
    OpenQuietly();
    EXPECT_EQ(Press(kSetAndReturn), Messages({kMsgAllWritten}));
    ExpectReturned();
    OpenQuietly();

    const size_t mark = JournalEnd();
    // Cancel is queued yet no prompt appears: after a Set-and-return, the next return is taken
    // without asking.
    EXPECT_EQ(closeBox ? PressCloseBox({Answer::Cancel}) : Press(kReturn, {Answer::Cancel}), kNoPrompts);
    ExpectReturned();
    EXPECT_EQ(Calls(mark, "get_time(").size(), 0u);
}

// Names the two instances by trigger, since a plain bool would not give a readable name.
INSTANTIATE_TEST_SUITE_P(Triggers, ReturnAfterSetTest, ::testing::Bool(), [](const auto& param_info) {
    return std::string(param_info.param ? "CloseBox" : "Return");
});

// --- Restoring the defaults (a hidden command) -------------------------------------

struct RestoreCase {
    // The answer to the question, whether restore_default fails once, the expected message numbers
    // in order, and the resolution selection expected afterwards.
    const char* name;
    Answer answer;
    bool fails;
    std::vector<int> messages;
    int resolution;  // shown afterwards
};

class RestoreDefaultsTest : public MoreSettingsTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreDefaultsTest, AsksThenRestoresAndReadsAgain) {
    const RestoreCase& c = GetParam();
    Recorder({"set", "resolution", "3"});
    LogIn();
    OpenQuietly();
    // The button is expected to be hidden, but Press still clicks it by id.
    EXPECT_FALSE(More().IsDlgItemVisible(kRestoreDefaults));
    // The failure is set after opening, so it affects only the restore call.
    if (c.fails) Recorder({"fail", "restore_default", "once"});

    const size_t mark = JournalEnd();
    EXPECT_EQ(Press(kRestoreDefaults, {c.answer}), Messages(c.messages));
    // Only a confirmed question reaches restore_default, and the window stays open in every case.
    EXPECT_EQ(Calls(mark, "restore_default(").size(), c.answer == Answer::Ok ? 1u : 0u);
    EXPECT_EQ(More().ComboGetCurSel(kResolution.box), c.resolution);
    EXPECT_TRUE(More().IsWindowVisible());
}

// Cancelling and a failed restore both keep resolution 3; a successful restore reads the values
// again and shows 0.
INSTANTIATE_TEST_SUITE_P(Answers, RestoreDefaultsTest,
                         ::testing::Values(RestoreCase{"Cancelled", Answer::Cancel, false, {25}, 3},
                                           RestoreCase{"Restored", Answer::Ok, false, {25, 23}, 0},
                                           RestoreCase{"Failed", Answer::Ok, true, {25, 24}, 3}),
                         ::testing::PrintToStringParamName());

// --- End to end -------------------------------------------------------------------

TEST_F(MoreSettingsTest, EveryChangedParameterIsWrittenShownAgainAndKept) {
    LogIn();
    OpenQuietly();
    std::vector<int> chosen;
    for (const Param& p : kAllParams) {
        // Each box must first show the row's default value and hold exactly Count() items.
        const int shown = More().ComboGetCurSel(p.box);
        EXPECT_EQ(shown, param::kRanges[p.row].defaultValue) << p.Field();
        EXPECT_EQ(More().ComboGetCount(p.box), p.Count()) << p.Field();
        // Picks the next item, wrapping the last index count - 1 round to 0, so that every
        // parameter actually changes.
        chosen.push_back((shown + 1) % p.Count());
        ChooseComboItem(More(), p.box, chosen.back());
    }
    // -5 is expected to be stored as -5 + 12 = 7 in the recorder's timezone field.
    MoveSlider(-5);
    EXPECT_EQ(Press(kSetAndReturn), Messages({kMsgAllWritten}));
    ExpectReturned();

    OpenQuietly();
    for (size_t i = 0; i < kAllParams.size(); ++i) {
        const Param& p = kAllParams[i];
        EXPECT_EQ(More().ComboGetCurSel(p.box), chosen[i]) << p.Field();
        // The shown item's text must be the language text at the row's firstText plus the selected
        // index.
        EXPECT_EQ(More().ComboGetItemText(p.box, chosen[i]),
                  Text(param::kRanges[p.row].firstText + chosen[i]))
            << p.Field();
    }
    EXPECT_EQ(More().SliderGetPos(kSlider), -5);
    EXPECT_EQ(More().GetDlgItemText(kTimezoneLabel), u"-5");
    Press(kReturn);
    ExpectReturned();

    // The login window is destroyed and released before the final reads, so the values checked are
    // the ones held in the recorder's memory.
    m_login->DestroyWindow();
    m_login.reset();
    for (size_t i = 0; i < kAllParams.size(); ++i) {
        EXPECT_EQ(Memory(kAllParams[i].Field()), std::to_string(chosen[i])) << kAllParams[i].Field();
    }
    // Slider -5 plus 12 gives the stored 7.
    EXPECT_EQ(Memory("timezone"), "7");
}

}  // namespace
