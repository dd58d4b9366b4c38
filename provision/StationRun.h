#pragma once

#include <set>
#include <string>
#include <vector>

#include "provision/ApplyRun.h"
#include "provision/ExitStatus.h"
#include "provision/RunObserver.h"

class AuditLog;
class DeviceWatch;
class Interruption;
class ItemTexts;

// The hands-free station: asks for a recorder, waits for one to be plugged in,
// provisions it as apply does, gives the verdict, asks for it to be unplugged,
// waits for that, and starts again. Every wait is for a device change, never a
// poll. An interruption (Ctrl-C) is noticed only while waiting, so the recorder
// at hand is always finished or cleanly abandoned; a count ends it too. Ends
// with a summary that gives each unit one final state.
class StationRun {
public:
    // count: recorders to end well before ending; 0 for no limit.
    StationRun(const ApplyRequest& request, unsigned count, const ItemTexts& texts, RunObserver& observer,
               const AuditLog& audit, const Interruption& interruption, DeviceWatch& watch);

    // 0 when every unit ended well, else the exit status of the last failure
    // of a unit that did not; 3 when device changes could no longer be watched.
    ExitStatus Run();

private:
    struct Unit {
        RunObserver::UnitHistory history;
        // The numbers ("device-officer") it held before an attempt or was left
        // holding: after a failure either may be what it holds now.
        std::set<std::string> numbers;
        ExitStatus lastFailure = ExitStatus::Done;
    };

    // Each false when an interruption came first, or the wait failed.
    bool WaitForRecorder();
    bool WaitForRemoval();
    bool WaitForChange();
    void ProvisionOne();
    // The unit an attempt was on, by the numbers it held when the attempt
    // began: an earlier unit known by them that did not end well is taken to
    // be retried (one that did, to have come back), else it is a new one.
    Unit& UnitHolding(const std::string& numbers, bool cameBack);
    bool CountReached() const;
    // True, and says so, when recorders one after another refused the password.
    bool PasswordLooksWrong() const;
    std::vector<RunObserver::UnitHistory> Histories() const;

    ApplyRequest m_request;
    unsigned m_count;
    const ItemTexts& m_texts;
    RunObserver& m_observer;
    const AuditLog& m_audit;
    const Interruption& m_interruption;
    DeviceWatch& m_watch;

    // The numbers ("device-officer") of the recorders done in this run, as they hold them now.
    std::set<std::string> m_done;
    std::vector<Unit> m_units;
    unsigned m_attempts = 0;
    unsigned m_refusedInARow = 0;
    bool m_waitFailed = false;
};
