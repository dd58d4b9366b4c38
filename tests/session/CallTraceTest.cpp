/*
 * Tests the call trace: once CallTrace::Start succeeds, each recorder call a Session makes is
 * appended to a file as one line with its time, call, masked arguments, result and duration, until
 * CallTrace::Stop. The fixture's TearDown calls Stop before the recorder fixture's own teardown.
 * The virtual recorder is driven through Control from RecorderFixture, and a TempFolder gives each
 * test its own trace path. Parameterised suites plant paths that Start must refuse and files grown
 * close to CallTrace::kSizeLimit to check the cut line. A last test covers CallTrace::Quoted.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "session/CallTrace.h"
#include "session/Session.h"
#include "tests/recorder/RecorderFixture.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::PrintTo;
using Result = Session::Result;

// Set on the virtual recorder and used for Login; every trace line is later searched for it to
// show it was masked.
constexpr char kRecorderPassword[] = "Pw7Kq2";
// Sent by ChangePassword; the check further down searches for the same six characters as a narrow
// literal, since the trace lines are bytes.
constexpr char16_t kNewPassword[] = u"Zx4Mn8";

// Reads the file as lines without their newlines; a file that cannot be opened gives an empty
// vector, because the first getline already fails.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

class CallTraceTest : public RecorderFixture {
protected:
    // Stop comes first, so no later test in the process finds a trace still active and pointing
    // into this test's folder.
    void TearDown() override {
        CallTrace::Stop();
        RecorderFixture::TearDown();
    }

    // Each test's trace lives in its own temporary folder, so Start sees either nothing there or
    // only what the test planted.
    std::string TracePath() const { return (m_folder.Path() / "trace.log").string(); }

    TempFolder m_folder{"velmora-trace"};
};

// One line per call: time, function, arguments, result, duration; never a password.
TEST_F(CallTraceTest, EveryCallIsOneLineWithThePasswordsMasked) {
    // The password is set and the recorder attached before the session exists, so Open and Login
    // succeed.
    Control({"set", "password", kRecorderPassword});
    Control({"attach"});
    std::string problem;
    // Start must succeed before the Session makes its first call; problem holds the reason when it
    // does not.
    ASSERT_TRUE(CallTrace::Start(TracePath(), problem)) << problem;
    Session session;
    ASSERT_EQ(session.Open(), Result::Done);
    ASSERT_EQ(session.Login(std::string(kRecorderPassword)), Result::Done);
    ASSERT_EQ(session.ChangePassword(std::u16string(kNewPassword)), Result::Done);
    std::u16string device;
    std::u16string officer;
    ASSERT_EQ(session.GetId(device, officer), Result::Done);
    // The next get_time fails once, so GetClock is Refused; the expected calls show that the
    // session then asks Check_Device_state, which gives a sixth line.
    Control({"fail", "get_time", "once"});
    CalendarTime time;
    EXPECT_EQ(session.GetClock(time), Result::Refused);

    // The trace must be private to its owner: permission bits exactly 0600.
    struct stat info {};
    ASSERT_EQ(stat(TracePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    const std::vector<std::string> lines = Lines(TracePath());
    // Expected substrings, in order: passwords show as six asterisks and their length, get_id
    // shows its quoted text and length, and get_time is matched only up to its parenthesis because
    // its argument is not fixed.
    const std::vector<std::string> calls = {
        "Open_Device()", "Login(******, 6)",    "alert_passwd(******, 6)", "get_id(\"VR001-000001\", 12)",
        "get_time(",     "Check_Device_state()"};
    ASSERT_EQ(lines.size(), calls.size());
    // Each line: a UTC time with milliseconds, the call with its arguments in parentheses, the
    // boolean result, and the duration in milliseconds with three decimals.
    const std::regex shape(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \w+\(.*\) -> (true|false) \d+\.\d{3} ms)");
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], shape)) << lines[i];
        EXPECT_NE(lines[i].find(calls[i]), std::string::npos) << lines[i];
    }
    // The fifth line is the get_time call that was made to fail.
    EXPECT_NE(lines[4].find("-> false"), std::string::npos) << lines[4];
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(kRecorderPassword), std::string::npos) << line;
        EXPECT_EQ(line.find("Zx4Mn8"), std::string::npos) << line;
    }
}

// A file that is already there and that only its owner may use is kept and appended to, not
// replaced.
TEST_F(CallTraceTest, AnExistingPrivateFileIsAppendedTo) {
    // O_EXCL makes the test create the file itself, fresh and with mode 0600.
    const int fd = open(TracePath().c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "earlier\n", 8), 8);
    close(fd);
    std::string problem;
    ASSERT_TRUE(CallTrace::Start(TracePath(), problem)) << problem;
    // Attached on a temporary Session makes a single recorder call, Check_Device_state, which is
    // false because nothing was attached.
    Session().Attached();
    const std::vector<std::string> lines = Lines(TracePath());
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0], "earlier");
    EXPECT_NE(lines[1].find("Check_Device_state() -> false"), std::string::npos) << lines[1];
}

// One planted path: name names the case, and reason must appear in the problem text Start gives
// back.
struct UnusableTrace {
    const char* name;
    // Puts something at path that must not be used as the trace.
    std::function<void(const std::string& path)> plant;
    const char* reason;
};

class UnusableTraceTest : public CallTraceTest, public ::testing::WithParamInterface<UnusableTrace> {};

TEST_P(UnusableTraceTest, IsRefusedAndNothingIsWritten) {
    const std::string path = TracePath();
    GetParam().plant(path);
    std::string problem;
    EXPECT_FALSE(CallTrace::Start(path, problem));
    EXPECT_NE(problem.find(GetParam().reason), std::string::npos) << problem;
    EXPECT_FALSE(CallTrace::Active());
    // Had Start followed the dangling link, this call would create the .target file that the next
    // check looks for.
    Session().Attached();
    EXPECT_FALSE(std::filesystem::exists(TracePath() + ".target"));
}

// Makes a new file with exactly the given mode; fchmod is needed because open's mode is reduced by
// the umask, while fchmod sets the bits as given.
void MakeFile(const std::string& path, mode_t mode) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fchmod(fd, mode), 0);
    close(fd);
}

// Paths Start must refuse: a dangling link, a link even to a private file, a file with group or
// other bits, a folder, and a FIFO that no process reads.
const UnusableTrace kUnusableTraces[] = {
    {"LinkToAFileNotYetThere",
     [](const std::string& path) { ASSERT_EQ(symlink((path + ".target").c_str(), path.c_str()), 0); },
     "a symbolic link"},
    {"LinkToAPrivateFile",
     [](const std::string& path) {
         // The link's target would itself be acceptable, so here the refusal can only come from
         // the link.
         MakeFile(path + ".other", 0600);
         ASSERT_EQ(symlink((path + ".other").c_str(), path.c_str()), 0);
     },
     "a symbolic link"},
    {"FileOthersMayRead", [](const std::string& path) { MakeFile(path, 0644); },
     "others may read or write it"},
    {"Folder", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }, "Is a directory"},
    {"FifoWithoutReader", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, ""},
};

// Each instance is named by printing its parameter through the PrintTo brought in at the top.
INSTANTIATE_TEST_SUITE_P(Files, UnusableTraceTest, ::testing::ValuesIn(kUnusableTraces),
                         ::testing::PrintToStringParamName());

struct NearlyFullTrace {
    const char* name;
    off_t room;                         // bytes left below the size limit when the trace starts
    std::vector<std::string> appended;  // what each appended line holds
};

class NearlyFullTraceTest : public CallTraceTest, public ::testing::WithParamInterface<NearlyFullTrace> {};

// Three calls recorded into a file grown (sparse) to just below the limit: the
// file never passes it, and the line that does not fit becomes the cut line.
TEST_P(NearlyFullTraceTest, StopsAtTheSizeLimitWithOneCutLine) {
    // The file starts kSizeLimit minus room bytes long; with room 200 it stands 200 bytes below
    // the limit, so every appended line must fit in those 200 bytes.
    const off_t start = CallTrace::kSizeLimit - GetParam().room;
    MakeFile(TracePath(), 0600);
    // truncate grows the empty file sparsely, so the size near the limit costs no disk space.
    ASSERT_EQ(truncate(TracePath().c_str(), start), 0);
    std::string problem;
    ASSERT_TRUE(CallTrace::Start(TracePath(), problem)) << problem;
    // Three Attached calls, each of which gives one Check_Device_state line if it fits.
    for (int call = 0; call < 3; ++call) Session().Attached();

    EXPECT_LE(std::filesystem::file_size(TracePath()), static_cast<uintmax_t>(CallTrace::kSizeLimit));
    std::ifstream file(TracePath());
    // Only what was appended is read back; the zero bytes before start are skipped.
    file.seekg(start);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), GetParam().appended.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NE(lines[i].find(GetParam().appended[i]), std::string::npos) << lines[i];
    }
}

// kCall is each recorded call's fragment; kCut is the last line, written in place of the first
// line that does not fit.
constexpr char kCall[] = "Check_Device_state() -> false";
constexpr char kCut[] = "trace cut: the file reached 16 MiB, later calls are not recorded";

// The rooms lie between the thresholds: enough for all three lines, for one call line and then the
// cut line, for the cut line alone, and for nothing at all.
const NearlyFullTrace kNearlyFullTraces[] = {
    {"RoomForEveryCall", 4096, {kCall, kCall, kCall}},
    {"RoomForOneCallThenTheCutLine", 200, {kCall, kCut}},
    {"RoomForTheCutLineOnly", 120, {kCut}},
    {"NoRoomAtAll", 10, {}},
};

INSTANTIATE_TEST_SUITE_P(Files, NearlyFullTraceTest, ::testing::ValuesIn(kNearlyFullTraces),
                         ::testing::PrintToStringParamName());

TEST(CallTraceQuoted, ARecordersTextStaysOnOneLine) {
    // The 10-byte view holds an embedded NUL, and the expected text ends before it: a quote and a
    // backslash get a backslash, the newline and the high byte become \x with two upper-case hex
    // digits, and the whole is put in double quotes.
    EXPECT_EQ(CallTrace::Quoted(std::string_view("VR\"1\\\n\xe9\0rest", 10)), R"("VR\"1\\\x0A\xE9")");
}

}  // namespace
