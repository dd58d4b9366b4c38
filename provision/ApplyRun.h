#pragma once

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "provision/Clock.h"
#include "provision/ExitStatus.h"
#include "provision/RunObserver.h"
#include "session/Session.h"
#include "store/Store.h"

class AuditLog;
class Interruption;
class ItemTexts;
class Profile;

// What to do with a recorder, as the command line gives it.
struct ApplyRequest {
    const Profile* profile = nullptr;
    // Takes the roster's rows and every record; none for a run without them.
    Store* store = nullptr;
    // The recorder gets numbers from the store's roster.
    bool useRoster = false;
    bool assignNext = false;
    bool dryRun = false;
    bool requireSyncedClock = false;
    bool journal = false;
    std::string password;
    std::optional<std::string> newPassword;
    // Who runs it: the station's name and the operator's, kept with claims and records.
    std::string station;
    std::string operatorName;
    // The station's recorders done in this run, by the numbers they hold
    // ("device-officer", as the recorder joins them): such a recorder coming
    // back is left alone and no record is written. Both numbers, because fresh
    // units all carry the same factory numbers and a roster row may give one of
    // them the factory device number.
    const std::set<std::string>* doneInThisRun = nullptr;
    // Where the operator can stop the run or abandon the recorder; none: neither.
    Interruption* interruption = nullptr;
};

// Provisions the attached recorder: log in, read everything, refuse what the
// profile or roster does not allow before writing anything, print the changes,
// write what differs, set the clock, store the numbers, change the password,
// read everything back and compare, and append the audit record.
class ApplyRun {
public:
    ApplyRun(Session& session, const ApplyRequest& request, const ItemTexts& texts, RunObserver& observer,
             const AuditLog& audit);

    ExitStatus Run();
    // Gives up the recorder from another thread while one of its calls hangs:
    // its record is written at once as abandoned, with the step it was in, and
    // the run goes no further. Waits until the run is inside a recorder or
    // store call (or the wait for the whole second before setting the clock);
    // false when the run had ended by then. A run abandoned before it reached
    // the recorder leaves no record.
    bool Abandon();
    const nlohmann::json& Record() const { return m_record; }
    // The recorder's device number as it was read before any change; empty
    // when none was read.
    const std::string& DeviceNumber() const { return m_before.deviceNumber; }
    // The numbers the recorder held when the run began, "device-officer"; empty when none were read.
    std::string NumbersBefore() const;
    // The numbers the recorder holds now as far as the run knows, "device-officer".
    std::string HeldNumbers() const;
    std::string HeldDeviceNumber() const;
    // What the run left the recorder as.
    RunObserver::UnitState State() const { return m_state; }
    // Why the run failed, in plain words; empty when it did not.
    const std::string& Reason() const { return m_reason; }
    // The recorder was one done earlier in this run; nothing was written.
    bool AlreadyDone() const { return m_alreadyDone; }

private:
    struct Change {
        size_t index;  // in param::kParams
        uint32_t before;
        uint32_t after;
    };

    ExitStatus Provision();
    // The run is over: its record is no longer open to an abandonment.
    void Leave();
    ExitStatus Connect();
    ExitStatus LoginWithNewPassword();
    ExitStatus Inspect();
    ExitStatus Plan();
    ExitStatus PlanValue(size_t index, std::optional<uint32_t> target);
    ExitStatus CheckStore();
    ExitStatus CheckRecord();
    ExitStatus PickRosterRow();
    ExitStatus PickStoredRow(Store& store);
    ExitStatus FindRow(Store& store);
    ExitStatus AssignRow(Store& store);
    Store::Claimant Claimant() const;
    bool CarriesRowNumbers(const Snapshot& snapshot) const;
    ExitStatus StoreNumbers();
    // What the record does to the roster row.
    Store::RowEnd RowEnd(bool ok) const;
    void PrintPlan();
    ExitStatus WriteChanges();
    ExitStatus SetClock();
    ExitStatus ChangePassword();
    ExitStatus Verify();
    ExitStatus CompareReadBack(const Snapshot& after);
    ExitStatus Finish(ExitStatus status);

    // Runs wait with the record left free for an abandonment meanwhile; its
    // result. Once an abandonment is asked for, wait is not run: the run waits
    // for the abandonment and answers an empty result.
    template <typename Wait>
    auto Unheld(const std::string& step, Wait wait);
    // True, once the abandonment took the record, when one was asked for.
    bool AwaitAbandonment();
    // A store call, with the record left free for an abandonment meanwhile: a
    // store another connection holds busy may keep it waiting. The call must
    // not touch the record.
    template <typename Call>
    auto AskStore(const std::string& step, Call call);
    // Makes a recorder call, with the record left free for an abandonment
    // meanwhile; one that takes long is told to the observer.
    template <typename Call>
    Session::Result Ask(const std::string& step, Call call);
    // Tells of a call before it is made, makes it, and records its step; false
    // (with the reason and status set) when it failed.
    template <typename Call>
    bool Step(const std::string& name, const std::string& value, Call call,
              ExitStatus refusal = ExitStatus::Refused);
    bool Record(const std::string& name, Session::Result result, ExitStatus refusal);
    // A call that changes the recorder: from its start the unit may be partly set up.
    template <typename Call>
    bool ChangingStep(const std::string& name, const std::string& value, Call call);
    void TellVerdict();
    // Writes the record to the store, the audit log (and the journal); what did
    // not take it, in words, empty when both did.
    std::string WriteRecord();
    // The record into the store: by the run, as a store call; by an
    // abandonment, waiting a short time for a busy store, and not at all while
    // the run waits in the store. Throws when the store did not take it; says
    // when the row was released meanwhile, and records that the unit failed.
    std::string StoreRecord();
    void AddToStore(Store::RowEnd end, const std::string& claimToken);
    ExitStatus Refuse(const std::string& reason, ExitStatus status = ExitStatus::Refused);
    std::string Describe(size_t index, uint32_t value) const;
    // What the recorder's clock should show at when: the time in the profile's
    // zone, which the recorder is given too, else the PC's local time.
    CalendarTime ClockReference(time_t when) const;
    // "UTC+3" for the profile's zone, else "the PC's".
    std::string ClockReferenceName() const;
    // The clock as read, phase "before" or "after", into the record.
    void RecordClock(const CalendarTime& clock, std::optional<long long> difference,
                     const std::string& phase);

    Session& m_session;
    const ApplyRequest& m_request;
    const ItemTexts& m_texts;
    RunObserver& m_observer;
    const AuditLog& m_audit;

    nlohmann::json m_record;
    Snapshot m_before;
    std::vector<Change> m_changes;
    // What the profile asks for each value, changed or not, by index of param::kParams.
    std::array<std::optional<uint32_t>, param::kParams.size()> m_targets;
    // The roster row the recorder is given, when it gets numbers.
    std::optional<RosterEntry> m_row;
    // This run claimed the row, so may give it back.
    bool m_claimedHere = false;
    // The recorder was lost while taking the numbers: it may carry them.
    bool m_numbersUncertain = false;
    std::optional<CalendarTime> m_clockSent;
    // The profile's time zone in whole hours, resolved when the recorder is read.
    std::optional<int> m_zoneHours;
    bool m_synced = false;
    // Set once a recorder was there: from then on the run leaves a record.
    bool m_reachedRecorder = false;
    // The recorder was left alone because the database server could not be reached.
    bool m_serverUnreachable = false;
    bool m_alreadyDone = false;
    // The recorder let us in with the new password: it needs no change.
    bool m_hasNewPassword = false;
    // A call that changes the recorder was made.
    bool m_changed = false;
    // It holds the roster row's numbers: it had them, or storing them succeeded.
    bool m_numbersStored = false;
    RunObserver::UnitState m_state = RunObserver::UnitState::Untouched;
    std::string m_reason;
    ExitStatus m_status = ExitStatus::Done;

    // The record and the fields below belong to the run's thread except while
    // it waits for the recorder, when an abandonment may take them.
    std::mutex m_recordLock;
    std::unique_lock<std::mutex> m_hold{m_recordLock, std::defer_lock};
    // The step whose recorder or store call is under way; empty between calls.
    std::string m_inProgress;
    // The call under way is the store's.
    bool m_inStore = false;
    bool m_finished = false;
    bool m_abandoned = false;
    std::condition_variable m_abandonedSignal;
    // The store and the audit log were given the record (an abandonment's, too).
    bool m_recordWritten = false;
    // Who takes a roster row, as the record names them; read during store calls,
    // when the record is not the run's to read.
    std::string m_station;
    std::string m_operator;
};
