#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <functional>

#include "device/DeviceCalls.h"
#include "platform/DeviceWatcher.h"
#include "tests/support/CaseName.h"
#include "tests/ui/LoginWindowFixture.h"
#include "tests/ui/UiTestEnv.h"
#include "ui/CVelmoraDlg.h"

namespace {

using testsupport::PrintTo;
using namespace ids::login;

// Generous waits for what must come; "nothing more" is waited for well past
// the longest a pending change takes to become due.
constexpr int kMustComeMs = 20000;
constexpr int kQuietMs = 1000;
// For a case that lets the event loop turn between notifications on purpose:
// only a stall of seconds could split them.
constexpr DeviceWatch::Timing kLongSettle{std::chrono::milliseconds(2000), std::chrono::milliseconds(60000)};

// The login window, counting the device-change messages it receives.
class CountingLogin : public CVelmoraDlg {
public:
    int deviceChanges = 0;

protected:
    intptr_t WindowProc(unsigned message, uintptr_t wParam, intptr_t lParam) override {
        if (message == WM_DEVICECHANGE) ++deviceChanges;
        return CVelmoraDlg::WindowProc(message, wParam, lParam);
    }
};

// Processes events until done() holds, or gives up after the time.
bool ProcessUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void ProcessFor(int ms) {
    ProcessUntil([] { return false; }, ms);
}

class DeviceWatchTest : public LoginWindowFixture {
public:
    static void Attach() { Recorder({"attach"}); }
    static void Detach() { Recorder({"detach"}); }

protected:
    CountingLogin& Start() {
        m_counting = &StartLogin<CountingLogin>();
        return *m_counting;
    }

    std::u16string Status() const { return m_login->GetDlgItemText(kStatusLine); }

    // The status line shows the text after a change, and no second change follows.
    void ExpectOneChangeShowing(const DeviceWatcher& watcher, const char* status) {
        const std::u16string wanted = U(status);
        EXPECT_TRUE(
            ProcessUntil([&] { return m_counting->deviceChanges > 0 && Status() == wanted; }, kMustComeMs));
        ProcessUntil([&] { return !watcher.Pending(); }, kMustComeMs);
        ProcessFor(kQuietMs);
        EXPECT_EQ(m_counting->deviceChanges, 1);
        EXPECT_EQ(Status(), wanted);
    }

    CountingLogin* m_counting = nullptr;
};

struct WindowCase {
    const char* name;
    bool attachedBefore;
    DeviceWatch::Timing timing;
    void (*act)(const DeviceWatcher&);
    const char* status;
};

class OneMessagePerChange : public DeviceWatchTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(OneMessagePerChange, StatusLineEndsOnTheChangesMessage) {
    const WindowCase& c = GetParam();
    c.attachedBefore ? Attach() : Detach();
    DeviceWatcher watcher(c.timing);
    Start();
    c.act(watcher);
    ExpectOneChangeShowing(watcher, c.status);
}

// A detach whose notifications reach the event loop in two parts, as a busy
// display server makes happen: the recorder's own, read first, then one more
// entry change of its event folder.
void DetachReadInTwoParts(const DeviceWatcher& watcher) {
    DeviceWatchTest::Detach();
    ASSERT_TRUE(ProcessUntil([&] { return watcher.Pending(); }, kMustComeMs));
    const std::string entry = DeviceEventFolder() + "/late-entry";
    std::ofstream(entry) << "detached\n";
    std::filesystem::remove(entry);
}

// The control tool detaches from a process of its own while the event loop
// turns, as an operator's unplugging happens.
void DetachByAnotherProcess(const DeviceWatcher&) {
    ASSERT_TRUE(QProcess::startDetached(QStringLiteral(VELMORA_RECORDER_TOOL), {QStringLiteral("detach")}));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OneMessagePerChange,
    ::testing::Values(WindowCase{.name = "Attach",
                                 .attachedBefore = false,
                                 .timing = {},
                                 .act = [](const DeviceWatcher&) { DeviceWatchTest::Attach(); },
                                 .status = "Recorder attached."},
                      WindowCase{.name = "Detach",
                                 .attachedBefore = true,
                                 .timing = {},
                                 .act = [](const DeviceWatcher&) { DeviceWatchTest::Detach(); },
                                 .status = "The recorder was removed!"},
                      WindowCase{.name = "DetachByAnotherProcess",
                                 .attachedBefore = true,
                                 .timing = {},
                                 .act = DetachByAnotherProcess,
                                 .status = "The recorder was removed!"},
                      WindowCase{.name = "DetachReadInTwoParts",
                                 .attachedBefore = true,
                                 .timing = kLongSettle,
                                 .act = DetachReadInTwoParts,
                                 .status = "The recorder was removed!"}),
    ::testing::PrintToStringParamName());

TEST_F(DeviceWatchTest, EventFolderMadeAgainWhileTheWindowIsOpenStillBringsChanges) {
    DeviceWatcher watcher;
    CountingLogin& login = Start();
    std::filesystem::remove_all(DeviceEventFolder());
    ProcessUntil([&] { return !watcher.Pending(); }, kMustComeMs);
    ProcessFor(kQuietMs);
    login.deviceChanges = 0;
    Detach();
    ExpectOneChangeShowing(watcher, "The recorder was removed!");
    login.deviceChanges = 0;
    Attach();
    ExpectOneChangeShowing(watcher, "Recorder attached.");
}

}  // namespace
