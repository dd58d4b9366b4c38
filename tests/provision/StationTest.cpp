/*
 * Drives the station command as a child process against the fixture's simulated recorder. Start
 * spawns it with its output in scratch files. Each Action waits, through WaitForLine, for the
 * station's next printing of a line, then plugs or unplugs the recorder, reconfigures it through
 * Control, or sends SIGINT; Finish reaps the process. Tests then check the exit status, parts of
 * the output, the audit records as Recorded condenses them, and, through ExpectNoPassword, that
 * neither password appears anywhere. Further tests cover rows kept across restarts, the core-dump
 * limit, where records go, a database outage and the help text.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "provision/AuditJournal.h"
#include "provision/TerminalText.h"
#include "store/Store.h"
#include "tests/provision/ProvisionFixture.h"
#include "tests/store/PostgresCluster.h"
#include "tests/support/CaseName.h"

// posix_spawn takes an explicit environment; the child gets the test's own through environ.
extern char** environ;

namespace {

using testsupport::PrintTo;

// ExpectNoPassword searches every output for these texts, so any appearance of them is a leak.
constexpr char kStationPassword[] = "Pw7Kq2";
constexpr char kNewPassword[] = "Zx4Mn8";
// These values give the "write resolution = 2" and "write timezone = +1" steps that cases wait on
// and slow down.
constexpr char kProfile[] = "[parameters]\nresolution = 2\n[clock]\ntime_zone = 1\n";
// Three rows, for the three recorders of the first cycle case; units are plugged in as
// VRxxx-000001 and leave with the row's officer number.
constexpr char kRoster[] = "device_number,officer_number\nVR101,000101\nVR102,000102\nVR103,000103\n";
// Its first row gives the device number that fresh units carry from the factory.
constexpr char kRosterFromTheFactoryNumber[] = "device_number,officer_number\nVR001,000101\nVR002,000102\n";
// Bounds each wait for a line and the wait for the station to exit.
constexpr auto kPatience = std::chrono::seconds(30);

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // Counts matches without overlap, searching on from the end of each one found.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// What the test does to the recorder once the station has said a line.
enum class Act {
    Plug,       // args: the ID text the recorder holds; then it is attached
    Unplug,     // detach
    Control,    // args: a control-tool command
    Interrupt,  // Ctrl-C
};

struct Action {
    const char* waitFor;  // the station's next such line to wait for; "" for none
    Act act;
    std::vector<std::string> args;
};

struct StationCase {
    const char* name;
    std::vector<std::string> options;  // after "station PROFILE --roster ROSTER"; "@name": a scratch file
    std::vector<Action> actions;
    // The exit status Finish must return.
    int status;
    std::vector<std::string> said;      // parts of the station's output
    std::vector<std::string> recorded;  // each audit record: "<device number after> <verdict>"
};

class StationTest : public ProvisionFixture {
protected:
    void SetUp() override {
        ProvisionFixture::SetUp();
        // Sets the password the simulated recorder takes, writes the files that cases refer to by
        // name, and detaches so each test starts with no recorder plugged in.
        Control({"set", "password", kStationPassword});
        Write("password", std::string(kStationPassword) + "\n");
        Write("p.toml", kProfile);
        Write("r.csv", kRoster);
        Write("factory.csv", kRosterFromTheFactoryNumber);
        Write("new-password", std::string(kNewPassword) + "\n");
        Control({"detach"});
    }

    void TearDown() override {
        // A station still running, because a test stopped early or Finish timed out, is killed and
        // reaped so it does not outlive the test.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        ProvisionFixture::TearDown();
    }

    void Start(const std::vector<std::string>& args) {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // stdin is /dev/null, and stdout and stderr go to files that are read back while the
        // station runs; O_TRUNC clears the previous run's output, which is why m_seen is cleared
        // as well.
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, Scratch("station-out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&files, 2, Scratch("station-err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> words = ProgramWords(args);
        std::vector<char*> argv;
        // argv points into words, which lives until posix_spawn returns; argv[0] is taken as the
        // path, since posix_spawn does not search PATH.
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&m_pid, argv[0], &files, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&files);
        m_seen.clear();
    }

    // The exit status once the station ends by itself; -1 when it does not.
    int Finish() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        int status = 0;
        // Polls every 20 ms. On timeout m_pid is kept, so TearDown kills the station; an end by a
        // signal also gives -1.
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Out() const { return ReadFile(Scratch("station-out")); }
    std::string Err() const { return ReadFile(Scratch("station-err")); }

    // Waits until the station has said the line once more than waited for so far.
    bool WaitForLine(const std::string& line) {
        // m_seen counts per line how often it has been waited for, so the second wait for "Plug in
        // a recorder." needs two of them in the output; the count rises even when the wait times
        // out.
        const size_t wanted = ++m_seen[line];
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (Occurrences(Out(), line) < wanted) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    void Do(const Action& action) {
        // An empty waitFor acts at once, right after the previous action.
        if (action.waitFor[0] != '\0') {
            // This ASSERT returns only from Do, so callers check HasFatalFailure to stop.
            ASSERT_TRUE(WaitForLine(action.waitFor))
                << "the station never said \"" << action.waitFor << "\" once more:\n"
                << Out();
        }
        switch (action.act) {
        case Act::Plug:
            // The ID text is set before attaching, so the station finds the recorder with it
            // already in place.
            Control({"set", "id_text", action.args.at(0)});
            Control({"attach"});
            break;
        case Act::Unplug:
            Control({"detach"});
            break;
        case Act::Control:
            Control(action.args);
            break;
        case Act::Interrupt:
            kill(m_pid, SIGINT);
            break;
        }
    }

    std::vector<std::string> Recorded() const {
        std::vector<std::string> recorded;
        // Each record is named by device_number_after when present, else device_number, else "?";
        // the wrong-password cases give "? FAILED" because no number was read.
        for (const auto& record : AuditRecords()) {
            recorded.push_back(record.value("device_number_after", record.value("device_number", "?")) + " " +
                               record["verdict"].get<std::string>());
        }
        return recorded;
    }

    // Everything the run wrote that a person or a log collector could read.
    void ExpectNoPassword() const {
        std::vector<std::pair<std::string, std::string>> outputs = {{"output", Out()},
                                                                    {"errors", Err()},
                                                                    {"audit log", ReadFile(AuditPath())},
                                                                    {"recorder journal",
                                                                     Tool({"journal"}).out}};
        // The audit records are also split into journal fields by AuditJournal::Fields, and each
        // field is searched.
        for (const auto& record : AuditRecords()) {
            for (const std::string& field : AuditJournal::Fields(record))
                outputs.emplace_back("journal field", field);
        }
        for (const auto& [where, text] : outputs) {
            EXPECT_FALSE(Contains(text, kStationPassword)) << "the password in the " << where;
            EXPECT_FALSE(Contains(text, kNewPassword)) << "the new password in the " << where;
        }
    }

    pid_t m_pid = 0;

private:
    std::map<std::string, size_t> m_seen;
};

class StationCycle : public StationTest, public ::testing::WithParamInterface<StationCase> {};

TEST_P(StationCycle, RunsRecorderAfterRecorder) {
    const StationCase& c = GetParam();
    // --journal goes before the command word, as an option of the whole program.
    std::vector<std::string> args = {"--journal", "station", Scratch("p.toml"), "--roster", Scratch("r.csv")};
    for (const std::string& option : c.options)
        args.push_back(option[0] == '@' ? Scratch(option.substr(1)) : option);
    Start(args);
    for (const Action& action : c.actions) {
        Do(action);
        // Stops the case at the first failed wait, since a failed ASSERT in Do cannot end this
        // test by itself.
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(Finish(), c.status) << Out() << Err();
    for (const std::string& part : c.said) EXPECT_TRUE(Contains(Out(), part)) << part << "\n" << Out();
    EXPECT_EQ(Recorded(), c.recorded);
    // The output is a file, so no colour sequence may appear in it.
    EXPECT_FALSE(Contains(Out(), "\033[")) << "no colour when the output is no terminal";
    ExpectNoPassword();
}

// A unit that comes back in the same run with the numbers it was given is called already done,
// writes nothing and adds no audit record. --count ends the station after that many units ended
// well; failed units do not count, so the refused-duplicate case needs a third plug. A delay set
// through Control slows one named recorder call so that an Unplug or Ctrl-C lands while it runs;
// the delay is set back to 0 before the retry. A unit that took its numbers before failing is
// named by them in the summary, while its audit record keeps the old device number.
const StationCase kCycles[] = {
    {"ThreeRecordersOneComingBackThenCtrlC",
     {},
     {{"Plug in a recorder.", Act::Plug, {"VR101-000001"}},
      {"Unplug it.", Act::Unplug, {}},
      {"Plug in a recorder.", Act::Plug, {"VR102-000001"}},
      {"Unplug it.", Act::Unplug, {}},
      {"Plug in a recorder.", Act::Plug, {"VR101-000101"}},
      {"Unplug it.", Act::Unplug, {}},
      {"Plug in a recorder.", Act::Plug, {"VR103-000001"}},
      {"Unplug it.", Act::Unplug, {}},
      {"Plug in a recorder.", Act::Interrupt, {}}},
     0,
     {"OK: recorder VR102 provisioned and verified",
      "Already done in this run: recorder VR101; nothing was written.",
      "Summary: 3 ended well, 0 failed.\n  VR101: done, then came back\n  VR102: done\n  VR103: done\n"},
     {"VR101 OK", "VR102 OK", "VR103 OK"}},
    {"CountEndsAfterTwoRecorders",
     {"--count", "2"},
     {{"Plug in a recorder.", Act::Plug, {"VR101-000001"}},
      {"Unplug it.", Act::Unplug, {}},
      {"Plug in a recorder.", Act::Plug, {"VR102-000001"}}},
     0,
     {"Summary: 2 ended well, 0 failed."},
     {"VR101 OK", "VR102 OK"}},
    {"CtrlCDuringARecorderFinishesItFirst",
     {},
     {{"Plug in a recorder.", Act::Control, {"delay", "set_Resolution", "1500"}},
      {"", Act::Plug, {"VR101-000001"}},
      {"Changes:", Act::Interrupt, {}}},
     0,
     {"  write resolution = 2 (1280x720 60fps) ... waiting for the recorder ... ok",
      "OK: recorder VR101 provisioned and verified\nUnplug it.\nSummary: 1 ended well"},
     {"VR101 OK"}},
    {"PulledMidWayThenDoneOnRetry",
     {"--count", "1"},
     {{"Plug in a recorder.", Act::Control, {"delay", "set_Timezone_info", "2500"}},
      {"", Act::Plug, {"VR101-000001"}},
      {"  write timezone = +1 ... ", Act::Unplug, {}},
      {"Plug in a recorder.", Act::Control, {"delay", "set_Timezone_info", "0"}},
      {"", Act::Plug, {"VR101-000001"}}},
     0,
     {"FAILED (the recorder was lost)\nFAILED: write timezone: the recorder was lost\n"
      "  Only partly set up: plug it in again to retry, or set it aside.\nPlug in a recorder.",
      "Summary: 1 ended well, 0 failed.\n  VR101: failed part-way, then done on retry\n"},
     {"VR101 FAILED", "VR101 OK"}},
    {"LostAfterThePasswordChangeStartsAfreshWithTheNewOne",
     {"--new-password-file", "@new-password", "--count", "1"},
     {{"Plug in a recorder.", Act::Control, {"delay", "get_id", "2500"}},
      {"", Act::Plug, {"VR101-000001"}},
      {"  login with the new password ... ok", Act::Unplug, {}},
      {"Plug in a recorder.", Act::Control, {"delay", "get_id", "0"}},
      // It comes back with the numbers it took before it was lost.
      {"", Act::Plug, {"VR101-000101"}}},
     0,
     {"FAILED: read back: the recorder was lost", "  VR101: failed part-way, then done on retry",
      "  login ... FAILED (wrong password; trying the new password)\n  open ... ok\n"
      "  login with the new password ... ok\n",
      "  password: already the new one\n", "OK: recorder VR101 provisioned and verified"},
     {"VR101 FAILED", "VR101 OK"}},
    {"TwoWrongPasswordsInARowStopTheStation",
     {},
     {{"Plug in a recorder.", Act::Control, {"set", "password", "000000"}},
      {"", Act::Plug, {"VR101-000001"}},
      {"Unplug it.", Act::Unplug, {}},
      {"Plug in a recorder.", Act::Plug, {"VR102-000001"}}},
     4,
     {"  login ... FAILED (wrong password)\nFAILED: login: wrong password\n"
      "  Not changed: it does not take this password; set it aside, or run again with its password.\n",
      "Two recorders in a row refused the password: it is likely wrong. The station stops; start it again "
      "with the right password.\nUnplug it.\nSummary: 0 ended well, 2 failed."},
     {"? FAILED", "? FAILED"}},
    {"WrongPasswordFailsAndTheStationGoesOn",
     {"--count", "1"},
     {{"Plug in a recorder.", Act::Control, {"set", "password", "000000"}},
      {"", Act::Plug, {"VR101-000001"}},
      {"Unplug it.", Act::Unplug, {}},
      {"Plug in a recorder.", Act::Control, {"set", "password", kStationPassword}},
      {"", Act::Plug, {"VR102-000001"}}},
     4,
     {"FAILED: login: wrong password",
      "Summary: 1 ended well, 1 failed.\n  (number not read): failed (login: wrong password)\n"
      "  VR102: done\n"},
     {"? FAILED", "VR102 OK"}},
    {"FreshUnitsWithTheFactoryNumberEachTakeARow",
     {"--roster", "@factory.csv", "--assign-next", "--count", "2"},
     {{"Plug in a recorder.", Act::Plug, {"VR001-000001"}},
      {"Unplug it.", Act::Unplug, {}},
      {"Plug in a recorder.", Act::Plug, {"VR001-000001"}}},
     0,
     {"numbers: VR001-000001 -> VR002-000102",
      "Summary: 2 ended well, 0 failed.\n  VR001: done\n  VR002: done\n"},
     {"VR001 OK", "VR002 OK"}},
    {"SecondUnitWithADeviceNumberAlreadyDoneIsRefused",
     {"--count", "2"},
     {{"Plug in a recorder.", Act::Plug, {"VR101-000001"}},
      {"Unplug it.", Act::Unplug, {}},
      {"Plug in a recorder.", Act::Plug, {"VR101-000007"}},
      {"Unplug it.", Act::Unplug, {}},
      {"Plug in a recorder.", Act::Plug, {"VR102-000001"}}},
     1,
     {"FAILED: the numbers VR101-000101 were given to another recorder; nothing was written",
      "Summary: 2 ended well, 1 failed.\n  VR101: done\n  VR101: failed (the numbers VR101-000101"},
     {"VR101 OK", "VR101 FAILED", "VR102 OK"}},
    {"AUnitFailingAfterItsNumbersIsNamedByThem",
     {"--assign-next", "--new-password-file", "@new-password"},
     {{"Plug in a recorder.", Act::Control, {"fail", "alert_passwd", "once"}},
      {"", Act::Plug, {"VR900-000009"}},
      {"Unplug it.", Act::Unplug, {}},
      {"Plug in a recorder.", Act::Interrupt, {}}},
     1,
     {"Summary: 0 ended well, 1 failed.\n  VR101: failed part-way (change password: the recorder refused it)"},
     {"VR900 FAILED"}},
};

INSTANTIATE_TEST_SUITE_P(Cycles, StationCycle, ::testing::ValuesIn(kCycles),
                         ::testing::PrintToStringParamName());

// With no roster, one unit pulled during the timezone write makes the station exit 3, and its
// single audit record ends with that step marked lost.
TEST_F(StationTest, PulledMidWayTheRecordSaysHowFarItGot) {
    Control({"delay", "set_Timezone_info", "2500"});
    Start({"station", Scratch("p.toml"), "--count", "1"});
    Do({"Plug in a recorder.", Act::Plug, {"VR101-000001"}});
    Do({"  write timezone = +1 ... ", Act::Unplug, {}});
    Do({"Plug in a recorder.", Act::Interrupt, {}});
    EXPECT_EQ(Finish(), 3) << Out() << "a unit that never ended well";
    const auto records = AuditRecords();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0]["exit_status"], 3);
    EXPECT_EQ(records[0]["steps"].back(), (nlohmann::json{{"step", "write timezone"}, {"result", "lost"}}));
}

TEST_F(StationTest, AssignNextGoesOnAfterARestart) {
    const std::vector<std::string> args = {"station",       Scratch("p.toml"), "--roster", Scratch("r.csv"),
                                           "--assign-next", "--count",         "1"};
    // Each pass starts a new station for one fresh unit, and the second pass gets the next row, so
    // rows already given out are remembered across runs.
    for (const char* expected : {"VR101-000101", "VR102-000102"}) {
        SCOPED_TRACE(expected);
        Control({"detach"});
        Control({"set", "id_text", "VR900-000009"});  // a fresh recorder
        Start(args);
        Do({"Plug in a recorder.", Act::Control, {"attach"}});
        EXPECT_EQ(Finish(), 0) << Out();
        // State().idText is what the simulated recorder holds after the run.
        EXPECT_EQ(State().idText, expected);
    }
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"VR101 OK", "VR102 OK"}));
}

TEST_F(StationTest, AfterARestartARecorderGivenARowKeepsIt) {
    const std::vector<std::string> args = {"station", Scratch("p.toml"), "--roster", Scratch("r.csv"),
                                           "--assign-next"};
    std::vector<std::string> once = args;
    once.insert(once.end(), {"--count", "1"});
    Start(once);
    Do({"Plug in a recorder.", Act::Plug, {"VR900-000009"}});
    ASSERT_EQ(Finish(), 0) << Out();
    Control({"detach"});
    std::vector<std::string> twice = args;
    twice.insert(twice.end(), {"--count", "2"});
    Start(twice);
    Do({"Plug in a recorder.", Act::Plug, {"VR101-000101"}});  // the same unit, back after the restart
    Do({"Unplug it.", Act::Unplug, {}});
    Do({"Plug in a recorder.", Act::Plug, {"VR900-000009"}});  // a fresh one
    EXPECT_EQ(Finish(), 0) << Out();
    EXPECT_TRUE(Contains(Out(), "Keeps its roster row VR101-000101, given to it before.")) << Out();
    EXPECT_TRUE(Contains(Out(), "Summary: 2 ended well, 0 failed.\n  VR101: done\n  VR102: done\n")) << Out();
    // Unlike a comeback within one run, the returning unit writes another OK record in the new
    // run.
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"VR101 OK", "VR101 OK", "VR102 OK"}));
}

// A core dump would hold the password the station keeps for recorder after recorder.
TEST_F(StationTest, WritesNoCoreDump) {
    Start({"station", Scratch("p.toml")});
    ASSERT_TRUE(WaitForLine("Plug in a recorder.")) << Out() << Err();
    // Read while the station waits for a recorder, before SIGINT ends it.
    const std::string limits = ReadFile("/proc/" + std::to_string(m_pid) + "/limits");
    kill(m_pid, SIGINT);
    EXPECT_EQ(Finish(), 0) << Out() << Err();
    const size_t line = limits.find("Max core file size");
    ASSERT_NE(line, std::string::npos) << limits;
    // After its label the limits line gives the soft limit, then the hard one; both must be 0.
    std::istringstream fields(limits.substr(line + std::string("Max core file size").size()));
    std::string soft;
    std::string hard;
    fields >> soft >> hard;
    EXPECT_EQ(soft, "0");
    EXPECT_EQ(hard, "0");
}

TEST_F(StationTest, SaysWhereRecordsGoAndWarnsOnceOfAJournalNotRunning) {
    Start({"--journal", "station", Scratch("p.toml"), "--roster", Scratch("r.csv"), "--count", "2"});
    for (const Action& action :
         {Action{"Plug in a recorder.", Act::Plug, {"VR101-000001"}}, Action{"Unplug it.", Act::Unplug, {}},
          Action{"Plug in a recorder.", Act::Plug, {"VR102-000001"}}}) {
        Do(action);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(Finish(), 0) << Out() << Err();
    const std::string out = Out();
    // Each location is printed once per run, not once per unit.
    EXPECT_EQ(Occurrences(out, "Store: sqlite:" + StorePath() + "\n"), 1U) << out;
    EXPECT_EQ(Occurrences(out, "Audit log: " + AuditPath() + "\n"), 1U) << out;
    // The warning is expected only where no journal is running, and then only once over two units.
    EXPECT_EQ(Occurrences(out, "--journal: no systemd journal is running"), AuditJournal::Running() ? 0U : 1U)
        << out;
    EXPECT_FALSE(Contains(out, "The journal did not take")) << out;
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"VR101 OK", "VR102 OK"}));
}

// The database server going away mid-shift: a recorder plugged in meanwhile is
// left untouched and said to be so, and once the server is back the station
// goes on by itself.
TEST_F(StationTest, GoesOnByItselfOnceTheDatabaseServerIsBack) {
    std::string failure;
    // The test is skipped when no PostgreSQL server can start here; the server is stopped and
    // started again while the station runs.
    const std::unique_ptr<PostgresCluster> cluster = PostgresCluster::Start(false, failure);
    if (!cluster) GTEST_SKIP() << "PostgreSQL cannot be started here: " << failure;
    const std::string database = cluster->CreateDatabase();
    ASSERT_FALSE(database.empty()) << "no database could be created in the cluster";
    const std::string uri = cluster->Uri(database, database);
    Store(StoreLocation::Parse(uri)).Init();
    // Calls other than the look for a recorder that every wait makes.
    const auto calls = [&] {
        std::vector<std::string> made;
        for (const std::string& entry : JournalEntries()) {
            if (entry.rfind("Check_Device_state", 0) != 0) made.push_back(entry);
        }
        return made;
    };
    Start({"--store", uri, "station", Scratch("p.toml"), "--roster", Scratch("r.csv"), "--count", "2"});
    Do({"Plug in a recorder.", Act::Plug, {"VR101-000001"}});
    Do({"Unplug it.", Act::Unplug, {}});
    ASSERT_TRUE(cluster->StopServer());
    // This snapshot is taken after the server stops; finding the same list after the plug shows
    // that no call beyond the look for a recorder was made.
    const std::vector<std::string> before = calls();
    Do({"Plug in a recorder.", Act::Plug, {"VR102-000001"}});
    ASSERT_TRUE(
        WaitForLine("FAILED: the database server cannot be reached; the recorder was not touched\n"
                    "  Not changed: plug it in again once the database server answers.\n"))
        << Out() << Err();
    EXPECT_EQ(calls(), before) << "a call reached the recorder";
    Do({"Unplug it.", Act::Unplug, {}});
    ASSERT_TRUE(cluster->StartServer());
    Do({"Plug in a recorder.", Act::Plug, {"VR102-000001"}});
    // The unit plugged in during the outage had no numbers read: one that did not end well.
    EXPECT_EQ(Finish(), 1) << Out() << Err();
    EXPECT_TRUE(Contains(Out(), "the database server cannot be reached: connection to server")) << Out();
    EXPECT_TRUE(Contains(Out(),
                         "Summary: 2 ended well, 1 failed.\n  VR101: done\n  (number not read): failed "
                         "(the database server cannot be reached; the recorder was not touched)\n"
                         "  VR102: done\n"))
        << Out();
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"VR101 OK", "VR102 OK"}));
    // Both units that ended well are in the database.
    EXPECT_EQ(Store(StoreLocation::Parse(uri)).Records("", "9999").size(), 2U);
}

struct HelpCase {
    const char* name;
    std::vector<std::string> args;
};

class HelpText : public StationTest, public ::testing::WithParamInterface<HelpCase> {};

// Both help texts must list every exit status and the rule for station's status.
TEST_P(HelpText, SaysTheExitStatuses) {
    const Run run = Program(GetParam().args);
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* line :
         {"  0  done and verified\n", "  1  the recorder refused a step, or a value read back differs\n",
          "  2  bad usage, profile or roster",
          "  3  no recorder, it was lost mid-way, or another program holds it\n",
          "  4  the recorder refused the password\n",
          "station ends with 0 when every unit ended well (done on a retry counts), else\n"}) {
        EXPECT_TRUE(Contains(run.out, line)) << line << "\n" << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, HelpText,
                         ::testing::Values(HelpCase{"Program", {"--help"}},
                                           HelpCase{"Station", {"station", "--help"}}),
                         ::testing::PrintToStringParamName());

TEST_F(StationTest, NoHelpLineIsWiderThanATerminal) {
    // The help of every command is checked.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"},
                                               {"show", "--help"},
                                               {"export", "--help"},
                                               {"apply", "--help"},
                                               {"station", "--help"},
                                               {"check", "--help"},
                                               {"verify", "--help"},
                                               {"report", "--help"},
                                               {"store", "init", "--help"},
                                               {"roster", "import", "--help"},
                                               {"roster", "list", "--help"},
                                               {"roster", "release", "--help"},
                                               {"roster", "--help"}}) {
        const Run run = Program(args);
        EXPECT_EQ(run.status, 0) << args.front() << ": " << run.err;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(terminaltext::Columns(line), 80U) << args.front() << ": " << line;
    }
}

}  // namespace
