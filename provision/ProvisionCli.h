#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "provision/ExitStatus.h"
#include "provision/ItemTexts.h"

namespace CLI {
class App;
}
class AuditLog;
class Console;
class Profile;
class ReportCommand;
class Roster;
class Store;
class Session;
struct ApplyRequest;
struct Snapshot;

// The velmora-provision command line: show, export, apply, station, check and
// verify, with the common options. Bad usage, profile or roster end with exit status 2 before
// any call reaches the recorder.
class ProvisionCli {
public:
    ProvisionCli(std::ostream& out, std::ostream& err);
    ~ProvisionCli();
    int Main(int argc, char** argv);

private:
    // Runs the subcommand the parsed command line names; its exit status.
    int RunCommand(const CLI::App& app);
    struct Options {
        std::string passwordFile;
        std::string newPasswordFile;
        std::string audit;
        std::string trace;
        std::string store;
        std::string station;
        bool stationGiven = false;
        std::string operatorName;
        bool operatorGiven = false;
        std::string lang;
        bool journal = false;
        bool allowWeakPassword = false;
        bool requireSyncedClock = false;
        bool json = false;
        std::string profile;
        std::string exportTo;
        std::string roster;
        std::string rosterImport;
        std::string rosterRelease;
        bool yes = false;
        std::string stationRole;
        bool assignNext = false;
        bool dryRun = false;
        bool force = false;
        unsigned count = 0;
    };

    ExitStatus Show();
    ExitStatus Export();
    ExitStatus Apply();
    ExitStatus Station();
    ExitStatus Check();
    ExitStatus Verify();
    ExitStatus RosterImport();
    ExitStatus RosterList();
    ExitStatus RosterReleaseRow();
    // The store a run uses, with the roster merged into it, and the station's
    // name (checked first); says where the store and the audit log are, warns once of --journal without a
    // journal, and warns of a coming change of the zone's offset.
    void OpenStore(ApplyRequest& request, const AuditLog& audit, Console& console);

    // --operator, checked, else the account's name.
    std::string OperatorForRecords() const;
    // --station, checked as --operator is, else the host name when records can keep it.
    std::string StationForRecords() const;
    // The item texts of the language file --lang names, else of the first one found.
    void LoadTexts();
    // Loads the language file, the profile, the roster and the passwords:
    // everything a fault in which is exit status 2.
    void LoadInputs(ApplyRequest& request);
    bool TakeRecorder();
    ExitStatus ReadRecorder(Session& session, Snapshot& snapshot);
    void PrintSnapshot(const Snapshot& snapshot) const;
    void PrintSnapshotJson(const Snapshot& snapshot) const;

    std::ostream& m_out;
    std::ostream& m_err;
    Options m_options;
    ItemTexts m_texts;
    std::unique_ptr<Profile> m_profile;
    std::unique_ptr<Roster> m_roster;
    std::unique_ptr<ReportCommand> m_report;
    std::unique_ptr<Store> m_store;
};
