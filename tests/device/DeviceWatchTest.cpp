#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "device/DeviceCalls.h"
#include "device/DeviceWatch.h"
#include "tests/recorder/RecorderFixture.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;
namespace fs = std::filesystem;

// Waits are generous: a change that must come gets many seconds even on a
// loaded machine under the sanitizers. "No further change" waits well past the
// longest a pending change can take to become due.
constexpr int kMustComeMs = 20000;
constexpr int kQuietMs = 700;
// For the cases that spread notifications over time on purpose: a settle time
// far longer than the spread, so that only a stall of seconds could split them.
constexpr DeviceWatch::Timing kLongSettle{std::chrono::milliseconds(2000), std::chrono::milliseconds(60000)};

class DeviceWatchTest : public RecorderFixture {
public:
    std::string RecorderFolder() const { return Dir(); }
    std::string EventFolder() const { return Dir() + "/events"; }
    void Attach() const { Control({"attach"}); }
    void Detach() const { Control({"detach"}); }
    void RunTool(const char* command) const { EXPECT_EQ(Tool({command}).status, 0) << command; }

    // Reads and drops changes until none comes for a while.
    static void Drain(DeviceWatch& watch) {
        for (int changes = 0; changes < 10 && watch.WaitForChange(kQuietMs); ++changes) {
        }
    }

    // One change comes, and no second one after it.
    static void ExpectOneChange(DeviceWatch& watch) {
        EXPECT_TRUE(watch.WaitForChange(kMustComeMs)) << "no change";
        EXPECT_FALSE(watch.WaitForChange(kQuietMs)) << "a second change";
    }

    // Adds and removes entries of the event folder, as a stream of notifications.
    void TouchFolder(int entries) const {
        for (int n = 0; n < entries; ++n) {
            const std::string path = EventFolder() + "/burst-" + std::to_string(n);
            std::ofstream(path) << n;
            EXPECT_TRUE(fs::remove(path)) << path;
        }
    }
};

struct ActionCase {
    const char* name;
    bool attachedBefore;
    void (*act)(const DeviceWatchTest&);
};

class OneChangePerAction : public DeviceWatchTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(OneChangePerAction, GivesExactlyOneChange) {
    const ActionCase& c = GetParam();
    c.attachedBefore ? Attach() : Detach();
    DeviceWatch watch;
    c.act(*this);
    ExpectOneChange(watch);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, OneChangePerAction,
    ::testing::Values(ActionCase{.name = "Attach",
                                 .attachedBefore = false,
                                 .act = [](const DeviceWatchTest& fixture) { fixture.Attach(); }},
                      ActionCase{.name = "Detach",
                                 .attachedBefore = true,
                                 .act = [](const DeviceWatchTest& fixture) { fixture.Detach(); }},
                      ActionCase{.name = "AttachByTheControlTool",
                                 .attachedBefore = false,
                                 .act = [](const DeviceWatchTest& fixture) { fixture.RunTool("attach"); }},
                      ActionCase{.name = "DetachByTheControlTool",
                                 .attachedBefore = true,
                                 .act = [](const DeviceWatchTest& fixture) { fixture.RunTool("detach"); }},
                      ActionCase{.name = "BurstOfAttachesAndDetaches",
                                 .attachedBefore = false,
                                 .act =
                                     [](const DeviceWatchTest& fixture) {
                                         for (int n = 0; n < 5; ++n) {
                                             fixture.Attach();
                                             fixture.Detach();
                                         }
                                         fixture.Attach();
                                     }},
                      ActionCase{.name = "BurstOfFolderEntries",
                                 .attachedBefore = true,
                                 .act = [](const DeviceWatchTest& fixture) { fixture.TouchFolder(200); }}),
    ::testing::PrintToStringParamName());

// Notifications read a few at a time, as an event loop turning between them
// reads them, still make one change.
TEST_F(DeviceWatchTest, NotificationsReadApartWithinTheSettleTimeGiveOneChange) {
    DeviceWatch watch(EventFolder(), kLongSettle);
    for (int n = 0; n < 5; ++n) {
        Attach();
        Detach();
        EXPECT_FALSE(watch.TakeChange());
        EXPECT_TRUE(watch.Pending());
    }
    ExpectOneChange(watch);
}

// A steady stream of notifications never holds a change back for ever.
TEST_F(DeviceWatchTest, AStreamOfNotificationsGivesAChangeBeforeItEnds) {
    constexpr DeviceWatch::Timing kShortBound{std::chrono::milliseconds(2000),
                                              std::chrono::milliseconds(200)};
    Detach();
    DeviceWatch watch(EventFolder(), kShortBound);
    std::atomic<bool> changed = false;
    std::atomic<bool> streamEnded = false;
    std::thread stream([&] {
        // Far longer than the bound; ends early once the change came.
        for (int n = 0; n < 2000 && !changed; ++n) {
            TouchFolder(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        streamEnded = true;
    });
    const bool changeCame = watch.WaitForChange(kMustComeMs);
    const bool endedFirst = streamEnded;
    changed = true;
    stream.join();
    EXPECT_TRUE(changeCame);
    EXPECT_FALSE(endedFirst) << "the change waited for the stream to end";
}

TEST_F(DeviceWatchTest, FdIsReadableAndTakeChangeGivesTheChangeOnceDue) {
    Attach();
    DeviceWatch watch;
    ASSERT_GE(watch.Fd(), 0);
    EXPECT_EQ(watch.SettleDelayMs(), -1);
    Detach();
    pollfd readable{watch.Fd(), POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, kMustComeMs), 1);
    bool changed = watch.TakeChange();
    for (int round = 0; !changed && round < 100; ++round) {
        ASSERT_TRUE(watch.Pending());
        ASSERT_GE(watch.SettleDelayMs(), 0);
        poll(nullptr, 0, watch.SettleDelayMs());
        changed = watch.TakeChange();
    }
    EXPECT_TRUE(changed);
    EXPECT_FALSE(watch.Pending());
    EXPECT_EQ(watch.SettleDelayMs(), -1);
}

TEST_F(DeviceWatchTest, WaitForChangeTimesOutWhenNothingHappens) {
    for (const char* folder : {"recorder", "none"}) {
        SCOPED_TRACE(folder);
        const bool none = folder == std::string("none");
        DeviceWatch watch(none ? "" : EventFolder(), DeviceWatch::Timing{});
        EXPECT_FALSE(watch.WaitForChange(0));
        EXPECT_FALSE(watch.WaitForChange(300));
        EXPECT_FALSE(watch.Pending());
    }
}

std::atomic<int> g_signals = 0;
void CountSignal(int) { ++g_signals; }

TEST_F(DeviceWatchTest, ASignalEndsAWaitWithoutTimeOut) {
    struct sigaction counting {};
    struct sigaction previous {};
    counting.sa_handler = CountSignal;
    sigemptyset(&counting.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &counting, &previous), 0);
    DeviceWatch watch;
    const pthread_t waiter = pthread_self();
    std::atomic<bool> returned = false;
    // Signals until the wait returns: one sent before the wait began is missed.
    std::thread signaller([&] {
        while (!returned) {
            pthread_kill(waiter, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    EXPECT_FALSE(watch.WaitForChange(-1));
    returned = true;
    signaller.join();
    EXPECT_GT(g_signals, 0);
    sigaction(SIGUSR1, &previous, nullptr);
}

void MakePrivateFolder(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path; }

// What is done to the recorder's folders while the watch runs.
enum class Disturb {
    RemoveEventFolder,
    RemoveRecorderFolder,
    MoveEventFolderAway,
    MakeEventFolder,
    LetTheWatchRead,  // reads and drops the changes so far
};

// The event folder removed, moved or made again while the watch runs, then an
// attach; some ways let the watch read what happened between the steps.
struct RemakeCase {
    const char* name;
    std::vector<Disturb> steps;
};

class FolderMadeAgain : public DeviceWatchTest, public ::testing::WithParamInterface<RemakeCase> {
protected:
    void Do(Disturb step, DeviceWatch& watch) const {
        switch (step) {
        case Disturb::RemoveEventFolder:
            fs::remove_all(EventFolder());
            break;
        case Disturb::RemoveRecorderFolder:
            fs::remove_all(RecorderFolder());
            break;
        case Disturb::MoveEventFolderAway:
            fs::rename(EventFolder(), EventFolder() + ".old");
            break;
        case Disturb::MakeEventFolder:
            MakePrivateFolder(EventFolder());
            break;
        case Disturb::LetTheWatchRead:
            Drain(watch);
            break;
        }
    }
};

TEST_P(FolderMadeAgain, LaterAttachAndDetachAreNoticed) {
    Detach();
    DeviceWatch watch;
    for (Disturb step : GetParam().steps) Do(step, watch);
    Attach();
    ExpectOneChange(watch);
    Detach();
    ExpectOneChange(watch);
    Attach();
    ExpectOneChange(watch);
}

using enum Disturb;
const RemakeCase kRemakes[] = {
    {.name = "RemovedThenMadeByTheAttach", .steps = {RemoveEventFolder, LetTheWatchRead}},
    {.name = "RemovedAndMadeAgainThenAttach",
     .steps = {RemoveEventFolder, LetTheWatchRead, MakeEventFolder, LetTheWatchRead}},
    {.name = "RemovedMadeAgainAndAttachedBeforeTheWatchReads", .steps = {RemoveEventFolder, MakeEventFolder}},
    {.name = "WholeRecorderFolderRemoved", .steps = {RemoveRecorderFolder, LetTheWatchRead}},
    {.name = "MovedAwayThenMadeByTheAttach", .steps = {MoveEventFolderAway, LetTheWatchRead}},
};

INSTANTIATE_TEST_SUITE_P(Ways, FolderMadeAgain, ::testing::ValuesIn(kRemakes),
                         ::testing::PrintToStringParamName());

// The moved-away folder is no longer the recorder's: its changes are not ours.
TEST_F(DeviceWatchTest, AFolderMovedAwayIsNoLongerWatched) {
    DeviceWatch watch;
    fs::rename(EventFolder(), EventFolder() + ".old");
    Drain(watch);
    std::ofstream(EventFolder() + ".old/stray") << "x";
    EXPECT_FALSE(watch.WaitForChange(kQuietMs));
}

// Folders missing when the watch starts: the event folder alone, or it and two
// folders above it.
TEST_F(DeviceWatchTest, AFolderMissingAtStartIsWatchedOnceItAppears) {
    const struct {
        const char* name;
        std::string missingTop;
        std::string folder;
    } cases[] = {
        {"EventFolder", EventFolder(), EventFolder()},
        {"TwoFoldersAbove", Dir() + "/a", Dir() + "/a/b/events"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(c.missingTop);
        DeviceWatch watch(c.folder, DeviceWatch::Timing{});
        EXPECT_FALSE(watch.WaitForChange(300));
        fs::create_directories(c.folder);
        Drain(watch);
        std::ofstream(c.folder + "/event-1") << "attached\n";
        ExpectOneChange(watch);
    }
}

}  // namespace
