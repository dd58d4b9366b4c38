/*
 * Runs the provisioning program end to end against a virtual recorder. Each test writes files into
 * a scratch folder, steers the recorder with control commands and runs the program. It then checks
 * the exit status, the output, the recorder's state and journal, and the audit log. The tests show
 * status 0 for success, 1 for a failure, 2 for bad input before any call, 3 for a missing or lost
 * recorder and 4 for a refused login. Parameterised suites take their cases from tables named by
 * their first field, and two tests drive ApplyRun directly.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "provision/ApplyRun.h"
#include "provision/AuditJournal.h"
#include "provision/AuditLog.h"
#include "provision/Clock.h"
#include "provision/Console.h"
#include "provision/ItemTexts.h"
#include "provision/Profile.h"
#include "provision/Roster.h"
#include "tests/provision/ProvisionFixture.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

// The profile most tests apply: a firmware pattern, two parameter values and a time zone. After it
// is applied, the recorder holds resolution 2 and loop_record 0.
constexpr char kProfile[] =
    "[recorder]\nfirmware = \"VR-1.*\"\n"
    "[parameters]\nresolution = 2\nloop_record = \"Off\"\n"
    "[clock]\ntime_zone = 3\n";
// Three rows, so --assign-next can hand out exactly three numbers before the roster is used up.
constexpr char kRoster[] = "device_number,officer_number\nVR001,000101\nVR002,000102\nVR003,000103\n";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class ApplyTest : public ProvisionFixture {
protected:
    // Calls that change the recorder, from its journal.
    std::vector<std::string> Writes() const {
        std::vector<std::string> writes;
        for (const std::string& entry : JournalEntries()) {
            // rfind with position 0 matches only at the start. Entries beginning with set_ or
            // alert_passwd are kept, and reads and logins are left out.
            if (entry.rfind("set_", 0) == 0 || entry.rfind("alert_passwd", 0) == 0) writes.push_back(entry);
        }
        return writes;
    }
};

TEST_F(ApplyTest, AppliesVerifiesAndRecords) {
    // Write returns the path of the file it creates in the scratch folder, so its result can stand
    // directly as an argument.
    const Run run = Program({"apply", Write("p.toml", kProfile), "--roster", Write("r.csv", kRoster)});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "resolution: 0 (2304x1296 30fps) -> 2 (1280x720 60fps)")) << run.out;
    EXPECT_TRUE(Contains(run.out, "numbers: VR001-000001 -> VR001-000101")) << run.out;
    EXPECT_TRUE(Contains(run.out, "OK: recorder VR001 provisioned and verified")) << run.out;
    // The output is captured rather than sent to a terminal, so no escape sequence may appear.
    EXPECT_FALSE(Contains(run.out, "\033[")) << "no colour when the output is no terminal";
    const RecorderState state = State();
    EXPECT_EQ(state.params[param::Resolution], 2U);
    EXPECT_EQ(state.params[param::LoopRecord], 0U);
    EXPECT_EQ(state.timezone, 15U);
    EXPECT_EQ(state.idText, "VR001-000101");
    const auto records = AuditRecords();
    ASSERT_EQ(records.size(), 1U);
    const auto& record = records[0];
    EXPECT_EQ(record["verdict"], "OK");
    // officer_number is the value read from the recorder before the run (VR001-000001);
    // officer_number_after comes from the roster row.
    EXPECT_EQ(record["officer_number"], "000001");
    EXPECT_EQ(record["officer_number_after"], "000101");
    EXPECT_EQ(record["parameters"]["resolution"], (nlohmann::json{{"before", 0}, {"after", 2}}));
    EXPECT_EQ(record["roster"]["stored"], true);
    // A SHA-256 digest written in hex has 64 characters.
    EXPECT_EQ(record["profile_sha256"].get<std::string>().size(), 64U);
    for (const char* key : {"time", "host", "user", "program_version", "firmware", "pc_clock_synchronised",
                            "clock_difference_before_s", "clock_difference_after_s", "steps"}) {
        EXPECT_TRUE(record.contains(key)) << key;
    }
}

TEST_F(ApplyTest, WritesOnlyWhatDiffers) {
    // The first run brings the recorder into line with the profile, and the write count after it
    // is the baseline.
    ASSERT_EQ(Program({"apply", Write("p.toml", kProfile)}).status, 0);
    const size_t before = Writes().size();
    // Scratch gives the same file's path without rewriting it.
    const Run again = Program({"apply", Scratch("p.toml")});
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_TRUE(Contains(again.out, "No changes.")) << again.out;
    // No new set_ or alert_passwd entry means the second run compared the values and sent nothing.
    EXPECT_EQ(Writes().size(), before);
}

TEST_F(ApplyTest, RecordsTheRowsOtherColumns) {
    const Run run =
        Program({"apply", Write("p.toml", kProfile), "--roster",
                 Write("r.csv", "Name;device_number;Unit;officer_number\nAnna;VR001;North;000101\n")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(AuditRecords().at(0)["roster"]["columns"],
              nlohmann::json::array({{"Name", "Anna"}, {"Unit", "North"}}));
}

TEST_F(ApplyTest, DryRunPrintsTheChangesAndSendsNothing) {
    const Run run = Program({"apply", Write("p.toml", kProfile), "--dry-run"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // The old value 1 (On) is shown, so the recorder was read, yet no write reaches the journal
    // and no audit record is written.
    EXPECT_TRUE(Contains(run.out, "loop_record: 1 (On) -> 0 (Off)")) << run.out;
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(ReadFile(AuditPath()).empty());
}

struct BadInput {
    const char* name;
    std::vector<std::string> args;  // "@name": the file of that name in the scratch folder
    const char* message;
};

class BadInputTest : public ApplyTest, public ::testing::WithParamInterface<BadInput> {};

// Every input file is written first, so each case fails only because of its own arguments. Status
// 2 with an empty journal shows the input was checked before the first call to the recorder.
TEST_P(BadInputTest, ExitsTwoBeforeAnyCall) {
    Write("p.toml", kProfile);
    Write("r.csv", kRoster);
    Write("bad.toml", "[parameters]\nresolution = 1\ninfrared = \"Sometimes\"\n");
    Write("dup.csv", "device_number,officer_number\nVR001,000101\nVR001,000102\n");
    Write("two-names.csv", "device_number,officer_number,name,name\nVR001,000101,Anna,Berg\n");
    Write("long-password", "12345678\n");
    Write("short-password", "123\n");
    Write("greek-password", "12345\xce\xa9\n");
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args)
        args.push_back(arg[0] == '@' ? Scratch(arg.substr(1)) : arg);
    const Run run = Program(args);
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, GetParam().message)) << run.err;
    EXPECT_TRUE(JournalEntries().empty()) << "a call reached the recorder: " << JournalEntries().front();
    EXPECT_TRUE(ReadFile(AuditPath()).empty());
    // Pw7Kq2 appears in the cases only as a file name or an argument value, so finding it in the
    // output means it was echoed.
    EXPECT_FALSE(Contains(run.out + run.err, "Pw7Kq2")) << "a password-like argument was echoed";
}

const BadInput kBadInputs[] = {
    {"ProfileWithUnknownItemText",
     {"apply", "@bad.toml"},
     "bad.toml:3:12: infrared: \"Sometimes\" is not an item; choose 0 "},
    {"RosterWithDuplicateRow",
     {"apply", "@p.toml", "--roster", "@dup.csv"},
     "dup.csv:3:1: device number VR001 is already on line 2"},
    {"RosterWithTwoColumnsOfOneName",
     {"apply", "@p.toml", "--roster", "@two-names.csv"},
     "two-names.csv:1:35: a second column \"name\""},
    {"AbsentProfile", {"apply", "@absent.toml"}, "absent.toml: No such file or directory"},
    {"AbsentRoster",
     {"apply", "@p.toml", "--roster", "@absent.csv"},
     "absent.csv: No such file or directory"},
    {"AbsentPasswordFile",
     {"--password-file", "@Pw7Kq2", "apply", "@p.toml"},
     "--password-file: No such file or directory"},
    {"LongPassword",
     {"--password-file", "@long-password", "apply", "@p.toml"},
     "--password-file: the password must be 1 to 6 characters"},
    {"ShortNewPassword",
     {"--new-password-file", "@short-password", "apply", "@p.toml"},
     "the password must be 6 characters"},
    {"PasswordOutsideTheCodePage",
     {"--password-file", "@greek-password", "apply", "@p.toml"},
     "--password-file: the password holds a character the recorder's code page (WINDOWS-1252) cannot hold"},
    {"NewPasswordOutsideTheCodePage",
     {"--new-password-file", "@greek-password", "apply", "@p.toml"},
     "--new-password-file: the password holds a character the recorder's code page (WINDOWS-1252) cannot "
     "hold"},
    {"AssignNextWithoutRoster", {"apply", "@p.toml", "--assign-next"}, "--assign-next requires --roster"},
    {"NoCommand", {}, "A subcommand is required"},
    {"PasswordAsArgument", {"show", "--password", "Pw7Kq2"}, "a password is never taken as an argument"},
    {"StationWithABadProfile",
     {"station", "@bad.toml"},
     "bad.toml:3:12: infrared: \"Sometimes\" is not an item"},
    {"StationCountingNoRecorders",
     {"station", "@p.toml", "--count", "0"},
     "--count: Value 0 not in range 1 to 1000000"},
};

INSTANTIATE_TEST_SUITE_P(Inputs, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         ::testing::PrintToStringParamName());

struct Failure {
    const char* name;
    std::vector<std::vector<std::string>> setup;  // control commands before the run
    int status;
    const char* reason;
    // When set, the journal must hold no set_ or alert_passwd entry after the run.
    bool writesNothing;
};

class FailureTest : public ApplyTest, public ::testing::WithParamInterface<Failure> {};

// Every failing run still leaves exactly one audit record, carrying the same exit status and
// reason as the console.
TEST_P(FailureTest, EndsWithItsStatusAndARecord) {
    // Control commands prepare the virtual recorder before the program starts: set a value, fail a
    // named call, or ignore one so that the recorder answers without changing.
    for (const auto& command : GetParam().setup) Control(command);
    const Run run = Program({"apply", Write("p.toml", kProfile), "--roster", Write("r.csv", kRoster)});
    EXPECT_EQ(run.status, GetParam().status) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, std::string("FAILED: ") + GetParam().reason)) << run.out;
    if (GetParam().writesNothing) {
        EXPECT_TRUE(Writes().empty()) << Writes().front();
    }
    const auto records = AuditRecords();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0]["verdict"], "FAILED");
    EXPECT_EQ(records[0]["exit_status"], GetParam().status);
    EXPECT_TRUE(Contains(records[0]["reason"], GetParam().reason)) << records[0].dump();
}

// Cases whose cause shows at login, at the first read or in the checks before writing expect no
// writes. A refused set, and sets the recorder ignores, have already written, and the ignored ones
// are caught only by reading back.
const Failure kFailures[] = {
    {.name = "WrongPassword",
     .setup = {{"set", "password", "123456"}},
     .status = 4,
     .reason = "login: wrong password",
     .writesNothing = true},
    {.name = "RefusedSet",
     .setup = {{"fail", "set_Resolution", "always"}},
     .status = 1,
     .reason = "write resolution: the recorder refused it",
     .writesNothing = false},
    {.name = "FirmwareRefused",
     .setup = {{"set", "firmware_version", "VR-2.0.0 2025-01-01"}},
     .status = 1,
     .reason = "firmware \"VR-2.0.0 2025-01-01\" does not match \"VR-1.*\"; nothing was written",
     .writesNothing = true},
    {.name = "DeviceNotInRoster",
     .setup = {{"set", "id_text", "VR009-000009"}},
     .status = 1,
     .reason = "device number VR009 is not in the roster",
     .writesNothing = true},
    {.name = "ParameterTheRecorderLacks",
     .setup = {{"set", "loop_record_supported", "0"}},
     .status = 1,
     .reason = "loop_record: the recorder lacks it; nothing was written",
     .writesNothing = true},
    {.name = "RefusedRead",
     .setup = {{"fail", "get_Infrared", "always"}},
     .status = 1,
     .reason = "read: the recorder refused it",
     .writesNothing = true},
    {.name = "IgnoredSetCaughtByTheReadBack",
     .setup = {{"ignore", "set_Resolution"}},
     .status = 1,
     .reason = "read back differs: resolution is 0 (2304x1296 30fps), not 2 (1280x720 60fps)",
     .writesNothing = false},
    {.name = "IgnoredNumbersCaughtByTheReadBack",
     .setup = {{"ignore", "set_id"}},
     .status = 1,
     .reason =
         "store numbers: the recorder answered but does not carry them; the row stays claimed until the "
         "recorder is checked with velmora-provision show",
     .writesNothing = false},
    {.name = "IgnoredTimeZoneCaughtByTheReadBack",
     .setup = {{"ignore", "set_Timezone_info"}},
     .status = 1,
     .reason = "read back differs: timezone is 0, not +3",
     .writesNothing = false},
};

INSTANTIATE_TEST_SUITE_P(Recorders, FailureTest, ::testing::ValuesIn(kFailures),
                         ::testing::PrintToStringParamName());

TEST_F(ApplyTest, RecorderPulledMidWay) {
    // Delays the loop_record write by 1500 ms, which gives the test a window in which to detach
    // the recorder.
    Control({"delay", "set_loop_record", "1500"});
    Run run;
    // The program runs on another thread, so this one can watch its output and pull the recorder
    // while the write is pending.
    std::thread program([&] { run = Program({"apply", Write("p.toml", kProfile)}); });
    // Detach once the program waits in the delayed call.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls the program's output file every 20 ms until the write is announced, for at most 20 s.
    // The detach then lands inside the delay.
    while (!Contains(ReadFile(Scratch("out")), "write loop_record = 0 (Off) ... ") &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Control({"detach"});
    program.join();
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_TRUE(Contains(
        run.out,
        "write loop_record = 0 (Off) ... waiting for the recorder ... FAILED (the recorder was lost)"))
        << run.out;
    const auto records = AuditRecords();
    ASSERT_EQ(records.size(), 1U);
    // The last step in the record is the interrupted write, with result lost.
    EXPECT_EQ(records[0]["steps"].back(), (nlohmann::json{{"step", "write loop_record"}, {"result", "lost"}}))
        << "the record says how far it got";
}

struct UnusableAudit {
    const char* name;
    const char* command;
    void (*plant)(const std::string& folder);  // puts something in place of the log in its folder
    const char* message;
};

class UnusableAuditTest : public ApplyTest, public ::testing::WithParamInterface<UnusableAudit> {};

// Each case plants something at the log's path first. The program must refuse it with status 2
// before it makes any call to the recorder.
TEST_P(UnusableAuditTest, ExitsTwoBeforeAnyCall) {
    const std::string folder = Scratch("audit");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    GetParam().plant(folder);
    const Run run = Program({GetParam().command, Write("p.toml", kProfile)});
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, AuditPath() + ": " + GetParam().message)) << run.err;
    EXPECT_TRUE(JournalEntries().empty()) << "a call reached the recorder: " << JournalEntries().front();
    // The link points at ../elsewhere. That file existing afterwards would mean something wrote
    // through the link.
    EXPECT_NE(access(Scratch("elsewhere").c_str(), F_OK), 0) << "a link was followed";
}

void PlantLink(const std::string& folder) {
    // The target is relative and resolves from the audit folder, so it names elsewhere inside the
    // scratch folder.
    ASSERT_EQ(symlink("../elsewhere", (folder + "/audit.jsonl").c_str()), 0);
}
void PlantFifo(const std::string& folder) { ASSERT_EQ(mkfifo((folder + "/audit.jsonl").c_str(), 0600), 0); }
void PlantFolder(const std::string& folder) { ASSERT_EQ(mkdir((folder + "/audit.jsonl").c_str(), 0700), 0); }
// creat makes the file with mode 0600 reduced by the umask, and chmod then sets exactly 0666. A
// failed creat also fails the check, since close(-1) returns -1.
void PlantSharedLog(const std::string& folder) {
    const std::string log = folder + "/audit.jsonl";
    ASSERT_EQ(close(creat(log.c_str(), 0600)), 0);
    ASSERT_EQ(chmod(log.c_str(), 0666), 0);
}

// For the folder case the expected text is the system's own error message for a directory.
const UnusableAudit kUnusableAudits[] = {
    {"LinkInPlaceOfTheLog", "apply", PlantLink, "the audit log is a link, which is never followed"},
    {"FifoInPlaceOfTheLog", "apply", PlantFifo, "the audit log is not a regular file"},
    {"FolderInPlaceOfTheLog", "apply", PlantFolder, "Is a directory"},
    {"LogWritableByOthers", "apply", PlantSharedLog, "the audit log is writable by others"},
    {"StationWithALinkInPlaceOfTheLog", "station", PlantLink,
     "the audit log is a link, which is never followed"},
};

INSTANTIATE_TEST_SUITE_P(Logs, UnusableAuditTest, ::testing::ValuesIn(kUnusableAudits),
                         ::testing::PrintToStringParamName());

TEST_F(ApplyTest, FolderOfTheAuditLogWritableByOthers) {
    const std::string folder = Scratch("audit");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // The log is absent, but its folder is made world-writable. chmod sets 0777 past the umask
    // that would cut the mkdir mode, and this alone is refused.
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    const Run run = Program({"apply", Write("p.toml", kProfile)});
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, folder + ": the audit folder is writable by others")) << run.err;
    EXPECT_TRUE(JournalEntries().empty()) << "a call reached the recorder: " << JournalEntries().front();
}

// The engine on its own, past the program's check at start: it checks the log
// again before each recorder, so a log that cannot take records stops it
// before anything is sent.
TEST_F(ApplyTest, TheEngineChecksTheLogBeforeTouchingTheRecorder) {
    ASSERT_EQ(mkdir(Scratch("audit").c_str(), 0700), 0);
    // The link sits where the engine's AuditLog looks for the log, just as PlantLink places it.
    ASSERT_EQ(symlink("../elsewhere", AuditPath().c_str()), 0);
    const ItemTexts texts;
    // Only resolution is set, so the engine has exactly one write to make if it ever gets past the
    // log check.
    const Profile profile = Profile::Parse("[parameters]\nresolution = 2\n", "p.toml", texts, time(nullptr));
    ApplyRequest request;
    request.profile = &profile;
    request.password = kPassword;
    std::ostringstream out;
    Console console(out, false);
    Session session;
    // The engine gets a fresh Session and an AuditLog on the link. Run returns the status instead
    // of ending the process.
    const ExitStatus status = ApplyRun(session, request, texts, console, AuditLog(AuditPath())).Run();
    EXPECT_EQ(status, ExitStatus::BadInput);
    EXPECT_TRUE(
        Contains(out.str(), "FAILED: the audit log cannot take records: " + AuditPath() +
                                ": the audit log is a link, which is never followed; nothing was written"))
        << out.str();
    // Only whether one is attached was asked.
    for (const std::string& entry : JournalEntries())
        EXPECT_EQ(entry.rfind("Check_Device_state", 0), 0U) << "a call reached the recorder: " << entry;
}

// A log others could have written is refused before the recorder is touched.
TEST_F(ApplyTest, TheEngineRefusesALogOthersCanWrite) {
    ASSERT_EQ(mkdir(Scratch("audit").c_str(), 0700), 0);
    // creat and then chmod give a log of mode 0666, regardless of the umask.
    ASSERT_EQ(close(creat(AuditPath().c_str(), 0600)), 0);
    ASSERT_EQ(chmod(AuditPath().c_str(), 0666), 0);
    const ItemTexts texts;
    const Profile profile = Profile::Parse("[parameters]\nresolution = 2\n", "p.toml", texts, time(nullptr));
    ApplyRequest request;
    request.profile = &profile;
    request.password = kPassword;
    std::ostringstream out;
    Console console(out, false);
    Session session;
    const ExitStatus status = ApplyRun(session, request, texts, console, AuditLog(AuditPath())).Run();
    EXPECT_EQ(status, ExitStatus::BadInput);
    EXPECT_TRUE(Contains(out.str(), "FAILED: the audit log cannot take records: " + AuditPath() +
                                        ": the audit log is writable by others; nothing was written"))
        << out.str();
    EXPECT_TRUE(Writes().empty()) << Writes().front();
}

// Rows taken as used come only from a store that nobody else could have written.
TEST_F(ApplyTest, AssignNextRefusesAStoreOthersCanWrite) {
    // The store's folder is made world-writable. mkdir alone would be cut by the umask, so chmod
    // sets 0777.
    ASSERT_EQ(mkdir(StorePath().substr(0, StorePath().rfind('/')).c_str(), 0777), 0);
    ASSERT_EQ(chmod(StorePath().substr(0, StorePath().rfind('/')).c_str(), 0777), 0);
    const Run run =
        Program({"apply", Write("p.toml", kProfile), "--roster", Write("r.csv", kRoster), "--assign-next"});
    // Refused as bad input, and nothing is written to the recorder.
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(Contains(run.err, "the store cannot be used: ")) << run.err;
    EXPECT_TRUE(Contains(run.err, "the store's folder is writable by others")) << run.err;
    EXPECT_TRUE(Writes().empty()) << Writes().front();
}

// Ctrl-C while the password is typed, without echo, on a terminal of its own.
TEST_F(ApplyTest, CtrlCAtThePasswordPromptGivesTheEchoBack) {
    int terminal = -1;
    int side = -1;
    // terminal is the master end, read and written by the test; side is the end the program gets
    // as its terminal.
    ASSERT_EQ(openpty(&terminal, &side, nullptr, nullptr, nullptr), 0);
    const std::string audit = AuditPath();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child becomes a session leader and takes the pty as its controlling terminal, so
        // Ctrl-C typed on the master reaches it as SIGINT.
        setsid();
        ioctl(side, TIOCSCTTY, 0);
        for (int fd : {0, 1, 2}) dup2(side, fd);
        // Runs the built program with only the show command. _exit(127) runs only if execl
        // returns.
        execl(VELMORA_PROVISION, VELMORA_PROVISION, "--audit", audit.c_str(), "show", nullptr);
        _exit(127);
    }
    std::string said;
    char chunk[256];
    // Reads until the prompt appears. A read of 0 or -1 means the program ended or the pty closed,
    // and that fails the test.
    while (!Contains(said, "Recorder password: ")) {
        const ssize_t got = read(terminal, chunk, sizeof chunk);
        ASSERT_GT(got, 0) << said;
        said.append(chunk, static_cast<size_t>(got));
    }
    termios prompting{};
    // The attributes are read while the program waits at the prompt, so they show its no-echo
    // setting.
    ASSERT_EQ(tcgetattr(side, &prompting), 0);
    EXPECT_EQ(prompting.c_lflag & ECHO, 0U) << "the password is typed without echo";
    // Byte 0x03 is Ctrl-C, which the terminal turns into SIGINT for the program.
    ASSERT_EQ(write(terminal, "\x03", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The program must die of SIGINT itself, not exit normally, and still have restored echo
    // before it did.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
    termios after{};
    ASSERT_EQ(tcgetattr(side, &after), 0);
    EXPECT_NE(after.c_lflag & ECHO, 0U) << "the terminal was left without echo";
    close(side);
    close(terminal);
}

TEST_F(ApplyTest, NoRecorderAttached) {
    Control({"detach"});
    const Run run = Program({"apply", Write("p.toml", kProfile)});
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(Contains(run.out, "FAILED: no recorder is attached")) << run.out;
}

TEST_F(ApplyTest, AssignNextGoesOnAfterARestart) {
    Write("p.toml", kProfile);
    Write("r.csv", kRoster);
    const std::vector<std::string> args = {"apply", Scratch("p.toml"), "--roster", Scratch("r.csv"),
                                           "--assign-next"};
    // The virtual recorder plays one fresh unit after another.
    const auto applyToAFreshUnit = [&] {
        // Each run first gives the recorder a number outside the roster, so it counts as a unit
        // that has no row yet.
        Control({"set", "id_text", "VR900-000009"});
        return Program(args);
    };
    ASSERT_EQ(applyToAFreshUnit().status, 0);
    EXPECT_EQ(State().idText, "VR001-000101");
    // A run whose numbers did not reach the recorder uses no row.
    Control({"fail", "set_id", "once"});
    // fail once refuses only the next set_id, so later runs succeed.
    EXPECT_EQ(applyToAFreshUnit().status, 1);
    // Each program run is a restart: only the store tells which rows are used.
    ASSERT_EQ(applyToAFreshUnit().status, 0);
    EXPECT_EQ(State().idText, "VR002-000102");
    ASSERT_EQ(applyToAFreshUnit().status, 0);
    EXPECT_EQ(State().idText, "VR003-000103");
    // Three successes used all three rows, so a fourth unit is refused with status 1.
    const Run exhausted = applyToAFreshUnit();
    EXPECT_EQ(exhausted.status, 1);
    EXPECT_TRUE(Contains(exhausted.out, "every row of the roster")) << exhausted.out;
}

TEST_F(ApplyTest, AssignNextKeepsTheRowARecorderWasGivenBefore) {
    const std::vector<std::string> args = {"apply", Write("p.toml", kProfile), "--roster",
                                           Write("r.csv", kRoster), "--assign-next"};
    Control({"set", "id_text", "VR900-000009"});
    ASSERT_EQ(Program(args).status, 0);
    ASSERT_EQ(State().idText, "VR001-000101");
    // The recorder already carries VR001-000101, so this run keeps that row instead of taking
    // VR002.
    const Run again = Program(args);
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_TRUE(Contains(again.out, "Keeps its roster row VR001-000101, given to it before.")) << again.out;
    EXPECT_EQ(State().idText, "VR001-000101");
    EXPECT_EQ(AuditRecords().at(1)["roster"]["line"], 2) << "the same row, not the next";
}

TEST_F(ApplyTest, ChangesThePasswordAndLogsInWithIt) {
    // An empty profile changes no parameter, so the run only changes the password and logs in
    // again with it.
    const Run run = Program({"--new-password-file", Write("new", "Zx4Mn8\n"), "apply", Write("p.toml", "")});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(State().password, "Zx4Mn8");
    EXPECT_TRUE(Contains(run.out, "login with the new password ... ok")) << run.out;
}

struct HeldPasswordCase {
    const char* name;
    const char* held;  // the recorder's password before the run
    int status;
    const char* said;
};

class HeldPasswordTest : public ApplyTest, public ::testing::WithParamInterface<HeldPasswordCase> {};

// The password file holds the factory password and the run changes it to Zx4Mn8.
TEST_P(HeldPasswordTest, TheNewPasswordIsTriedWhenTheCurrentOneIsRefused) {
    // The recorder holds a password other than the one in the password file, so the first login
    // fails and the new password is tried.
    Control({"set", "password", GetParam().held});
    const Run run = Program({"--new-password-file", Write("new", "Zx4Mn8\n"), "apply", Write("p.toml", "")});
    EXPECT_EQ(run.status, GetParam().status) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "  login ... FAILED (wrong password; trying the new password)\n"))
        << run.out;
    EXPECT_TRUE(Contains(run.out, GetParam().said)) << run.out;
    // No write or password change is sent, whether the held password already equals the new one or
    // matches neither.
    EXPECT_TRUE(Writes().empty()) << Writes().front();
    EXPECT_EQ(State().password, GetParam().held);
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, HeldPasswordTest,
    ::testing::Values(HeldPasswordCase{"AlreadyTheNewOne", "Zx4Mn8", 0,
                                       "  login with the new password ... ok\n"
                                       "  read ... ok\n"},
                      HeldPasswordCase{"NeitherOne", "Qq1Qq1", 4,
                                       "FAILED: login with the new password: wrong password"}),
    ::testing::PrintToStringParamName());

TEST_F(ApplyTest, SetsTheClock) {
    // Puts the recorder's clock 3600000 ms, one hour, behind the PC. The record should show -3600
    // s before and at most 1 s either way after.
    Control({"set", "clock_offset_ms", "-3600000"});
    const Run run = Program({"apply", Write("p.toml", "[clock]\nset = true\n")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const auto record = AuditRecords().at(0);
    EXPECT_EQ(record["clock_difference_before_s"], -3600);
    EXPECT_LE(std::abs(record["clock_difference_after_s"].get<int>()), 1);
    EXPECT_EQ(record["pc_clock_synchronised"], Clock::PcSynchronised());
}

TEST_F(ApplyTest, IgnoredClockSetCaughtByTheReadBack) {
    Control({"set", "clock_offset_ms", "-3600000"});
    // The recorder acknowledges set_time but keeps its clock, so only the read back can catch it.
    Control({"ignore", "set_time"});
    const Run run = Program({"apply", Write("p.toml", "[clock]\nset = true\n")});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "FAILED: read back differs: clock is -3")) << run.out;
    // Two whole-second clocks read a moment apart may straddle a second.
    const long long after = AuditRecords().at(0)["clock_difference_after_s"];
    EXPECT_NEAR(static_cast<double>(after), -3600, 1);
    EXPECT_TRUE(Contains(run.out, "clock is " + std::to_string(after) + " s from the PC's")) << run.out;
}

TEST_F(ApplyTest, RequireSyncedClockRefusesAnUnsynchronisedPc) {
    // Skipped on a synchronised PC, where the refusal cannot be provoked.
    if (Clock::PcSynchronised()) GTEST_SKIP() << "this PC's clock is synchronised";
    const Run run = Program({"--require-synced-clock", "apply", Write("p.toml", "[clock]\nset = true\n")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Contains(run.out, "The PC's clock is not synchronised.")) << run.out;
    EXPECT_TRUE(Writes().empty());
}

TEST_F(ApplyTest, ExportedProfileBringsTheSettingsBack) {
    Control({"set", "resolution", "3"});
    Control({"set", "timezone", "10"});
    // Export reads the recorder after resolution and timezone are changed. reset then restores the
    // recorder before the exported profile is applied again.
    const Run exported = Program({"export", Scratch("exported.toml")});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string profile = ReadFile(Scratch("exported.toml"));
    EXPECT_TRUE(Contains(profile, "resolution = 3  # 1280x720 30fps\n")) << profile;
    // The exported profile holds settings only, not the recorder's numbers.
    EXPECT_FALSE(Contains(profile, "VR001")) << "no numbers in a shareable profile";
    Control({"reset"});
    ASSERT_EQ(Program({"apply", Scratch("exported.toml")}).status, 0);
    EXPECT_EQ(State().params[param::Resolution], 3U);
    EXPECT_EQ(State().timezone, 10U);
}

TEST_F(ApplyTest, ShowsTheRecorderAsJson) {
    Control({"set", "gps", "1"});
    const Run run = Program({"show", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto shown = nlohmann::json::parse(run.out);
    EXPECT_EQ(shown["device_number"], "VR001");
    EXPECT_EQ(shown["firmware"], "VR-1.0.1 2024-05-17");
    // Each parameter is shown both as its position and as its item text.
    EXPECT_EQ(shown["parameters"]["gps"], (nlohmann::json{{"position", 1}, {"text", "On"}}));
    EXPECT_EQ(shown["time_zone"], 0);
    EXPECT_TRUE(shown["clock"].contains("difference_s"));
}

}  // namespace

namespace {

TEST_F(ApplyTest, NoPasswordInAnyOutputRecordOrJournal) {
    const std::string first = "Pw7Kq2";
    const std::string second = "Zx4Mn8";
    Control({"set", "password", first});
    Write("password", first + "\n");
    const Run changed = Program({"--journal", "--new-password-file", Write("new", second + "\n"), "apply",
                                 Write("p.toml", kProfile)});
    ASSERT_EQ(changed.status, 0) << changed.out << changed.err;
    // The third argument 1 overwrites any existing value. The variable is removed again so that
    // the next run takes the password from the file.
    setenv("VELMORA_PASSWORD", second.c_str(), 1);
    const Run fromVariable = Program({"show"});
    unsetenv("VELMORA_PASSWORD");
    const Run refused = Program({"apply", Scratch("p.toml")});  // the file still holds the old one
    ASSERT_EQ(refused.status, 4);
    // Every place a password could leak: the three runs' output, the audit log and the recorder's
    // journal, with journal fields from each audit record added below.
    std::vector<std::pair<std::string, std::string>> outputs = {
        {"apply output", changed.out + changed.err},   {"show output", fromVariable.out + fromVariable.err},
        {"refused output", refused.out + refused.err}, {"audit log", ReadFile(AuditPath())},
        {"recorder journal", Tool({"journal"}).out},
    };
    for (const auto& record : AuditRecords()) {
        for (const std::string& field : AuditJournal::Fields(record))
            outputs.emplace_back("journal field", field);
    }
    // The last entry is a journal field. It must hold the expected key prefix, which shows the
    // records were turned into fields at all.
    EXPECT_TRUE(Contains(outputs.back().second, "VELMORA_")) << "the records made journal fields";
    // outputs[4] is the recorder's journal. It records the password change with the password
    // masked.
    EXPECT_TRUE(Contains(outputs[4].second, "alert_passwd(******, 6) -> true"))
        << "the journal saw the change";
    for (const auto& [where, text] : outputs) {
        EXPECT_FALSE(Contains(text, first)) << "the first password in the " << where;
        EXPECT_FALSE(Contains(text, second)) << "the second password in the " << where;
    }
}

// A firmware text that would clear the screen, set the terminal's title and
// print a verdict of its own under a refused unit is shown escaped instead.
TEST_F(ApplyTest, RecorderTextCannotSteerTheTerminal) {
    Control({"set", "firmware_version", "\x1B[2J\x1B]0;x\x07\nOK: recorder VR9"});
    // The expected text is the same firmware, with each control byte written as a \x escape and
    // the newline as \n.
    const std::string shown = "\\x1B[2J\\x1B]0;x\\x07\\nOK: recorder VR9";
    const Run apply = Program({"apply", Write("p.toml", kProfile)});
    // apply is refused because the text cannot match the profile's firmware pattern, yet the text
    // still appears in its message.
    EXPECT_EQ(apply.status, 1) << "refused: the firmware does not match" << apply.out;
    const Run show = Program({"show"});
    EXPECT_EQ(show.status, 0) << show.out << show.err;
    for (const Run* run : {&apply, &show}) {
        EXPECT_TRUE(Contains(run->out, shown)) << run->out;
        // No raw escape byte may reach the output, and the injected newline must not start a line
        // of its own.
        EXPECT_FALSE(Contains(run->out, "\x1B")) << run->out;
        EXPECT_FALSE(Contains(run->out, "\nOK: recorder VR9")) << run->out;
    }
}

}  // namespace
