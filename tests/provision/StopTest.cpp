/*
 * Runs the provisioning program in the background against the simulated recorder and checks how it
 * ends when signals arrive, when its piped output is closed, or when the audit log is replaced by
 * a link between recorders. StopTest writes the profile and roster in SetUp, and Start launches
 * apply or station on them. Each test first slows or stalls one recorder call through Control, so
 * the disturbance lands mid-run. A first SIGINT, SIGTERM or SIGHUP must let the current recorder
 * finish with exit 0 and one OK record. A second signal while a call hangs must abandon it with
 * exit 5 and an ABANDONED record.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/provision/ProvisionFixture.h"
#include "tests/support/BackgroundProgram.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

// Resolution 2 and time zone 1 are what a finished recorder must show. They are also what the
// abandon output names as "write resolution = 2" and "write timezone = +1".
constexpr char kProfile[] = "[parameters]\nresolution = 2\n[clock]\ntime_zone = 1\n";
// Only the first row is used: VR001 with officer 000101 becomes the id text "VR001-000101" checked
// after a run.
constexpr char kRoster[] = "device_number,officer_number\nVR001,000101\nVR002,000102\n";
// Longer than the test waits for the program to end: a call that the program
// waited out would fail the test.
constexpr char kHang[] = "60000";
// A delay the run outlasts: set_Resolution is still in progress when the test signals after
// "Changes:", yet the program can still finish within the test's wait.
constexpr char kSlow[] = "1500";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// velmora-provision ended or interrupted by what happens to its terminal and
// its output: every recorder it touched gets a record.
class StopTest : public ProvisionFixture {
protected:
    // Start and the tests refer to these scratch files by name, so they must exist before any
    // program is launched.
    void SetUp() override {
        ProvisionFixture::SetUp();
        Write("p.toml", kProfile);
        Write("r.csv", kRoster);
    }

    // apply or station on the attached recorder; station stops after it.
    std::unique_ptr<BackgroundProgram> Start(
        const std::string& command, BackgroundProgram::Output output = BackgroundProgram::Output::File,
        const std::vector<std::string>& more = {}) const {
        std::vector<std::string> args = {command, Scratch("p.toml"), "--roster", Scratch("r.csv")};
        // A bare station run is capped at one recorder so it stops by itself. Any extra arguments
        // replace that cap, so a caller that passes some must give its own --count, as the link
        // test does with 2.
        if (command == "station" && more.empty()) args.insert(args.end(), {"--count", "1"});
        args.insert(args.end(), more.begin(), more.end());
        // Standard output and error go to the scratch files "out" and "err"; with Output::Pipe,
        // the output is a pipe the test can close.
        auto program =
            std::make_unique<BackgroundProgram>(ProgramWords(args), Scratch("out"), Scratch("err"), output);
        // EXPECT rather than ASSERT because this helper returns a value, which an ASSERT could not
        // allow.
        EXPECT_TRUE(program->Started());
        return program;
    }

    // The recorder at hand was finished: provisioned, verified and recorded.
    void ExpectFinishedAndRecorded() const {
        // Checks the fixture recorder and the audit log after a run that was allowed to complete,
        // including that exactly one record was written.
        const RecorderState state = State();
        EXPECT_EQ(state.params[param::Resolution], 2U);
        EXPECT_EQ(state.idText, "VR001-000101");
        const auto records = AuditRecords();
        // ASSERT so that records[0] is only read when it exists.
        ASSERT_EQ(records.size(), 1U);
        EXPECT_EQ(records[0]["verdict"], "OK");
    }
};

// One finishing case: the command to run and the single signal sent while the first recorder is
// being changed.
struct FinishCase {
    const char* name;
    const char* command;
    int signal;
};

class FinishesTheRecorderAtHand : public StopTest, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(FinishesTheRecorderAtHand, ThenStops) {
    // Slowing set_Resolution keeps the program busy on the first recorder when the signal lands
    // just after it prints "Changes:".
    Control({"delay", "set_Resolution", kSlow});
    const auto program = Start(GetParam().command);
    ASSERT_TRUE(program->WaitFor("Changes:")) << program->Out() << program->Err();
    // One signal only asks for a stop: the program must announce it and still complete VR001
    // before exiting 0.
    program->Signal(GetParam().signal);
    ASSERT_TRUE(program->WaitFor("Stopping after this recorder.")) << program->Out();
    EXPECT_EQ(program->Finish(), 0) << program->Out() << program->Err();
    EXPECT_TRUE(Contains(program->Out(), "OK: recorder VR001 provisioned and verified")) << program->Out();
    ExpectFinishedAndRecorded();
}

// Station is stopped only by SIGTERM and SIGHUP here, while apply is stopped by each of SIGINT,
// SIGTERM and SIGHUP.
const FinishCase kFinishCases[] = {
    {"ApplyCtrlC", "apply", SIGINT},
    {"ApplySigterm", "apply", SIGTERM},
    {"ApplyClosedTerminal", "apply", SIGHUP},
    {"StationSigterm", "station", SIGTERM},
    {"StationClosedTerminal", "station", SIGHUP},
};

INSTANTIATE_TEST_SUITE_P(Signals, FinishesTheRecorderAtHand, ::testing::ValuesIn(kFinishCases),
                         ::testing::PrintToStringParamName());

// first asks for a stop after the current recorder; second, sent while a call hangs, forces the
// stop. The two may be different signals.
struct AbandonCase {
    const char* name;
    const char* command;
    int first;
    int second;
};

class AbandonsAHungRecorder : public StopTest, public ::testing::WithParamInterface<AbandonCase> {};

TEST_P(AbandonsAHungRecorder, AtTheSecondStop) {
    // set_Timezone_info is delayed past the test's whole wait, so the timezone write is the step
    // in progress when the second signal arrives.
    Control({"delay", "set_Timezone_info", kHang});
    const auto program = Start(GetParam().command);
    // The resolution line ending in "ok" shows that the step before the timezone write has
    // completed, so the hang is in the next step.
    ASSERT_TRUE(program->WaitFor("  write resolution = 2 (1280x720 60fps) ... ok"))
        << program->Out() << program->Err();
    program->Signal(GetParam().first);
    ASSERT_TRUE(program->WaitFor("Stopping after this recorder.")) << program->Out();
    program->Signal(GetParam().second);
    // Exit status 5 marks an abandoned recorder; the audit record must carry the same number in
    // exit_status.
    EXPECT_EQ(program->Finish(), 5) << program->Out() << program->Err();
    EXPECT_TRUE(Contains(program->Out(),
                         "Stopping now.\n  write timezone = +1 ... FAILED (abandoned)\n"
                         "ABANDONED: recorder VR001 during write timezone; recorded as abandoned\n"))
        << program->Out();
    const auto records = AuditRecords();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0]["verdict"], "ABANDONED");
    EXPECT_EQ(records[0]["abandoned_in_step"], "write timezone");
    EXPECT_EQ(records[0]["exit_status"], 5);
    // The last step in the record is the hung one, marked abandoned.
    EXPECT_EQ(records[0]["steps"].back(),
              (nlohmann::json{{"step", "write timezone"}, {"result", "abandoned"}}));
    EXPECT_EQ(State().params[param::Resolution], 2U) << "the steps before the hung one were carried out";
}

const AbandonCase kAbandonCases[] = {
    {"ApplyCtrlCTwice", "apply", SIGINT, SIGINT},
    {"ApplyCtrlCThenSigterm", "apply", SIGINT, SIGTERM},
    {"ApplySigtermTwice", "apply", SIGTERM, SIGTERM},
    {"ApplyClosedTerminalThenSigterm", "apply", SIGHUP, SIGTERM},
    {"StationCtrlCTwice", "station", SIGINT, SIGINT},
};

INSTANTIATE_TEST_SUITE_P(Signals, AbandonsAHungRecorder, ::testing::ValuesIn(kAbandonCases),
                         ::testing::PrintToStringParamName());

// A recorder abandoned while it is given its numbers may hold them: its row
// stays its own and is never handed to the next unit.
TEST_F(StopTest, ARecorderAbandonedWhileTakingItsNumbersKeepsItsRow) {
    // Holding set_id stalls the run during "store numbers", the step that writes VR001-000101 into
    // the recorder.
    Control({"delay", "set_id", kHang});
    const auto program = Start("apply", BackgroundProgram::Output::File, {"--assign-next"});
    // The line is matched only up to the trailing dots, with no result yet, so set_id is still
    // running when the signals are sent.
    ASSERT_TRUE(program->WaitFor("  store numbers = VR001-000101 ... ")) << program->Out() << program->Err();
    program->Signal(SIGINT);
    ASSERT_TRUE(program->WaitFor("Stopping after this recorder.")) << program->Out();
    program->Signal(SIGINT);
    EXPECT_EQ(program->Finish(), 5) << program->Out() << program->Err();
    // The roster's own listing is read back as JSON to see the state of VR001's row after the
    // abandon.
    const Run list = Program({"roster", "list", "--json"});
    ASSERT_EQ(list.status, 0) << list.err;
    const auto rows = nlohmann::json::parse(list.out);
    EXPECT_EQ(rows.at(0)["device_number"], "VR001");
    EXPECT_NE(rows.at(0)["state"], "free") << "the row went back while its numbers may be in the recorder";
}

struct CommandCase {
    const char* name;
    const char* command;
};

class ClosedOutput : public StopTest, public ::testing::WithParamInterface<CommandCase> {};

// As `velmora-provision apply ... | head` after head has had its lines.
TEST_P(ClosedOutput, StopsThePrintingNotTheWork) {
    Control({"delay", "set_Resolution", kSlow});
    const auto program = Start(GetParam().command, BackgroundProgram::Output::Pipe);
    ASSERT_TRUE(program->WaitFor("Changes:")) << program->Out() << program->Err();
    program->CloseOutput();
    EXPECT_EQ(program->Finish(), 0) << program->Out() << program->Err();
    ExpectFinishedAndRecorded();
}

INSTANTIATE_TEST_SUITE_P(Commands, ClosedOutput,
                         ::testing::Values(CommandCase{"Apply", "apply"}, CommandCase{"Station", "station"}),
                         ::testing::PrintToStringParamName());

// The log is checked again before each recorder: one swapped for a link after
// the first recorder stops the second before anything is written to it.
TEST_F(StopTest, LogSwappedForALinkMidRunIsFoundBeforeTheNextRecorder) {
    // Two recorders are asked for, so the program comes back for a second unit after the first is
    // done.
    const auto program = Start("station", BackgroundProgram::Output::File, {"--count", "2"});
    ASSERT_TRUE(program->WaitFor("Unplug it.")) << program->Out() << program->Err();
    const std::string moved = Scratch("audit/moved.jsonl");
    // The real log moves aside and a relative link with the old name points at it, so the first
    // record stays readable in moved.jsonl.
    ASSERT_EQ(rename(AuditPath().c_str(), moved.c_str()), 0);
    ASSERT_EQ(symlink("moved.jsonl", AuditPath().c_str()), 0);
    // Detaching ends the first unit, and the program then asks for the next one.
    Control({"detach"});
    ASSERT_TRUE(program->WaitFor("Unplug it.\nPlug in a recorder.")) << program->Out();
    // The next unit, fresh from the factory.
    Control({"set", "id_text", "VR002-000001"});
    // Resolution 0 differs from the profile's 2, so any write the program made would show in State
    // afterwards.
    Control({"set", "resolution", "0"});
    Control({"attach"});
    ASSERT_TRUE(program->WaitFor("FAILED: the audit log cannot take records")) << program->Out();
    // After the failure is reported, SIGINT ends the run, which must exit 2.
    program->Signal(SIGINT);
    EXPECT_EQ(program->Finish(), 2) << program->Out() << program->Err();
    EXPECT_TRUE(Contains(program->Out(), "FAILED: the audit log cannot take records: " + AuditPath() +
                                             ": the audit log is a link, which is never followed; "
                                             "nothing was written"))
        << program->Out();
    const RecorderState second = State();
    EXPECT_EQ(second.idText, "VR002-000001");
    EXPECT_EQ(second.params[param::Resolution], 0U);
    const std::string kept = ReadFile(moved);
    // One newline means one record, written before the swap.
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 1) << "only the first recorder's record";
}

}  // namespace
