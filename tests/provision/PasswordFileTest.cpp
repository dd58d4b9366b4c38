/*
 * Gives --password-file or --new-password-file a file that holds the right password but has been
 * made unsafe. The run must end with status 2 and an error naming the option, the path and the
 * problem, with no call journaled and the password nowhere in the output. Each UnsafePasswordFile
 * pairs a spoil function, which alters the freshly written file in place, with the problem text
 * expected. A last test checks that a file readable only by its owner is accepted.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/provision/ProvisionFixture.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

// User and group id that AnotherUsers hands to chown.
constexpr uid_t kNobody = 65534;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// One unsafe-file case: the option that names the file, how the file is spoiled, and the expected
// message.
struct UnsafePasswordFile {
    const char* name;
    const char* option;
    // Makes the file at path unsafe; false when this user cannot (no root to give it away).
    bool (*spoil)(const std::string& path);
    const char* problem;  // after "<option> <path>: "
};

class PasswordFileTest : public ProvisionFixture, public ::testing::WithParamInterface<UnsafePasswordFile> {};

// The password is good and the recorder takes it: only the file's safety ends the run.
TEST_P(PasswordFileTest, UnsafeFileExitsTwoBeforeAnyCall) {
    const std::string file = Write("secret", std::string(kPassword) + "\n");
    // Any failing spoil skips the case rather than failing it; for AnotherUsers this happens
    // whenever the test does not run with effective uid 0.
    if (!GetParam().spoil(file)) GTEST_SKIP() << "only root can give a file to another user";
    // An empty profile leaves the file's safety as the only reason to refuse.
    const Run run = Program({GetParam().option, file, "apply", Write("p.toml", "")});
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    // The message has the form "<option> <path>: <problem>" and is searched for, not compared
    // whole. So the shorter problem texts also pass when a hint follows them.
    EXPECT_TRUE(Contains(run.err, std::string(GetParam().option) + " " + file + ": " + GetParam().problem))
        << run.err;
    EXPECT_TRUE(JournalEntries().empty()) << "a call reached the recorder: " << JournalEntries().front();
    // The file holds kPassword, so finding it in neither stream shows the contents were never
    // echoed.
    EXPECT_FALSE(Contains(run.out + run.err, kPassword)) << "the password was shown";
}

// Each chmod keeps the owner's read and write bits: 0644 adds read for others, 0640 read for the
// group, 0602 write for others.
bool ReadableByOthers(const std::string& path) { return chmod(path.c_str(), 0644) == 0; }
bool ReadableByTheGroup(const std::string& path) { return chmod(path.c_str(), 0640) == 0; }
bool WritableByOthers(const std::string& path) { return chmod(path.c_str(), 0602) == 0; }
// The real file moves to "<path>.target" and a symlink takes its name, so the password stays
// reachable and the link alone is the fault.
bool ALinkToIt(const std::string& path) {
    const std::string target = path + ".target";
    return rename(path.c_str(), target.c_str()) == 0 && symlink(target.c_str(), path.c_str()) == 0;
}
// The password file is removed and a FIFO takes its place; opening a FIFO for reading blocks until
// a writer appears, so the type must be checked first.
bool AFifo(const std::string& path) { return unlink(path.c_str()) == 0 && mkfifo(path.c_str(), 0600) == 0; }
// Same as AFifo, with a directory in place of the file.
bool AFolder(const std::string& path) { return unlink(path.c_str()) == 0 && mkdir(path.c_str(), 0700) == 0; }
bool AnotherUsers(const std::string& path) {
    return geteuid() == 0 && chown(path.c_str(), kNobody, kNobody) == 0;
}

// Only the first case of each option checks the chmod hint; the others check the leading part of
// the problem only.
const UnsafePasswordFile kUnsafeFiles[] = {
    {"ReadableByOthers", "--password-file", ReadableByOthers,
     "others can read or change it; make it private with: chmod 600 "},
    {"ReadableByTheGroup", "--password-file", ReadableByTheGroup, "others can read or change it"},
    {"WritableByOthers", "--password-file", WritableByOthers, "others can read or change it"},
    {"Link", "--password-file", ALinkToIt, "a link, which is never followed; name the file itself"},
    {"Fifo", "--password-file", AFifo, "not a regular file"},
    {"Folder", "--password-file", AFolder, "not a regular file"},
    {"AnotherUsersFile", "--password-file", AnotherUsers, "belongs to another user"},
    {"NewPasswordReadableByOthers", "--new-password-file", ReadableByOthers,
     "others can read or change it; make it private with: chmod 600 "},
    {"NewPasswordThroughALink", "--new-password-file", ALinkToIt, "a link, which is never followed"},
};

INSTANTIATE_TEST_SUITE_P(Files, PasswordFileTest, ::testing::ValuesIn(kUnsafeFiles),
                         ::testing::PrintToStringParamName());

class PrivatePasswordFileTest : public ProvisionFixture {};

// Mode 0400 has no write bit, yet "show", which needs the password, must still succeed.
TEST_F(PrivatePasswordFileTest, ReadOnlyForItsOwnerIsRead) {
    const std::string file = Write("secret", std::string(kPassword) + "\n");
    ASSERT_EQ(chmod(file.c_str(), 0400), 0);
    const Run run = Program({"--password-file", file, "show"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
}

}  // namespace
