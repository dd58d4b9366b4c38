/*
 * Kills writer processes at random moments, 300 times per test, and checks that no kill leaves a
 * broken file. The language file must be one of the three complete texts, with at most its
 * temporary file beside it. The recorder's state file must parse to a state that serialises back
 * to exactly the same text and stays attached. SpawnWriter forks a child that reports through a
 * pipe once its setup is done, and KillAtRandom then kills and reaps it.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "device/DravinProtocol.h"
#include "lang/CLangIni.h"
#include "recorder/StateCodec.h"
#include "recorder/StateStore.h"
#include "tests/recorder/RecorderFixture.h"
#include "tests/support/TempWorkDir.h"

namespace {

constexpr int kKills = 300;

// Starts a child that runs setup, tells the parent it is about to write, then
// loops over write until it is killed. Returns once the child is writing.
pid_t SpawnWriter(const std::function<bool()>& setup, const std::function<void(uint32_t)>& write) {
    int ready[2];
    // With the pipe, the parent waits until setup is finished, so each kill falls during the
    // writes rather than during loading or login.
    if (pipe(ready) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(ready[0]);
        // _exit ends the child without running exit handlers or destructors inherited from the
        // test process.
        if (!setup()) _exit(1);
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) _exit(1);
        // Writes with n = 0, 1, 2, … until the SIGKILL arrives.
        for (uint32_t n = 0;; ++n) write(n);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    EXPECT_TRUE(started) << "the writer could not start";
    return pid;
}

// Lets the writer run for a random moment, then kills it.
void KillAtRandom(pid_t writer, std::mt19937& random) {
    // Sleeps 0 to 2999 microseconds before the kill.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    ::kill(writer, SIGKILL);
    // Reaping the child ensures it is gone before the file is read.
    waitpid(writer, nullptr, 0);
}

// Builds the complete file for a selection of 0, 1 or 2, with CRLF line endings.
std::string LangFileWith(int sel) {
    return "; texts\r\n[LanguageType]\r\n0=English\r\n1=Deutsch\r\n2=end\r\n[LanguageSel]\r\nlangsel=" +
           std::to_string(sel) + "\r\n[English]\r\n0=Ready\r\n";
}

const std::vector<std::string> kLangFileAlone = {"lang.ini"};
const std::vector<std::string> kLangFileAndTemporary = {"lang.ini", "lang.ini.tmp"};

using KilledLangWriter = TempWorkDir;

TEST_F(KilledLangWriter, LeavesTheOldOrTheNewFileComplete) {
    WriteLangIni(LangFileWith(0));
    // A fixed seed repeats the same sleep lengths on every run.
    std::mt19937 random(2024);
    int changed = 0;
    for (int round = 0; round < kKills; ++round) {
        // Set inside the child after fork; only the child's copy is used.
        CLangIni* lang = nullptr;
        const pid_t writer = SpawnWriter(
            [&] {
                return (lang = new CLangIni(CLangIni::Load()))->GetLoadState() == CLangIni::LoadState::Loaded;
            },
            [&](uint32_t n) { lang->SaveLangSel(static_cast<int>(n % 2 + 1)); });
        KillAtRandom(writer, random);
        const std::string text = ReadFile(LangIniPath());
        // A partially written file would match none of the three complete texts.
        const bool complete = text == LangFileWith(0) || text == LangFileWith(1) || text == LangFileWith(2);
        ASSERT_TRUE(complete) << "round " << round << ":\n" << text;
        // Counts rounds in which the file no longer holds selection 0.
        changed += text != LangFileWith(0);
        // At most the one temporary file of the write that was killed.
        const auto entries = FolderEntries("config");
        ASSERT_TRUE(entries == kLangFileAlone || entries == kLangFileAndTemporary) << "round " << round;
    }
    // The writer did get to write, so the kills did land during writes.
    EXPECT_GT(changed, 0);
    // The next write removes what a kill left.
    CLangIni lang = CLangIni::Load();
    // Picks the selection that differs from the current one, so this save is a real write.
    lang.SaveLangSel(lang.LangSel() == 1 ? 2 : 1);
    EXPECT_EQ(FolderEntries("config"), kLangFileAlone);
}

using KilledRecorderWriter = RecorderFixture;

TEST_F(KilledRecorderWriter, LeavesTheOldOrTheNewMemoryComplete) {
    // Attaching first means the state file must still show attached after every kill.
    Control({"attach"});
    std::mt19937 random(99);
    const std::string statePath = StateStore(Dir()).StatePath();
    int changed = 0;
    for (int round = 0; round < kKills; ++round) {
        // The child opens the device and logs in with the default password before it starts
        // writing.
        const pid_t writer =
            SpawnWriter([] { return Open_Device() && Login(RecorderState::kDefaultPassword, 6); },
                        [](uint32_t n) {
                            // Keeps resolution within 0 to 3, which the check below relies on.
                            set_Resolution(n % 4);
                            set_SoundVolume((n + 1) % 4);
                        });
        // Read after the writer has started, so it may already include some of the child's writes.
        const std::string before = ReadFile(statePath);
        KillAtRandom(writer, random);
        const std::string text = ReadFile(statePath);
        const RecorderState state = StateCodec::Parse(text);
        // A cut or mixed write would not serialise back to the identical text.
        ASSERT_TRUE(StateCodec::Serialise(state) == text) << "round " << round << ":\n" << text;
        ASSERT_TRUE(state.attached) << "round " << round;
        ASSERT_LT(state.params[param::Resolution], 4u) << "round " << round;
        changed += text != before;
    }
    // At least one round must have changed the file, which proves the kills landed during writes.
    EXPECT_GT(changed, 0);
}

}  // namespace
