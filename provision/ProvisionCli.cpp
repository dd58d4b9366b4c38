/*
 * Turns the velmora-provision command line into one run: Main declares every option and subcommand
 * with CLI11 and binds them to m_options (report's go to ReportCommand), then RunCommand
 * dispatches to the one subcommand that was parsed. The recorder commands keep one order:
 * LoadInputs reads the language file, the profile, the roster and the passwords, the audit log is
 * checked, RecorderLock is taken, and only then does a Session reach the recorder. An InputError
 * thrown anywhere on that path is caught in RunCommand and ends the run with BadInput. Apply and
 * station also wire an Interruption, a SignalWatch, a Console and the store into an ApplyRequest,
 * then hand it to ApplyRun or StationRun.
 */
#include "provision/ProvisionCli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>

#include "device/DeviceWatch.h"
#include "fileio/FileAccess.h"
#include "fileio/FileDescriptor.h"
#include "lang/CLangIni.h"
#include "lang/ProfileFile.h"
#include "provision/ApplyRun.h"
#include "provision/AuditJournal.h"
#include "provision/AuditLog.h"
#include "provision/CheckCommand.h"
#include "provision/Clock.h"
#include "provision/ClockText.h"
#include "provision/Console.h"
#include "provision/ExportTarget.h"
#include "provision/ExportedProfile.h"
#include "provision/HelpFormatter.h"
#include "provision/InputError.h"
#include "provision/Interruption.h"
#include "provision/LanguageFileSearch.h"
#include "provision/OperatorName.h"
#include "provision/PasswordSource.h"
#include "provision/Profile.h"
#include "provision/RecordHeader.h"
#include "provision/RecordName.h"
#include "provision/ReportCommand.h"
#include "provision/Roster.h"
#include "provision/RosterRelease.h"
#include "provision/SignalWatch.h"
#include "provision/StationRun.h"
#include "provision/StoreCommands.h"
#include "provision/StrayArguments.h"
#include "provision/TerminalText.h"
#include "provision/VerifyCommand.h"
#include "provision/ZoneChanges.h"
#include "session/CallTrace.h"
#include "session/PcClock.h"
#include "session/RecorderLock.h"
#include "session/Session.h"
#include "store/RecordJson.h"

namespace {

// Printed as the footer of --help (app.footer in Main).
constexpr char kExitStatuses[] =
    "Exit status:\n"
    "  0  done and verified\n"
    "  1  the recorder refused a step, or a value read back differs\n"
    "     (verify: the recorder differs from the profile or its roster row)\n"
    "  2  bad usage, profile or roster, or an unusable password or language file\n"
    "     (nothing was sent to the recorder)\n"
    "  3  no recorder, it was lost mid-way, or another program holds it\n"
    "  4  the recorder refused the password\n"
    "  5  stopped at once by a second Ctrl-C, SIGTERM or SIGHUP: the recorder at hand\n"
    "     was abandoned mid-way, and its audit record says so\n"
    "station ends with 0 when every unit ended well (done on a retry counts), else\n"
    "with the status of the last failure of a unit that did not; each attempt's\n"
    "status is in its audit record.\n";

// Passed to PasswordSource::Obtain in LoadInputs together with --password-file.
constexpr char kPasswordPrompt[] = "Recorder password: ";
// More recorders than a station sees in years: a bound that only catches typos.
constexpr unsigned kMaxCount = 1000000;

// "on time (UTC+1)", "1 h 2 s behind (UTC+1)", "2026-02-30 10:00:00, not a valid time".
std::string ClockState(const Snapshot& snapshot) {
    // The comparison's difference is empty when the recorder's clock does not hold a valid time;
    // that is the third form shown above.
    const Clock::Comparison clock = Clock::CompareInOwnZone(snapshot);
    if (!clock.difference) return clocktext::Stamp(snapshot.clock) + ", not a valid time";
    return clocktext::Stamp(snapshot.clock) + ", " + clocktext::Error(*clock.difference) + " (" +
           clock.reference + ")";
}

// Before any recorder call: a log that cannot take records would otherwise be
// found out only after a recorder was changed.
void CheckAudit(const AuditLog& audit) {
    // Check reports an unusable log as std::runtime_error; it is turned into InputError so that
    // RunCommand ends with BadInput rather than letting the exception escape.
    try {
        audit.Check();
    } catch (const std::runtime_error& error) {
        throw InputError(error.what());
    }
}

// The language loader takes a file it cannot use as one without texts; here
// such a file is a fault of the input, named before any recorder call.
void CheckLanguageFile(const std::string& path) {
    // The size is later taken with fstat on this same descriptor, so it is the size of the file
    // actually opened and not of whatever the path names afterwards.
    const FileDescriptor file = FileAccess::OpenRegular(path, O_RDONLY | O_NOCTTY, FileAccess::Links::Follow);
    struct stat info {};
    if (!file.IsOpen()) {
        // EINVAL: opened and found not regular (a FIFO, a folder); ENXIO: a socket.
        const bool irregular = errno == EINVAL || errno == ENXIO;
        // errno is read straight after the failed open, before any other call can overwrite it.
        throw InputError(path + ": " + (irregular ? "not a regular file" : std::strerror(errno)));
    }
    if (fstat(file.Get(), &info) != 0) throw InputError(path + ": " + std::strerror(errno));
    // The shift by 20 turns bytes into whole MiB for the message, rounding down; a limit under 1
    // MiB would print as 0 MiB.
    if (static_cast<uint64_t>(info.st_size) > ProfileFile::kMaxFileBytes) {
        throw InputError(path + ": " + std::to_string(info.st_size) +
                         " bytes, larger than a language file may be (" +
                         std::to_string(ProfileFile::kMaxFileBytes >> 20) + " MiB)");
    }
}

// --trace, else VELMORA_TRACE. A trace file that cannot be used is a fault of
// the input, named before any recorder call.
void StartTrace(const std::string& option) {
    // Filled by CallTrace with the reason when starting fails.
    std::string problem;
    const bool started =
        option.empty() ? CallTrace::StartFromEnvironment(problem) : CallTrace::Start(option, problem);
    if (!started)
        throw InputError((option.empty() ? CallTrace::kFileVariable : "--trace") + std::string(": ") +
                         problem);
}

}  // namespace

// m_report must exist here because Main calls its AddTo before parsing.
ProvisionCli::ProvisionCli(std::ostream& out, std::ostream& err)
    : m_out(out), m_err(err), m_report(std::make_unique<ReportCommand>(out, err)) {}

ProvisionCli::~ProvisionCli() = default;

// Builds the whole parser, parses argv into m_options, fills the defaults that depend on what was
// given, and runs the chosen command. Parse errors and stray arguments end here with BadInput,
// while --help and --version end with 0.
int ProvisionCli::Main(int argc, char** argv) {
    CLI::App app{"Sets up recorder after recorder from a profile, verified, with an audit trail.",
                 "velmora-provision"};
    app.formatter(std::make_shared<HelpFormatter>());
    app.footer(kExitStatuses);
    app.set_version_flag("--version", std::string("velmora-provision ") + VELMORA_VERSION);
    // Exactly one subcommand; fallthrough lets the common options follow the subcommand's name.
    app.require_subcommand(1);
    app.fallthrough();
    // A repeated option keeps its last value instead of being a parse error.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    Options& o = m_options;
    app.add_option("--password-file", o.passwordFile,
                   "the recorder's password: the first line of a file of your own (chmod 600)");
    app.add_option("--new-password-file", o.newPasswordFile,
                   "change the password to the first line of a file of your own (chmod 600)");
    app.add_flag("--allow-weak-password", o.allowWeakPassword,
                 "take a new password that is the factory one, the current one or one character repeated");
    app.add_option("--audit", o.audit, "audit log (default $XDG_STATE_HOME/velmora/audit.jsonl)");
    app.add_option(
        "--trace", o.trace,
        "support trace: one line per recorder call, appended to a private file (also $VELMORA_TRACE)");
    app.add_option("--store", o.store,
                   "sqlite:PATH, or a PostgreSQL server: postgresql://… or host=… dbname=… user=… "
                   "(default sqlite:$XDG_STATE_HOME/velmora/station.db)");
    // The option objects are kept so that count() can tell, after parsing, whether --station and
    // --operator were given at all.
    const CLI::Option* stationOption =
        app.add_option("--station", o.station,
                       "this station's name in claims and records (default: host name)");
    const CLI::Option* operatorOption =
        app.add_option("--operator", o.operatorName,
                       "who runs it, in every record and claim (default: the account's full name)");
    app.add_flag("--journal", o.journal, "also send each audit record to the systemd journal");
    app.add_option("--lang", o.lang, "language file for item texts (default config/lang.ini)");
    app.add_flag("--require-synced-clock", o.requireSyncedClock,
                 "refuse to set the clock when the PC's clock is not synchronised");
    CLI::App* show = app.add_subcommand("show", "the attached recorder's numbers, clock and parameters");
    show->add_flag("--json", o.json, "print one JSON object");
    CLI::App* exporter = app.add_subcommand("export", "write the recorder's shareable settings as a profile");
    exporter->add_option("PROFILE", o.exportTo, "the profile to write; - for standard output")->required();
    exporter->add_flag("--force", o.force, "replace PROFILE when it exists");
    CLI::App* apply = app.add_subcommand("apply", "apply a profile to the attached recorder");
    CLI::App* station = app.add_subcommand(
        "station", "apply a profile to recorder after recorder as they are plugged in; Ctrl-C ends it");
    // Both subcommands write into the same fields; only one subcommand is ever parsed, so they
    // never compete. needs() makes --assign-next without --roster a parse error.
    for (CLI::App* command : {apply, station}) {
        command->add_option("PROFILE", o.profile, "the profile (TOML)")->required();
        CLI::Option* roster = command->add_option("--roster", o.roster, "the roster (CSV or Unicode text)");
        command->add_flag("--assign-next", o.assignNext, "give each recorder the next unused roster row")
            ->needs(roster);
    }
    CLI::App* check = app.add_subcommand("check", "check a profile and a roster; no recorder is needed");
    CLI::App* verify =
        app.add_subcommand("verify", "compare the attached recorder with a profile and its roster row");
    // check and verify share PROFILE and --roster but have no --assign-next.
    for (CLI::App* command : {check, verify}) {
        command->add_option("PROFILE", o.profile, "the profile (TOML)")->required();
        command->add_option("--roster", o.roster, "the roster (CSV or Unicode text)");
    }
    apply->add_flag("--dry-run", o.dryRun, "stop after printing the changes");
    // When --count is not given, count stays 0; any given value outside 1 to kMaxCount is a parse
    // error.
    station->add_option("--count", o.count, "end after N units ended well")->check(CLI::Range(1U, kMaxCount));
    // The report subcommand's options are bound to ReportCommand's own members, not to m_options.
    m_report->AddTo(app);
    CLI::App* store = app.add_subcommand("store", "the store of the roster and the records");
    store->add_subcommand("init", "create the store's tables, or upgrade them")
        ->add_option("--station-role", o.stationRole,
                     "PostgreSQL: let this role claim rows and add records, nothing more");
    CLI::App* roster = app.add_subcommand("roster", "the roster in the store");
    roster->add_subcommand("import", "load a roster into the store, or merge it")
        ->add_option("FILE", o.rosterImport, "CSV: device_number,officer_number")
        ->required();
    roster->add_subcommand("list", "every row: free, claimed, stored or verified, and by whom")
        ->add_flag("--json", o.json, "print one JSON array");
    CLI::App* release =
        roster->add_subcommand("release",
                               "free a row whose station stopped before the recorder took its numbers");
    release->add_option("DEVICE", o.rosterRelease, "the row's device number")->required();
    release->add_flag("--yes", o.yes, "the recorder it was claimed for is checked: free the row");
    // store and roster each need exactly one of their own subcommands, so RunCommand can take
    // store to mean init and a roster without import or release to mean list.
    for (CLI::App* group : {store, roster}) group->require_subcommand(1)->fallthrough();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ExtrasError&) {
        // argv + 1 skips the program's name, so only what the user typed is examined.
        std::vector<std::string> messages = StrayArguments::Messages(app, {argv + 1, argv + argc});
        // Never echoed: what the parser left over may hold a password.
        if (messages.empty()) messages.push_back(StrayArguments::kPasswordWarning);
        for (const std::string& message : messages) m_err << "velmora-provision: " << message << '\n';
        return static_cast<int>(ExitStatus::BadInput);
    } catch (const CLI::ParseError& error) {
        // app.exit prints the help, the version or the parse error and gives 0 only for help and
        // version; every other code is mapped to BadInput.
        const int code = app.exit(error, m_out, m_err);
        return code == 0 ? 0 : static_cast<int>(ExitStatus::BadInput);
    }
    // Filled only after parsing, so every command, report's --from-audit-log included, gets a path
    // even when --audit was not given.
    if (o.audit.empty()) o.audit = AuditLog::DefaultPath();
    // count() and not emptiness decides: --operator "" counts as given and is then checked, and
    // rejected, rather than silently falling back to the account's name.
    o.operatorGiven = operatorOption->count() > 0;
    o.stationGiven = stationOption->count() > 0;
    return RunCommand(app);
}

// Each subcommand is tested in turn; apply is the last case left, because Main requires exactly
// one subcommand. The trace is started first, so it covers every command, and its faults end with
// BadInput like any other InputError.
int ProvisionCli::RunCommand(const CLI::App& app) {
    try {
        StartTrace(m_options.trace);
        if (app.got_subcommand("check")) return static_cast<int>(Check());
        if (app.got_subcommand("verify")) return static_cast<int>(Verify());
        if (app.got_subcommand("show")) return static_cast<int>(Show());
        if (app.got_subcommand("export")) return static_cast<int>(Export());
        if (app.got_subcommand("station")) return static_cast<int>(Station());
        if (m_report->Chosen(app))
            return static_cast<int>(m_report->Run(m_options.store, AuditLog(m_options.audit)));
        if (app.got_subcommand("store"))
            return static_cast<int>(StoreCommands::Init(m_options.store, m_options.stationRole, m_out));
        // get_subcommand returns the roster subcommand whether or not it was used; parsed() tells
        // whether it was.
        if (const CLI::App* roster = app.get_subcommand("roster"); roster->parsed()) {
            if (roster->got_subcommand("import")) return static_cast<int>(RosterImport());
            if (roster->got_subcommand("release")) return static_cast<int>(RosterReleaseRow());
            return static_cast<int>(RosterList());
        }
        return static_cast<int>(Apply());
    } catch (const InputError& error) {
        // Escaped because the message can carry text from a file or from the recorder.
        m_err << "velmora-provision: " << terminaltext::Escaped(error.what()) << '\n';
        return static_cast<int>(ExitStatus::BadInput);
    }
}

// Fills the request from the options. The texts come first because Profile::Load uses m_texts. The
// profile is loaded only when none is held yet, while the roster is loaded again on each call. Any
// fault throws, mostly as InputError, before the recorder lock is taken.
void ProvisionCli::LoadInputs(ApplyRequest& request) {
    LoadTexts();
    if (!m_options.profile.empty() && !m_profile) {
        m_profile = std::make_unique<Profile>(Profile::Load(m_options.profile, m_texts, PcClock::Now()));
    }
    if (!m_options.roster.empty()) m_roster = std::make_unique<Roster>(Roster::Load(m_options.roster));
    if (!m_options.newPasswordFile.empty()) {
        // The new password is read from its file before the current one is obtained, which may
        // prompt.
        request.newPassword =
            PasswordSource::FromFile(m_options.newPasswordFile, "--new-password-file", true);
    }
    request.password = PasswordSource::Obtain(m_options.passwordFile, kPasswordPrompt);
    // The strength check sees the current password, so a new password equal to it is caught here
    // unless --allow-weak-password is given.
    if (request.newPassword && !m_options.allowWeakPassword)
        PasswordSource::CheckStrength(*request.newPassword, request.password, "--new-password-file");
    request.profile = m_profile.get();
    request.assignNext = m_options.assignNext;
    request.dryRun = m_options.dryRun;
    request.requireSyncedClock = m_options.requireSyncedClock;
    request.journal = m_options.journal;
    // May throw InputError when --operator is not a usable record name.
    request.operatorName = OperatorForRecords();
}

std::string ProvisionCli::OperatorForRecords() const {
    // OperatorName::Given receives --operator exactly as typed, even when it is empty.
    return m_options.operatorGiven ? OperatorName::Given(m_options.operatorName) : OperatorName::OfAccount();
}

std::string ProvisionCli::StationForRecords() const {
    // For example, --station "" fails here: RecordName::Checked takes only 1 to 200 bytes.
    if (m_options.stationGiven) return RecordName::Checked("--station", m_options.station);
    const std::string host = RecordHeader::HostName();
    // A host name that records cannot keep, such as one with a control character, is not trimmed
    // or replaced: the run stops and asks for --station.
    if (RecordName::IsUsable(host)) return host;
    throw InputError("the host name \"" + terminaltext::Escaped(host) +
                     "\" cannot name this station in records; give a name with --station");
}

// A missing language file is not a fault: without --lang and with no file found in the search
// places, the texts are empty and carry the NotFound message. A file named by --lang, or one
// found, must pass CheckLanguageFile before CLangIni reads it, so an unusable file ends with
// BadInput.
void ProvisionCli::LoadTexts() {
    std::string lang = m_options.lang;
    if (lang.empty()) {
        const std::vector<std::string> places = LanguageFileSearch::Places();
        const auto found = LanguageFileSearch::Find(places);
        if (!found) {
            m_texts = ItemTexts::Without(LanguageFileSearch::NotFound(places));
            return;
        }
        lang = *found;
    }
    CheckLanguageFile(lang);
    m_texts = ItemTexts(CLangIni(lang));
}

// Another program at the recorder is named, and nothing is touched.
bool ProvisionCli::TakeRecorder() {
    std::string holder;
    // On failure, holder names the program that holds the recorder.
    if (RecorderLock::Take(holder)) return true;
    m_err << "velmora-provision: the recorder is in use by " << terminaltext::Escaped(holder)
          << "; nothing was touched\n";
    return false;
}

// Shared by show, export and verify. Inputs are loaded before the lock, so their faults end with
// BadInput without touching the recorder. Then: attached, open, login, read. Lost at any step
// gives NoRecorder, a refused login gives LoginRefused and a refused read gives Refused. The
// caller owns session and snapshot, and snapshot is filled only when the result is Done.
ExitStatus ProvisionCli::ReadRecorder(Session& session, Snapshot& snapshot) {
    ApplyRequest request;
    LoadInputs(request);
    if (!TakeRecorder()) return ExitStatus::NoRecorder;
    // Prints the reason and hands back the status, so each failure is a single return.
    const auto fail = [&](const char* what, ExitStatus status) {
        m_err << "velmora-provision: " << what << '\n';
        return status;
    };
    if (!session.Attached()) return fail("no recorder is attached", ExitStatus::NoRecorder);
    if (session.Open() != Session::Result::Done)
        return fail("the recorder could not be opened", ExitStatus::NoRecorder);
    switch (session.Login(request.password)) {
    case Session::Result::Done:
        break;
    case Session::Result::Refused:
        return fail("the recorder refused the password", ExitStatus::LoginRefused);
    case Session::Result::Lost:
        return fail("the recorder was lost", ExitStatus::NoRecorder);
    }
    // Lost breaks out of the switch to the shared failure after it.
    switch (session.Read(snapshot)) {
    case Session::Result::Done:
        return ExitStatus::Done;
    case Session::Result::Refused:
        return fail("the recorder refused a read", ExitStatus::Refused);
    case Session::Result::Lost:
        break;
    }
    return fail("the recorder was lost", ExitStatus::NoRecorder);
}

ExitStatus ProvisionCli::Show() {
    Session session;
    Snapshot snapshot;
    const ExitStatus status = ReadRecorder(session, snapshot);
    if (status != ExitStatus::Done) return status;
    if (m_options.json) {
        PrintSnapshotJson(snapshot);
    } else {
        PrintSnapshot(snapshot);
    }
    return ExitStatus::Done;
}

// Prints one line per readable parameter. The time zone parameter is left out of the loop and
// printed last, as an offset, from Clock::RecorderZoneHours.
void ProvisionCli::PrintSnapshot(const Snapshot& snapshot) const {
    using terminaltext::Escaped;
    m_out << "Device number:  " << Escaped(snapshot.deviceNumber)
          << "\nOfficer number: " << Escaped(snapshot.officerNumber)
          << "\nFirmware:       " << Escaped(snapshot.firmware)
          << "\nClock:          " << ClockState(snapshot) << '\n';
    for (const param::Param& param : param::kParams) {
        // The index is recovered from the element's address, because snapshot.values and the texts
        // are indexed by position in kParams.
        const size_t index = static_cast<size_t>(&param - param::kParams.data());
        // Parameters without get are never read, so snapshot.values holds nothing for them.
        if (!param.get || index == param::kTimezoneIndex) continue;
        const uint32_t value = *snapshot.values[index];
        const std::string text = m_texts.Text(param.row, static_cast<int>(value));
        m_out << param.name << ": ";
        // In the Second group a value equal to the parameter's count means the recorder lacks it:
        // with count 4, a value of 4 prints "not on this recorder" and 0 to 3 print as numbers.
        if (param.group == param::Group::Second && value == param.count) {
            m_out << "not on this recorder\n";
        } else {
            // The text is added in parentheses only when the language file has one for this row
            // and position.
            m_out << value << (text.empty() ? "" : " (" + Escaped(text) + ")") << '\n';
        }
    }
    const auto hours = Clock::RecorderZoneHours(snapshot);
    // Hours are turned into seconds for clocktext::Offset, so 1 becomes 3600 before formatting.
    m_out << "Time zone:      " << (hours ? clocktext::Offset(*hours * Clock::kSecondsPerHour) : "unknown")
          << '\n';
}

// Unlike PrintSnapshot, the JSON keeps every readable parameter, time zone and Second-group marker
// values included, as a raw position with an optional text. A clock that is not a valid time gives
// valid false and a null difference_s, and an unknown zone gives a null time_zone.
void ProvisionCli::PrintSnapshotJson(const Snapshot& snapshot) const {
    nlohmann::json parameters = nlohmann::json::object();
    for (size_t index = 0; index < param::RowCount; ++index) {
        const param::Param& param = param::kParams[index];
        if (!param.get) continue;
        const uint32_t value = *snapshot.values[index];
        parameters[param.name] = {{"position", value}};
        const std::string text = m_texts.Text(param.row, static_cast<int>(value));
        if (!text.empty()) parameters[param.name]["text"] = text;
    }
    const auto hours = Clock::RecorderZoneHours(snapshot);
    const Clock::Comparison clock = Clock::CompareInOwnZone(snapshot);
    const nlohmann::json object = {
        {"device_number", snapshot.deviceNumber},
        {"officer_number", snapshot.officerNumber},
        {"firmware", snapshot.firmware},
        {"clock",
         {{"recorder", clocktext::Stamp(snapshot.clock)},
          {"pc", clocktext::Stamp(Clock::LocalTime(snapshot.clockReadAt))},
          {"valid", clock.difference.has_value()},
          {"reference", clock.reference},
          {"difference_s", clock.difference ? nlohmann::json(*clock.difference) : nlohmann::json(nullptr)}}},
        {"parameters", parameters},
        {"time_zone", hours ? nlohmann::json(*hours) : nlohmann::json(nullptr)},
    };
    m_out << recordjson::Dump(object, 2) << '\n';
}

// The target is checked before ReadRecorder runs. Values the exported profile cannot hold are
// named on standard error, and the profile itself goes either to standard output or to the file. A
// failed write to standard output is reported as InputError, so it ends with BadInput even though
// the recorder was already read.
ExitStatus ProvisionCli::Export() {
    // Checked before the recorder is touched.
    const ExportTarget target(m_options.exportTo, m_options.force);
    Session session;
    Snapshot snapshot;
    const ExitStatus status = ReadRecorder(session, snapshot);
    if (status != ExitStatus::Done) return status;
    const ExportedProfile exported = ExportedProfile::Of(snapshot, m_texts);
    for (const std::string& value : exported.leftOut)
        m_err << "velmora-provision: left out " << terminaltext::Escaped(value) << '\n';
    if (target.IsStandardOutput()) {
        // Flushed first so that the stream state reflects the whole write before it is tested.
        m_out << exported.text << std::flush;
        if (!m_out) throw InputError("the profile could not be written to standard output");
        return ExitStatus::Done;
    }
    target.Write(exported.text);
    m_out << "Wrote " << terminaltext::Escaped(m_options.exportTo) << '\n';
    return ExitStatus::Done;
}

// Needs no recorder, lock, password or audit log: only the texts, the profile, the roster and the
// PC's time.
ExitStatus ProvisionCli::Check() {
    LoadTexts();
    return CheckCommand(m_out, m_err, m_texts).Run(m_options.profile, m_options.roster, PcClock::Now());
}

ExitStatus ProvisionCli::Verify() {
    Session session;
    Snapshot snapshot;
    const ExitStatus status = ReadRecorder(session, snapshot);
    if (status != ExitStatus::Done) return status;
    // m_profile is set here because ReadRecorder ran LoadInputs and PROFILE is required for
    // verify; m_roster stays null without --roster.
    return VerifyCommand(m_out, m_texts).Compare(snapshot, *m_profile, m_roster.get(), PcClock::Now());
}

// The station name is checked before the store is opened, so a bad name leaves the store
// untouched. A missing journal switches request.journal off for the whole run. With a roster, its
// rows are merged into the store on every apply or station run.
void ProvisionCli::OpenStore(ApplyRequest& request, const AuditLog& audit, Console& console) {
    request.station = StationForRecords();
    m_store = StoreCommands::Open(m_options.store);
    console.Line("Store: " + m_store->Location().Describe());
    console.Line("Audit log: " + audit.Path());
    if (request.journal && !AuditJournal::Running()) {
        // Said once here rather than for every record the journal could not take.
        console.Line("--journal: no systemd journal is running (" + std::string(AuditJournal::kSocket) +
                         " is missing); the records go to the store and the audit log only",
                     RunObserver::Tone::Warning);
        request.journal = false;
    }
    if (const auto change = ZoneChanges::Coming(*m_profile, PcClock::Now()))
        console.Line(*change, Console::Tone::Warning);
    if (m_roster) StoreCommands::Import(*m_store, *m_roster, m_out);
    request.store = m_store.get();
    request.useRoster = m_roster != nullptr;
}

// Audit is checked only for a real run, since a dry run stops after printing the changes. request
// keeps a pointer to the local interruption, and the signal watch, console and session all outlive
// ApplyRun::Run because they are locals destroyed after it returns.
ExitStatus ProvisionCli::Apply() {
    ApplyRequest request;
    LoadInputs(request);
    const AuditLog audit(m_options.audit);
    if (!request.dryRun) CheckAudit(audit);
    if (!TakeRecorder()) return ExitStatus::NoRecorder;
    Interruption interruption;
    request.interruption = &interruption;
    Session session;
    Console console(m_out, Console::WantsColour(STDOUT_FILENO));
    // From this point a signal is recorded in interruption, which the run reads through
    // request.interruption.
    const SignalWatch signals(interruption, console);
    OpenStore(request, audit, console);
    return ApplyRun(session, request, m_texts, console, audit).Run();
}

// The roster file is parsed before the store is opened, so a bad file ends with BadInput without
// touching the store.
ExitStatus ProvisionCli::RosterImport() {
    const Roster roster = Roster::Load(m_options.rosterImport);
    StoreCommands::Import(*StoreCommands::Open(m_options.store), roster, m_out);
    return ExitStatus::Done;
}

ExitStatus ProvisionCli::RosterList() {
    StoreCommands::List(*StoreCommands::Open(m_options.store), m_options.json, m_out);
    return ExitStatus::Done;
}

// Releasing a row adds an audit record, so the log is checked first; the station and operator
// names are checked before the store is opened.
ExitStatus ProvisionCli::RosterReleaseRow() {
    const AuditLog audit(m_options.audit);
    CheckAudit(audit);
    RosterRelease::Request request;
    request.deviceNumber = m_options.rosterRelease;
    request.confirmed = m_options.yes;
    request.station = StationForRecords();
    request.operatorName = OperatorForRecords();
    request.journal = m_options.journal;
    return RosterRelease(*StoreCommands::Open(m_options.store), audit, m_out, m_err).Run(request);
}

// Like Apply, but the audit log is always checked and no Session is made here. The unit count, the
// watch and the interruption go to StationRun, which loops over recorders until the count is met
// or it is interrupted.
ExitStatus ProvisionCli::Station() {
    ApplyRequest request;
    LoadInputs(request);
    const AuditLog audit(m_options.audit);
    CheckAudit(audit);
    if (!TakeRecorder()) return ExitStatus::NoRecorder;
    Interruption interruption;
    request.interruption = &interruption;
    Console console(m_out, Console::WantsColour(STDOUT_FILENO));
    const SignalWatch signals(interruption, console);
    // Watching starts before the first look, so that no plug-in goes unnoticed.
    DeviceWatch watch;
    OpenStore(request, audit, console);
    return StationRun(request, m_options.count, m_texts, console, audit, interruption, watch).Run();
}
