/*
 * Tests how the recorder treats its state folder and the files in it: state, lock, journal and the
 * temporary state.tmp. The fixture's direct calls (Open_Device, Login, Check_Device_state,
 * alert_passwd) and the control tool run through Tool or Control all use the folder Dir() names.
 * The cases cover folders and temporary files that are foreign, too open or links, a lock held by
 * another process, pipes and huge files where regular files are expected, the modes of newly
 * created folders and files, and the default folder. Setups that need root to give a file to
 * another user report false, and the test is skipped.
 */
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "device/DravinProtocol.h"
#include "fileio/FileDescriptor.h"
#include "recorder/StateStore.h"
#include "tests/recorder/RecorderFixture.h"
#include "tests/support/CaseName.h"
#include "tests/support/OtherUser.h"

namespace fs = std::filesystem;

namespace {

using testsupport::PrintTo;

constexpr char kNewPassword[] = "424242";

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    // Permission bits only, read with lstat so a link is not followed. Returns 0 when the path
    // does not exist.
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class RecorderFolder : public RecorderFixture {
protected:
    std::string PathIn(const std::string& name) const { return Dir() + "/" + name; }
    // A path beside the state folder, for the victim's other files.
    std::string Beside(const std::string& name) const { return Dir() + "-" + name; }
    // Removes the paths made beside Dir() before the fixture's own TearDown. Errors are ignored
    // because most tests never make them.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(Beside("victim"), ignored);
        fs::remove_all(Beside("private"), ignored);
        RecorderFixture::TearDown();
    }
};

struct RefusedCase {
    const char* name;
    // Makes the state folder unusable; false when this user cannot set it up.
    bool (*prepare)(const std::string& dir, const std::string& beside);
    // Text expected in the control tool's error output.
    const char* reason;
};

const RefusedCase kRefusedCases[] = {
    // Another user pre-created the folder and keeps a world-writable state.tmp in it.
    {"foreignFolder",
     [](const std::string& dir, const std::string&) {
         const std::string planted = dir + "/state.tmp";
         // fchmod after open sets exactly 0666, whatever bits the umask cleared at creation.
         const FileDescriptor file(open(planted.c_str(), O_WRONLY | O_CREAT, 0666));
         return file.IsOpen() && fchmod(file.Get(), 0666) == 0 && OtherUser::Give(planted) &&
                OtherUser::Give(dir);
     },
     "not to you"},
    {"writableByOthers",
     [](const std::string& dir, const std::string&) { return chmod(dir.c_str(), 0777) == 0; },
     "other users may write in it"},
    {"symbolicLink",
     [](const std::string& dir, const std::string& beside) {
         // The folder is replaced by a link to a private folder beside it, so the test can check
         // that nothing lands through the link.
         return rmdir(dir.c_str()) == 0 && mkdir(beside.c_str(), 0700) == 0 &&
                symlink(beside.c_str(), dir.c_str()) == 0;
     },
     "symbolic link"},
    {"regularFile",
     [](const std::string& dir, const std::string&) {
         // The folder becomes an empty regular file of the same name.
         return rmdir(dir.c_str()) == 0 &&
                FileDescriptor(open(dir.c_str(), O_WRONLY | O_CREAT, 0600)).IsOpen();
     },
     "not a folder"},
};

class RefusedRecorderFolder : public RecorderFolder, public ::testing::WithParamInterface<RefusedCase> {};

// No call answers, the control tool says why and exits 1, and nothing of the
// recorder's (least of all its password) lands in the folder.
TEST_P(RefusedRecorderFolder, AnswersNothingAndWritesNothing) {
    Control({"attach"});
    ASSERT_TRUE(Open_Device() && Login(RecorderState::kDefaultPassword, 6));
    // Saved while the folder still worked. The last check shows a password line was really written
    // there, so its absence after the refusal means something.
    const std::string state = ReadFile(PathIn("state"));
    fs::remove_all(Dir());
    // The folder is recreated empty and private, so that prepare alone makes it unusable.
    ASSERT_EQ(mkdir(Dir().c_str(), 0700), 0);
    if (!GetParam().prepare(Dir(), Beside("private")))
        GTEST_SKIP() << "needs root to make a file another user's";
    // The planted state.tmp text when Dir() is a folder, and empty when it is not.
    const auto before = fs::exists(Dir()) && fs::is_directory(Dir()) ? ReadFile(PathIn("state.tmp")) : "";

    EXPECT_FALSE(Check_Device_state());
    EXPECT_FALSE(alert_passwd(kNewPassword, 6));
    const ToolResult tool = Tool({"attach"});

    EXPECT_EQ(tool.status, 1);
    EXPECT_NE(tool.err.find(GetParam().reason), std::string::npos) << tool.err;
    // Checks both the folder and the link's target, so nothing may arrive by either path.
    for (const char* name : {"state", "lock", "journal"}) {
        EXPECT_FALSE(fs::exists(PathIn(name))) << name;
        EXPECT_FALSE(fs::exists(Beside("private") + "/" + name)) << name;
    }
    if (fs::is_directory(Dir())) {
        EXPECT_EQ(ReadFile(PathIn("state.tmp")), before);
    }
    EXPECT_NE(state.find("password="), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedRecorderFolder, ::testing::ValuesIn(kRefusedCases),
                         ::testing::PrintToStringParamName());

// Files found at the temporary name are never written through: a new private
// file takes their place.
TEST_F(RecorderFolder, PlantedTemporaryFileNeverSeesThePassword) {
    const std::string planted = PathIn("state.tmp");
    // Keeping a descriptor on the planted file lets the test see whatever reaches that inode, even
    // after the name is replaced.
    const FileDescriptor watch(open(planted.c_str(), O_RDWR | O_CREAT, 0666));
    ASSERT_TRUE(watch.IsOpen());
    fchmod(watch.Get(), 0666);
    OtherUser::Give(planted);
    AttachAndLogin();

    ASSERT_TRUE(alert_passwd(kNewPassword, 6));

    std::string seen(256, '\0');
    // pread returns 0 bytes, so the planted file stayed empty.
    EXPECT_EQ(pread(watch.Get(), seen.data(), seen.size(), 0), 0);
    EXPECT_EQ(State().password, kNewPassword);
    // The file that took the name is private.
    EXPECT_EQ(ModeOf(PathIn("state")), 0600u);
}

TEST_F(RecorderFolder, TemporaryLinkToAnotherFileIsNotFollowed) {
    const std::string victim = Beside("victim");
    const std::string content = "the victim's own file\n";
    {
        const FileDescriptor file(open(victim.c_str(), O_WRONLY | O_CREAT, 0600));
        ASSERT_TRUE(file.IsOpen());
        ASSERT_EQ(write(file.Get(), content.data(), content.size()), static_cast<ssize_t>(content.size()));
    }
    // The temporary name is a link to the victim's file beside the folder.
    ASSERT_EQ(symlink(victim.c_str(), PathIn("state.tmp").c_str()), 0);
    AttachAndLogin();

    ASSERT_TRUE(alert_passwd(kNewPassword, 6));

    EXPECT_EQ(ReadFile(victim), content);
    EXPECT_FALSE(fs::is_symlink(PathIn("state")));
    EXPECT_EQ(State().password, kNewPassword);
}

TEST_F(RecorderFolder, IsCreatedPrivateWithPrivateFiles) {
    // Two levels below Dir(), neither of which exists yet.
    const std::string dir = Dir() + "/new/recorder";
    setenv("VELMORA_RECORDER_DIR", dir.c_str(), 1);
    // A umask of 0 makes the checked modes come from the code, not from the mask. It is restored
    // before the checks.
    const mode_t oldMask = umask(0);

    ASSERT_EQ(Tool({"attach"}).status, 0);
    EXPECT_TRUE(Check_Device_state());

    umask(oldMask);
    EXPECT_EQ(ModeOf(dir), 0700u);
    EXPECT_EQ(ModeOf(Dir() + "/new"), 0700u);
    for (const char* name : {"state", "lock", "journal"}) EXPECT_EQ(ModeOf(dir + "/" + name), 0600u) << name;
}

// A lock held for ever by someone else delays a call by a bounded time only.
TEST_F(RecorderFolder, LockHeldByAnotherProcessFailsTheCallInsteadOfWaiting) {
    Control({"attach"});
    const FileDescriptor lock(open(PathIn("lock").c_str(), O_RDWR));
    ASSERT_TRUE(lock.IsOpen());
    // flock locks belong to the open file description, so the recorder's own open of lock
    // conflicts with this one even inside this process.
    ASSERT_EQ(flock(lock.Get(), LOCK_EX), 0);

    EXPECT_FALSE(Check_Device_state());
    const ToolResult tool = Tool({"status"});

    EXPECT_EQ(tool.status, 1);
    EXPECT_NE(tool.err.find("holds the lock"), std::string::npos) << tool.err;
    ASSERT_EQ(flock(lock.Get(), LOCK_UN), 0);
    // Once the lock is released, the same call succeeds again.
    EXPECT_TRUE(Check_Device_state());
}

TEST_F(RecorderFolder, PipeNamedStateFailsTheCallInsteadOfBlocking) {
    // Opening a FIFO for reading would wait for a writer, so the call must fail instead.
    ASSERT_EQ(mkfifo(PathIn("state").c_str(), 0600), 0);

    EXPECT_FALSE(Check_Device_state());
    const ToolResult tool = Tool({"status"});

    EXPECT_EQ(tool.status, 1);
    EXPECT_NE(tool.err.find("state: cannot be read"), std::string::npos) << tool.err;
}

struct JournalCase {
    const char* name;
    bool (*make)(const std::string& path);
};

const JournalCase kJournalCases[] = {
    {"pipe", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }},
    {"linkToDevZero", [](const std::string& path) { return symlink("/dev/zero", path.c_str()) == 0; }},
    {"sparseTerabyte",
     [](const std::string& path) {
         const FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT, 0600));
         return file.IsOpen() && ftruncate(file.Get(), off_t{1} << 40) == 0;
     }},
};

class BadJournal : public RecorderFolder, public ::testing::WithParamInterface<JournalCase> {};

// Calls go on without their journal lines; the control tool refuses to print it.
TEST_P(BadJournal, NeitherBlocksNorCrashes) {
    Control({"attach"});
    ASSERT_TRUE(GetParam().make(PathIn("journal")));

    // The call still succeeds, without its journal line.
    EXPECT_TRUE(Check_Device_state());
    const ToolResult tool = Tool({"journal"});

    EXPECT_EQ(tool.status, 1);
    EXPECT_NE(tool.err.find(": not a regular file of at most"), std::string::npos) << tool.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadJournal, ::testing::ValuesIn(kJournalCases),
                         ::testing::PrintToStringParamName());

// Without HOME the folder is the user's own home from the password database,
// never a shared folder; a relative XDG_STATE_HOME is ignored.
TEST_F(RecorderFolder, DefaultFolderLiesInTheUsersHome) {
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    const char* home = std::getenv("HOME");
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    const std::string savedHome = home ? home : "";
    const std::string savedStateHome = stateHome ? stateHome : "";
    // With no override and no HOME, the resolution has to fall back further. A relative
    // XDG_STATE_HOME must not be used.
    unsetenv("VELMORA_RECORDER_DIR");
    unsetenv("HOME");
    setenv("XDG_STATE_HOME", "relative/state", 1);

    const std::string dir = StateStore::ResolveDir();

    // Restored before the check, leaving the environment as it was found.
    if (home) setenv("HOME", savedHome.c_str(), 1);
    stateHome ? setenv("XDG_STATE_HOME", savedStateHome.c_str(), 1) : unsetenv("XDG_STATE_HOME");
    // The expected path is the password database's home directory followed by
    // .local/state/velmora-recorder.
    EXPECT_EQ(dir, std::string(user->pw_dir) + "/.local/state/velmora-recorder");
}

}  // namespace
