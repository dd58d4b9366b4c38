/*
 * Tests that recorder state lives in the shared folder and stays consistent across processes. It
 * checks persistence between a child, the tool and the test process; locking under two concurrent
 * writers; completeness when a writer is killed with SIGKILL; and the event folder changing with
 * attach, detach and enter_udisk. Children are forked by ChildProcess::Spawn running a lambda
 * whose result gives their success.
 */
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "device/DravinProtocol.h"
#include "recorder/StateCodec.h"
#include "recorder/StateStore.h"
#include "tests/recorder/RecorderFixture.h"
#include "tests/support/ChildProcess.h"

// The virtual recorder's own extra export.
extern "C" const char* VirtualRecorder_EventFolder();

namespace {

// Names starting with '.' are skipped, which also drops . and .. A folder that cannot be opened
// gives an empty set.
std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') names.insert(entry->d_name);
        }
        closedir(dir);
    }
    return names;
}

bool OpenAndLogin() { return Open_Device() && Login(RecorderState::kDefaultPassword, 6); }

using RecorderProcesses = RecorderFixture;

TEST_F(RecorderProcesses, MemoryPersistsAcrossProcesses) {
    Control({"attach"});
    // The child opens, logs in and sets the resolution. The tool then reads it back, and in the
    // other direction the test process logs in itself to read what the tool set.
    ASSERT_TRUE(
        ChildProcess::Succeeded(ChildProcess::Spawn([] { return OpenAndLogin() && set_Resolution(3); })));
    const ToolResult status = Tool({"status"});
    ASSERT_EQ(status.status, 0) << status.err;
    EXPECT_NE(status.out.find("\nresolution=3\n"), std::string::npos) << status.out;

    ASSERT_EQ(Tool({"set", "sound_volume", "1"}).status, 0);
    ASSERT_TRUE(OpenAndLogin());
    uint32_t value = 0;
    ASSERT_TRUE(get_SoundVolume(&value));
    EXPECT_EQ(value, 1u);
}

// Each process keeps changing its own parameter; with the lock, neither write
// ever undoes the other's.
TEST_F(RecorderProcesses, TwoProcessesAtOnceLoseNoUpdate) {
    // The final values are (100 - 1) % 4 = 3 for resolution and 100 % 4 = 0 for sound volume.
    constexpr int kRounds = 100;
    Control({"attach"});
    const pid_t first = ChildProcess::Spawn([] {
        bool ok = OpenAndLogin();
        // Writing set && ok keeps calling the setter after a failure, so every round is
        // journalled.
        for (int i = 0; i < kRounds; ++i) ok = set_Resolution(i % 4) && ok;
        return ok;
    });
    const pid_t second = ChildProcess::Spawn([] {
        bool ok = OpenAndLogin();
        for (int i = 0; i < kRounds; ++i) ok = set_SoundVolume((i + 1) % 4) && ok;
        return ok;
    });
    ASSERT_TRUE(ChildProcess::Succeeded(first));
    ASSERT_TRUE(ChildProcess::Succeeded(second));
    const RecorderState state = State();
    EXPECT_EQ(state.params[param::Resolution], (kRounds - 1) % 4u);
    EXPECT_EQ(state.params[param::SoundVolume], kRounds % 4u);
    const auto entries = JournalEntries();
    // 2 × 102 = 204 entries: each child's Open_Device, Login and 100 setter calls.
    EXPECT_EQ(entries.size(), 2u * (kRounds + 2));
    for (const std::string& entry : entries) {
        EXPECT_TRUE(entry.ends_with("-> true")) << entry;
    }
}

// A writer killed at any moment leaves either the state before or after its
// write, complete.
TEST_F(RecorderProcesses, AWriterKilledMidWriteLeavesACompleteState) {
    const auto Version = [](uint64_t n) {
        // The decimal number plus kMaxTextBytes - 20 'v's stays within the text limit for any
        // uint64_t, whose largest value has 20 digits.
        return std::to_string(n) + std::string(StateCodec::kMaxTextBytes - 20, 'v');
    };
    std::mt19937 random(12345);
    uint64_t round = 0;
    for (int kill = 0; kill < 40; ++kill) {
        // The child works on its own copy of round, starting where the previous writer's last
        // complete state left off.
        const pid_t writer = ChildProcess::Spawn([&] {
            for (uint64_t n = round;; ++n) {
                StateStore(Dir()).Update([&](RecorderState& s) {
                    s.firmwareVersion = Version(n);
                    s.generation = n;
                });
            }
            return true;
        });
        // The kill lands at a random point between 0 and 20 ms into the writing.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);

        const std::string text = ReadFile(StateStore(Dir()).StatePath());
        if (text.empty()) continue;  // killed before its first write
        const RecorderState state = StateCodec::Parse(text);
        // A round trip through Parse and Serialise that gives the same text shows the file is
        // complete. A firmware version matching the generation shows both fields came from the
        // same write.
        EXPECT_TRUE(StateCodec::Serialise(state) == text) << "round " << kill;
        EXPECT_TRUE(state.firmwareVersion == Version(state.generation)) << "round " << kill;
        // Starting the next writer just past the last generation keeps generations rising across
        // the rounds.
        round = state.generation + 1;
    }
}

TEST_F(RecorderProcesses, TheEventFolderChangesOnEveryAttachAndDetach) {
    const std::string folder = VirtualRecorder_EventFolder();
    // The event folder must lie inside the fixture's recorder folder.
    EXPECT_EQ(folder.rfind(Dir(), 0), 0u) << folder;
    std::set<std::string> seen = {""};
    const auto Changed = [&] {
        const auto now = Entries(folder);
        const std::string names = now.empty() ? "" : *now.begin();
        // A change means the folder holds at most one entry, under a name not seen before. The
        // empty name counts as seen from the start, so an attach must create an entry, and a
        // repeated attach changes nothing.
        return now.size() <= 1 && seen.insert(names).second;
    };
    Control({"attach"});
    EXPECT_TRUE(Changed());
    Control({"attach"});
    EXPECT_FALSE(Changed());
    ASSERT_EQ(Tool({"detach"}).status, 0);
    EXPECT_TRUE(Changed());
    Control({"attach"});
    EXPECT_TRUE(Changed());
    ASSERT_TRUE(OpenAndLogin());
    ASSERT_TRUE(enter_udisk());
    EXPECT_TRUE(Changed());
}

}  // namespace
