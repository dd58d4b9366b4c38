/*
 * Tests how the windows behave while a recorder call is held up. The control tool delays one named
 * function, a watcher thread polls the journal until the window thread logs that it waits in that
 * call, and only then acts from outside. StaleInput posts a second key or mouse press at that
 * moment and checks that it reaches a button only while the button's window is still shown,
 * counting the delayed function's journal calls. BusyCursorWhileWaiting samples the override
 * cursor during the call, after it, and inside each prompt that follows. Every case starts from
 * Prepare, which logs in first.
 */
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/WindowChainFixture.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

// Delay given to the control tool's delay command, in milliseconds as text; WhileWaiting sets it
// back to "0" once the action is done.
constexpr const char* kDelayMs = "400";
// OverrideShape's answer when no override cursor is set; -1 is outside Qt's cursor shapes, so it
// cannot be mistaken for one.
constexpr int kNoCursor = -1;

// The window whose button is pressed.
enum class Start { Login, Basic };
// The second press that the operator makes while the first one's call waits.
enum class Input { Space, Click };

class SlowRecorderTest : public WindowChainFixture {
protected:
    // Logs in; for Start::Login goes back to the login window, password typed again.
    CDialogEx& Prepare(Start start) {
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // reference; a failed login lets the test go on and fail in later checks.
        EXPECT_TRUE(LogIn());
        if (start == Start::Basic) return Normal();
        Press(Normal(), ids::normal::kReturn);
        // The password is typed again so that the Login press the test makes has one to send.
        TypeInto(Login(), ids::login::kPasswordEdit, QStringLiteral("000000"));
        EXPECT_TRUE(Login().IsWindowVisible());
        return Login();
    }

    // Journal lines so far.
    static std::vector<std::string> Journal() {
        // The whole journal is read on each call; callers note Journal().size() before acting and
        // count from that index, so only lines added afterwards are counted.
        std::istringstream text(Recorder({"journal"}));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }

    // Calls of the function in the journal from line `from` on.
    static int CallsSince(size_t from, const std::string& function) {
        const std::vector<std::string> lines = Journal();
        int calls = 0;
        for (size_t i = from; i < lines.size(); ++i) {
            // The "] " before and "(" after the name keep a function whose name merely contains
            // this one from being counted.
            if (lines[i].find("] " + function + "(") != std::string::npos) ++calls;
        }
        return calls;
    }

    // Runs `during` on another thread once the window thread waits inside the
    // delayed call, while `action` runs on the window thread.
    static void WhileWaiting(const std::string& function, const std::function<void()>& during,
                             const std::function<void()>& action) {
        // The delay is set before the call starts; the last line sets it back to 0 so later calls
        // in the same test are not held up.
        Recorder({"delay", function, kDelayMs});
        const size_t from = Journal().size();
        std::atomic<bool> done = false;
        // The watcher captures locals by reference, which join below keeps alive; it scans only
        // lines from `from` on, so a waiting line from an earlier call is not taken for this one.
        std::thread watcher([&] {
            const std::string waiting = function + ": waiting";
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // The loop ends after 10 s, or as soon as `done` is set because action returned;
            // unless a waiting line was seen first, either way reaches the failure below.
            while (!done && std::chrono::steady_clock::now() < deadline) {
                const std::vector<std::string> lines = Journal();
                for (size_t i = from; i < lines.size(); ++i) {
                    if (lines[i].find(waiting) == std::string::npos) continue;
                    // Runs on the watcher thread while the window thread is blocked in the call:
                    // StaleInput only posts events, which queue for the window thread, and
                    // BusyCursorWhileWaiting only reads the override cursor.
                    during();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ADD_FAILURE() << "the window thread never waited in " << function;
        });
        // Runs on the window thread and blocks inside the delayed call, returning only after the
        // call does.
        action();
        done = true;
        watcher.join();
        Recorder({"delay", function, "0"});
    }
};

// A second press made while the first press's recorder call waits: the toolkit
// delivers it once the call returns.
struct StaleInputCase {
    const char* name;
    Start start;
    // Control id of the button pressed first and also aimed at by the second press.
    int button;
    // Journal name of the recorder function whose call is delayed.
    const char* delayed;
    Input input;
    bool windowHidden;  // the first press hides the window that the second one aims at
};

class StaleInput : public SlowRecorderTest, public ::testing::WithParamInterface<StaleInputCase> {
protected:
    // Builds a press and release pair, to be posted straight to the button; the mouse release
    // reports no button held, as a real one does after letting go.
    static std::vector<std::unique_ptr<QEvent>> SecondPress(QPushButton& button, Input input) {
        std::vector<std::unique_ptr<QEvent>> events;
        if (input == Input::Space) {
            events.push_back(std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier,
                                                         QStringLiteral(" ")));
            events.push_back(std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier,
                                                         QStringLiteral(" ")));
            return events;
        }
        // Mouse events need both local and global positions; the centre keeps press and release
        // inside the button so the pair counts as a click.
        const QPointF at = button.rect().center();
        const QPointF global = button.mapToGlobal(at);
        events.push_back(std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                       Qt::LeftButton, Qt::NoModifier));
        events.push_back(std::make_unique<QMouseEvent>(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                       Qt::NoButton, Qt::NoModifier));
        return events;
    }
};

TEST_P(StaleInput, ActsOnlyOnAWindowThatIsStillShown) {
    const StaleInputCase& c = GetParam();
    CDialogEx& window = Prepare(c.start);
    // qobject_cast gives null if the control is not a push button, which the next assertion
    // catches.
    auto* button = qobject_cast<QPushButton*>(window.DlgItemWidget(c.button));
    ASSERT_NE(button, nullptr);
    button->setFocus();
    // Built before the delay so the watcher only has to post them; postEvent takes ownership,
    // hence each unique_ptr is released as it is posted.
    std::vector<std::unique_ptr<QEvent>> second = SecondPress(*button, c.input);
    const size_t from = Journal().size();
    WhileWaiting(
        c.delayed,
        [&] {
            for (std::unique_ptr<QEvent>& event : second)
                QCoreApplication::postEvent(button, event.release());
        },
        [&] { Click(window, c.button); });
    // Each ProcessEvents call stops after 50 ms, so two passes give the posted presses, and
    // whatever they start, time to be handled.
    ProcessEvents();
    ProcessEvents();
    EXPECT_EQ(window.IsWindowVisible(), !c.windowHidden);
    // If the first press hid the window, the stale second press must not call again, giving 1; if
    // the window stays shown, as with Get Time, the second press calls again, giving 2.
    EXPECT_EQ(CallsSince(from, c.delayed), c.windowHidden ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleInput,
    ::testing::Values(StaleInputCase{"spaceOnSettingWhileReadingAll", Start::Basic, ids::normal::kSetting,
                                     "get_Gps", Input::Space, true},
                      StaleInputCase{"clickOnSettingWhileReadingAll", Start::Basic, ids::normal::kSetting,
                                     "get_Gps", Input::Click, true},
                      StaleInputCase{"clickOnLoginWhileLoggingIn", Start::Login, ids::login::kLogin, "Login",
                                     Input::Click, true},
                      StaleInputCase{"spaceOnGetTimeWhileReadingTheClock", Start::Basic,
                                     ids::normal::kGetTime, "get_time", Input::Space, false}),
    ::testing::PrintToStringParamName());

// Shape of the application's override cursor, or kNoCursor when none is set.
int OverrideShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : kNoCursor;
}

// A press whose recorder call waits, and what follows it.
struct BusyCase {
    const char* name;
    Start start;
    int button;
    const char* delayed;
    bool fails;   // the delayed call answers false
    int prompts;  // prompts the press brings up after the call
};

class BusyCursorWhileWaiting : public SlowRecorderTest, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(BusyCursorWhileWaiting, ShowsDuringTheCallAndGoesWhenItReturns) {
    const BusyCase& c = GetParam();
    CDialogEx& window = Prepare(c.start);
    // For the failing cases the delayed function answers false on every call from here on.
    if (c.fails) Recorder({"fail", c.delayed, "always"});
    // A busy cursor left over from Prepare's login would make the checks below meaningless.
    ASSERT_EQ(OverrideShape(), kNoCursor);
    std::atomic<int> during = kNoCursor;
    std::vector<int> duringPrompts;
    PromptDriver prompts;
    // Sampled inside each prompt before it is answered, so the busy cursor must already be gone
    // when a prompt opens.
    prompts.OnEachPrompt([&](const SeenPrompt&) { duringPrompts.push_back(OverrideShape()); });
    WhileWaiting(
        c.delayed, [&] { during = OverrideShape(); }, [&] { Click(window, c.button); });
    // `during` is atomic because the watcher thread writes it while the window thread waits in the
    // call.
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(OverrideShape(), kNoCursor);
    // E.g. getTimeFailing expects one prompt seen with no override cursor, {-1}; login expects
    // none, {}.
    EXPECT_EQ(duringPrompts, std::vector<int>(static_cast<size_t>(c.prompts), kNoCursor));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BusyCursorWhileWaiting,
    ::testing::Values(BusyCase{"login", Start::Login, ids::login::kLogin, "Login", false, 0},
                      BusyCase{"getTime", Start::Basic, ids::normal::kGetTime, "get_time", false, 0},
                      BusyCase{"getTimeFailing", Start::Basic, ids::normal::kGetTime, "get_time", true, 1},
                      BusyCase{"setTimeThenPrompt", Start::Basic, ids::normal::kSetTime, "set_time", false,
                               1},
                      BusyCase{"readAll", Start::Basic, ids::normal::kSetting, "get_Gps", false, 0},
                      BusyCase{"readAllFailing", Start::Basic, ids::normal::kSetting, "get_Gps", true, 1}),
    ::testing::PrintToStringParamName());

}  // namespace
