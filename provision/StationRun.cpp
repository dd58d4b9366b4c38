/*
 * Runs the hands-free station loop. Each pass waits for a recorder to attach, runs one ApplyRun on
 * a fresh Session and records its outcome in a unit's history. It then waits for the recorder to
 * be removed, until a count, an interruption, repeated login refusals or a failed wait ends the
 * loop. Every wait goes through Interruption::Wait on the DeviceWatch's descriptor, so a stop
 * request is acted on only between recorders. Attempts are tied to units by the numbers the
 * recorder held before the attempt, so a retry extends one history rather than adding a unit. The
 * exit status is derived from those histories after the summary is shown.
 */
#include "provision/StationRun.h"

#include "device/DeviceWatch.h"
#include "provision/Interruption.h"
#include "provision/UnitStates.h"
#include "session/Session.h"

namespace {

// Refused logins in a row that stop the station.
constexpr unsigned kRefusalsToStop = 2;

// Attachment is read from a Session built for each check, not from the watch's change event.
bool IsAttached() { return Session().Attached(); }

}  // namespace

StationRun::StationRun(const ApplyRequest& request, unsigned count, const ItemTexts& texts,
                       RunObserver& observer, const AuditLog& audit, const Interruption& interruption,
                       DeviceWatch& watch)
    : m_request(request),
      m_count(count),
      m_texts(texts),
      m_observer(observer),
      m_audit(audit),
      m_interruption(interruption),
      m_watch(watch) {
    // The request carries a pointer to this object's own m_done, so each ApplyRun can see which
    // numbers this run already gave out.
    m_request.doneInThisRun = &m_done;
}

ExitStatus StationRun::Run() {
    for (;;) {
        m_observer.StationWaiting(RunObserver::StationWait::ForRecorder);
        if (!WaitForRecorder()) break;
        ProvisionOne();
        // Decided right after the attempt. When it holds, the loop ends without waiting for an
        // attached recorder to be unplugged. PasswordLooksWrong, and its line, is reached only
        // when neither the count nor an interruption already holds.
        const bool stop = CountReached() || m_interruption.Requested() || PasswordLooksWrong();
        // A recorder lost mid-way is gone already: the next one can come at once.
        if (!IsAttached()) {
            if (stop) break;
            continue;
        }
        m_observer.StationWaiting(RunObserver::StationWait::ForRemoval);
        if (stop || !WaitForRemoval()) break;
    }
    if (m_waitFailed)
        m_observer.Line("Device changes can no longer be watched; the station ends.", RunObserver::Tone::Bad);
    m_observer.StationSummary(Histories());
    // Scans from the newest unit, so the status returned belongs to the most recently added unit
    // that did not end well. For example, unit A failed with LoginRefused and unit B ended well:
    // LoginRefused is returned.
    for (auto unit = m_units.rbegin(); unit != m_units.rend(); ++unit) {
        if (!UnitStates::EndedWell(unit->history)) return unit->lastFailure;
    }
    // Without the watch no recorder can be waited for.
    return m_waitFailed ? ExitStatus::NoRecorder : ExitStatus::Done;
}

// The same password refused by recorders one after another is the password's
// fault, not theirs: going on would only fail unit after unit.
bool StationRun::PasswordLooksWrong() const {
    // For example, two LoginRefused results in a row make the count 2 and stop the station; any
    // other status resets it to 0 in ProvisionOne.
    if (m_refusedInARow < kRefusalsToStop) return false;
    m_observer.Line(
        "Two recorders in a row refused the password: it is likely wrong. The station stops; "
        "start it again with the right password.",
        RunObserver::Tone::Bad);
    return true;
}

bool StationRun::CountReached() const {
    // Counts units, not attempts: a unit that came back and ended well again still counts once.
    if (m_count == 0) return false;
    unsigned endedWell = 0;
    for (const Unit& unit : m_units) endedWell += UnitStates::EndedWell(unit.history) ? 1U : 0U;
    return endedWell >= m_count;
}

bool StationRun::WaitForRecorder() {
    while (!IsAttached()) {
        if (!WaitForChange()) return false;
    }
    return !m_interruption.Requested();
}

bool StationRun::WaitForRemoval() {
    while (IsAttached()) {
        if (!WaitForChange()) return false;
    }
    return true;
}

bool StationRun::WaitForChange() {
    for (;;) {
        // While the watch holds a pending change, the wait lasts at most its settle delay so the
        // change can be taken once settled; otherwise it waits without limit (-1).
        const int timeout = m_watch.Pending() ? m_watch.SettleDelayMs() : -1;
        switch (m_interruption.Wait(m_watch.Fd(), timeout)) {
        case Interruption::Wake::Interrupted:
            return false;
        case Interruption::Wake::Failed:
            m_waitFailed = true;
            return false;
        case Interruption::Wake::Readable:
        case Interruption::Wake::TimedOut:
            break;
        }
        // A wake that yields no settled change goes back to waiting.
        if (m_watch.TakeChange()) return true;
    }
}

void StationRun::ProvisionOne() {
    // Numbers attempts, not units: a retried unit takes a new attempt number.
    m_observer.UnitStarted(++m_attempts);
    Session session;
    ApplyRun run(session, m_request, m_texts, m_observer, m_audit);
    const ExitStatus status = run.Run();
    m_refusedInARow = status == ExitStatus::LoginRefused ? m_refusedInARow + 1 : 0;
    const RunObserver::UnitState state = run.State();
    const std::string before = run.NumbersBefore();
    // The unit is chosen by the numbers held before the attempt; CameBack asks for an earlier unit
    // that ended well, any other state for one that did not.
    Unit& unit = UnitHolding(before, state == RunObserver::UnitState::CameBack);
    if (!before.empty()) {
        // Both the numbers held before and those held after are kept, so a later attempt starting
        // from either finds this unit. With no numbers before, nothing is stored and the unit
        // stays unfindable.
        unit.numbers.insert({before, run.HeldNumbers()});
        unit.history.recorder = run.HeldDeviceNumber();
    }
    unit.history.states.push_back(state);
    if (UnitStates::Failed(state)) {
        unit.history.reason = run.Reason();
        unit.lastFailure = status;
    }
    // Only a fresh success is added; one the run found already done is not.
    if (status == ExitStatus::Done && !run.AlreadyDone()) m_done.insert(run.HeldNumbers());
}

StationRun::Unit& StationRun::UnitHolding(const std::string& numbers, bool cameBack) {
    // Newest first, so the latest matching unit wins. An empty numbers string skips the search and
    // always adds a unit.
    for (auto unit = m_units.rbegin(); !numbers.empty() && unit != m_units.rend(); ++unit) {
        if (unit->numbers.contains(numbers) && UnitStates::EndedWell(unit->history) == cameBack) return *unit;
    }
    return m_units.emplace_back();
}

std::vector<RunObserver::UnitHistory> StationRun::Histories() const {
    std::vector<RunObserver::UnitHistory> histories;
    for (const Unit& unit : m_units) histories.push_back(unit.history);
    return histories;
}
