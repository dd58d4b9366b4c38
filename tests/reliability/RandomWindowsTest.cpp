// The real windows driven at random: every button, key, typed text, language
// change and device change, against a recorder that fails, answers slowly,
// vanishes and answers malformed values at random. Each seed of a fixed list
// makes one bounded walk; a failure names its seed, the steps that led there and
// how to replay it alone.
#include <QComboBox>
#include <QSlider>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "device/ParamTable.h"
#include "lang/AnsiCodePage.h"
#include "lang/CLangIni.h"
#include "platform/ModalLoops.h"
#include "recorder/RecorderFunctions.h"
#include "res/ControlIds.h"
#include "tests/picture/samples/Watchdog.h"
#include "tests/reliability/WindowChainFixture.h"

namespace {

// Walked when the seed variable is unset. Each seed makes kStepsPerSeed steps.
constexpr unsigned kSeeds[] = {11, 23, 37, 41, 53, 67, 79, 97, 101, 131};
constexpr int kStepsPerSeed = 200;
// Set to a number to walk that one seed alone, as the printed replay line shows.
constexpr char kSeedVariable[] = "VELMORA_RANDOM_WINDOWS_SEED";
// Time limit given to the Watchdog made anew for each step.
constexpr int kStepSeconds = 60;
// Prompt answers drawn before each step and queued for any message boxes it raises.
constexpr int kAnswersPerStep = 8;
// Upper bound, inclusive, for the delay given in a delay command.
constexpr int kMaxDelayMs = 20;

const std::vector<int> kLoginButtons = {ids::login::kConnect, ids::login::kLogin, ids::login::kExit};
const std::vector<int> kNormalButtons = {ids::normal::kGetTime,    ids::normal::kSetTime,
                                         ids::normal::kModify,     ids::normal::kSetId,
                                         ids::normal::kEnterUDisk, ids::normal::kSetting,
                                         ids::normal::kReturn};
const std::vector<int> kMoreButtons = {ids::more::kRestoreDefaults, ids::more::kReturn,
                                       ids::more::kSetAndReturn};
const std::vector<int> kLoginEdits = {ids::login::kPasswordEdit};
const std::vector<int> kNormalEdits = {ids::normal::kOldPassword, ids::normal::kNewPassword,
                                       ids::normal::kConfirmPassword, ids::normal::kDeviceNumber,
                                       ids::normal::kOfficerNumber};
const std::vector<int> kMoreBoxes = {
    ids::more::kResolutionBox,       ids::more::kVideoSplitTimeBox, ids::more::kGpsBox,
    ids::more::kSoundVolumeBox,      ids::more::kVideoQualityBox,   ids::more::kInfraredBox,
    ids::more::kRecordingWarningBox, ids::more::kLoopRecordBox,     ids::more::kVideoCodecFormatBox,
    ids::more::kPreRecordingBox};
// Covers empty and blank input, digit strings shorter and longer than six, padded text, a
// hyphenated id and non-ASCII bytes.
const std::vector<std::string> kTypedTexts = {"000000",   "",      "   ",    "12345",
                                              "1234567",  "ABCDE", "654321", "\xC3\x84\xC3\x96\xC3\x9C",
                                              " 000000 ", "AB-12"};
const std::vector<int> kKeys = {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Space,
                                Qt::Key_Left,   Qt::Key_Right,  Qt::Key_Up,  Qt::Key_Down};
const std::vector<Answer> kAnswers = {Answer::Ok, Answer::Cancel, Answer::Enter, Answer::Escape,
                                      Answer::Close};
// Third word of a fail command.
const std::vector<std::string> kFaultModes = {"once", "3", "always", "clear"};
const std::vector<std::string> kMalformedNumbers = {"4294967295", "100000", "2147483648", "99", "7"};
const std::vector<std::string> kMalformedIds = {"",  "ABC-123456",  "ABCDEFGHIJKLMNOPQRSTUVWXYZ-1234567890",
                                                "-", "VR001000001", "\x01\x02-\x7F"};
const std::vector<std::string> kMalformedClocks = {"99999 13 0 -1 61 61", "0 0 0 0 0 0", "2024 2 30 25 0 0"};

using Random = std::mt19937;

template <typename T>
const T& PickOf(Random& random, const std::vector<T>& items) {
    // Uniform over every index. The vector must not be empty, or items.size() - 1 would wrap to
    // the largest size_t.
    return items[std::uniform_int_distribution<size_t>(0, items.size() - 1)(random)];
}

// Values 0 to 99, so a test such as choice < 55 holds 55 percent of the time.
int Percent(Random& random) { return std::uniform_int_distribution<int>(0, 99)(random); }

// The recorder's numeric fields: the parameters it keeps.
const std::vector<std::string>& RecorderNumberFields() {
    // Built once, on first use, from the parameters that have a get entry.
    static const std::vector<std::string> fields = [] {
        std::vector<std::string> names;
        for (const param::Param& p : param::kParams) {
            if (p.get) names.emplace_back(p.name);
        }
        return names;
    }();
    return fields;
}

std::vector<unsigned> SeedsToWalk() {
    if (const char* seed = std::getenv(kSeedVariable))
        return {static_cast<unsigned>(std::strtoul(seed, nullptr, 10))};
    return {std::begin(kSeeds), std::end(kSeeds)};
}

class RandomWindows : public WindowChainFixture, public ::testing::WithParamInterface<unsigned> {
protected:
    void Walk(unsigned seed);

private:
    std::string Step(Random& random);
    std::string UseWindow(Random& random, CDialogEx& dialog, const std::vector<int>& buttons,
                          const std::vector<int>& edits);
    std::string UseAdvancedControls(Random& random);
    std::string ChangeLanguage(Random& random);
    std::string DisturbRecorder(Random& random);
    std::string ChangeDevice(Random& random);
    std::string CheckState(const PromptDriver& prompts);
    std::vector<CDialogEx*> VisibleWindows();
};

std::vector<CDialogEx*> RandomWindows::VisibleWindows() {
    std::vector<CDialogEx*> visible;
    // The order is login, basic, advanced. The result is empty when none of the three shows.
    for (CDialogEx* window : std::initializer_list<CDialogEx*>{&Login(), &Normal(), &More()}) {
        if (window->IsWindowVisible()) visible.push_back(window);
    }
    return visible;
}

std::string RandomWindows::UseWindow(Random& random, CDialogEx& dialog, const std::vector<int>& buttons,
                                     const std::vector<int>& edits) {
    const int choice = Percent(random);
    // 55 percent clicks and 25 percent typing when the window has edits; the rest are keys.
    // Without edits, the typing share also goes to keys.
    if (choice < 55) {
        const int id = PickOf(random, buttons);
        Click(dialog, id);
        return "click " + std::to_string(id);
    }
    if (choice < 80 && !edits.empty()) {
        const int id = PickOf(random, edits);
        const std::string& text = PickOf(random, kTypedTexts);
        TypeInto(dialog, id, QString::fromStdString(text));
        return "type \"" + text + "\" into " + std::to_string(id);
    }
    const int key = PickOf(random, kKeys);
    PressKey(dialog, key);
    return "key " + std::to_string(key);
}

std::string RandomWindows::UseAdvancedControls(Random& random) {
    if (Percent(random) < 30) {
        auto* slider = qobject_cast<QSlider*>(More().DlgItemWidget(ids::more::kSlider));
        // Any position from minimum to maximum, both ends included.
        const int position = std::uniform_int_distribution<int>(slider->minimum(), slider->maximum())(random);
        slider->setValue(position);
        return "slider " + std::to_string(position);
    }
    const int id = PickOf(random, kMoreBoxes);
    auto* box = qobject_cast<QComboBox*>(More().DlgItemWidget(id));
    // A disabled or empty box is recorded as a step and left alone. An empty box would make the
    // range 0 to -1.
    if (!box->isEnabled() || box->count() == 0) return "box " + std::to_string(id) + " unavailable";
    const int index = std::uniform_int_distribution<int>(0, box->count() - 1)(random);
    ChooseComboItem(More(), id, index);
    return "box " + std::to_string(id) + " item " + std::to_string(index);
}

std::string RandomWindows::ChangeLanguage(Random& random) {
    auto* box = qobject_cast<QComboBox*>(Login().DlgItemWidget(ids::login::kLangCombo));
    if (box->count() == 0) return "no language to choose";
    const int index = std::uniform_int_distribution<int>(0, box->count() - 1)(random);
    ChooseComboItem(Login(), ids::login::kLangCombo, index);
    return "language " + std::to_string(index);
}

std::string RandomWindows::DisturbRecorder(Random& random) {
    // The function table is copied into a vector because PickOf takes one.
    const std::string function(
        PickOf(random,
               std::vector<recorder::FunctionInfo>(recorder::kFunctions.begin(), recorder::kFunctions.end()))
            .name);
    // Bands: 30 percent fail, 25 delay, 15 a numeric field, 10 the id text, 8 the clock, 7 the
    // firmware version and 5 reset.
    const int choice = Percent(random);
    std::vector<std::string> command;
    if (choice < 30) {
        command = {"fail", function, PickOf(random, kFaultModes)};
    } else if (choice < 55) {
        command = {"delay", function,
                   std::to_string(std::uniform_int_distribution<int>(0, kMaxDelayMs)(random))};
    } else if (choice < 70) {
        command = {"set", PickOf(random, RecorderNumberFields()), PickOf(random, kMalformedNumbers)};
    } else if (choice < 80) {
        command = {"set", "id_text", PickOf(random, kMalformedIds)};
    } else if (choice < 88) {
        command = {"set", "clock", PickOf(random, kMalformedClocks)};
    } else if (choice < 95) {
        // Lengths from 0 to 80, below, at and above the 50 bytes the firmware buffer holds.
        command = {"set", "firmware_version",
                   std::string(std::uniform_int_distribution<size_t>(0, 80)(random), 'F')};
    } else {
        command = {"reset"};
    }
    Recorder(command);
    // The whole command goes into the description, so the trail shows exactly what the recorder
    // was told.
    std::string described = "recorder";
    for (const std::string& word : command) described += " " + word;
    return described;
}

std::string RandomWindows::ChangeDevice(Random& random) {
    // 40 percent detach, 40 percent attach, and 20 percent two device-change messages with nothing
    // changed.
    const int choice = Percent(random);
    if (choice < 40) {
        Recorder({"detach"});
        DeviceChange();
        return "recorder vanishes";
    }
    if (choice < 80) {
        Recorder({"attach"});
        DeviceChange();
        return "recorder attached";
    }
    DeviceChange();
    DeviceChange();
    return "two device-change messages";
}

std::string RandomWindows::Step(Random& random) {
    // One draw picks the action. Below 20 disturbs the recorder and 20 to 29 changes the device.
    // The same number then decides inside a window: on the login window 30 to 39 changes language,
    // and on the advanced window 30 to 49 uses its controls.
    const int choice = Percent(random);
    if (choice < 20) return DisturbRecorder(random);
    if (choice < 30) return ChangeDevice(random);
    const std::vector<CDialogEx*> windows = VisibleWindows();
    if (windows.empty()) return "no window visible";
    CDialogEx* visible = PickOf(random, windows);
    if (visible == &Login()) {
        if (choice < 40) return ChangeLanguage(random);
        return UseWindow(random, Login(), kLoginButtons, kLoginEdits);
    }
    if (visible == &Normal()) return UseWindow(random, Normal(), kNormalButtons, kNormalEdits);
    if (choice < 50) return UseAdvancedControls(random);
    return UseWindow(random, More(), kMoreButtons, {});
}

// What must hold after every step, as text; empty when all holds.
std::string RandomWindows::CheckState(const PromptDriver& prompts) {
    // A device change hides only the basic window: an advanced window shown
    // then stays beside the login window, and may bring the basic one back.
    if (VisibleWindows().empty()) return "no window of the chain visible";
    // Any error box the PromptDriver met during this step fails the walk.
    if (prompts.ErrorBoxes() > 0) return "an error box came up";
    const std::u16string status = Login().GetDlgItemText(ids::login::kStatusLine);
    // An empty status line is allowed.
    if (status.empty()) return {};
    // Loaded afresh on each check, so a language changed during the walk is the one compared.
    const CLangIni lang = CLangIni::Load();
    for (int index = ids::login::kFirstMessageText; index <= ids::login::kLastMessageText; ++index) {
        const auto text = lang.SelectedText().find(index);
        // The status must equal one of the login message texts of the selected language, converted
        // from the code page to wide text.
        if (text != lang.SelectedText().end() && AnsiCodePage::ToWide(text->second) == status) return {};
    }
    return "the login status line shows no login message";
}

void RandomWindows::Walk(unsigned seed) {
    std::ostringstream replay;
    replay << "replay this walk alone: " << kSeedVariable << "=" << seed
           << " QT_QPA_PLATFORM=offscreen build/bin/reliability_RandomWindowsTest";
    // Printed before the first step, so the replay line is on stderr however the walk ends.
    std::fprintf(stderr, "seed %u; %s\n", seed, replay.str().c_str());
    SCOPED_TRACE(replay.str());
    // Each random draw happens in a fixed order (answers first, then the step), so the same seed
    // replays the same steps.
    Random random(seed);
    ASSERT_TRUE(LogIn());
    std::string trail;
    for (int step = 0; step < kStepsPerSeed; ++step) {
        // Lives for one iteration, so the limit applies to each step separately.
        Watchdog watchdog(kStepSeconds, "step " + std::to_string(step) + " of seed " + std::to_string(seed));
        std::vector<Answer> answers;
        for (int i = 0; i < kAnswersPerStep; ++i) answers.push_back(PickOf(random, kAnswers));
        PromptDriver prompts(answers);
        trail += "  " + std::to_string(step) + ": " + Step(random) + "\n";
        // Lets queued events run, so the check sees the state the step led to.
        ProcessEvents();
        // A posted quit is written into the trail and reset, so it does not carry into later
        // steps.
        if (ModalLoops::QuitReceived()) {
            trail += "     (quit message posted)\n";
            ModalLoops::ResetQuit();
        }
        const std::string broken = CheckState(prompts);
        // The failure message holds the seed, the step, what broke and the whole trail of step
        // descriptions.
        ASSERT_TRUE(broken.empty()) << "seed " << seed << ", after step " << step << ": " << broken << "\n"
                                    << trail;
    }
}

TEST_P(RandomWindows, EveryStepLeavesOneWorkingWindow) { Walk(GetParam()); }

// Test names are Seed followed by the number, for example Seed37.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomWindows, ::testing::ValuesIn(SeedsToWalk()),
                         [](const auto& param_info) { return "Seed" + std::to_string(param_info.param); });

}  // namespace
