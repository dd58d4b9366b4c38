#include "provision/StationRun.h"

#include "device/DeviceWatch.h"
#include "provision/Console.h"
#include "provision/Interruption.h"
#include "provision/Session.h"

namespace {

// Shown for a recorder lost or refused before its device number was read.
constexpr char kUnknownRecorder[] = "(number not read)";

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

bool IsAttached() { return Session().Attached(); }

}  // namespace

StationRun::StationRun(const ApplyRequest& request, unsigned count, const ItemTexts& texts, Console& console,
                       const AuditLog& audit, const Interruption& interruption, DeviceWatch& watch)
    : m_request(request),
      m_count(count),
      m_texts(texts),
      m_console(console),
      m_audit(audit),
      m_interruption(interruption),
      m_watch(watch) {
    m_request.doneInThisRun = &m_done;
}

ExitStatus StationRun::Run() {
    for (;;) {
        m_console.Line("Plug in a recorder.");
        if (!WaitForRecorder()) break;
        ProvisionOne();
        const bool stop = CountReached() || m_interruption.Requested();
        // A recorder lost mid-way is gone already: the next one can come at once.
        if (!IsAttached()) {
            if (stop) break;
            continue;
        }
        m_console.Line("Unplug it.");
        if (stop || !WaitForRemoval()) break;
    }
    if (m_waitFailed)
        m_console.Line("Device changes can no longer be watched; the station ends.", Console::Tone::Bad);
    PrintSummary();
    for (auto outcome = m_outcomes.rbegin(); outcome != m_outcomes.rend(); ++outcome) {
        if (outcome->status != ExitStatus::Done) return outcome->status;
    }
    // Without the watch no recorder can be waited for.
    return m_waitFailed ? ExitStatus::NoRecorder : ExitStatus::Done;
}

bool StationRun::CountReached() const { return m_count != 0 && m_outcomes.size() >= m_count; }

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
        if (m_watch.TakeChange()) return true;
    }
}

void StationRun::ProvisionOne() {
    m_console.Line("Recorder " + std::to_string(m_outcomes.size() + m_cameBack.size() + 1) + " of this run:");
    Session session;
    ApplyRun run(session, m_request, m_texts, m_console, m_audit);
    const ExitStatus status = run.Run();
    if (run.AlreadyDone()) {
        m_cameBack.push_back(run.DeviceNumber());
        return;
    }
    if (status == ExitStatus::Done) {
        m_done.insert(run.HeldNumbers());
        m_outcomes.push_back({run.Record().value("device_number_after", run.DeviceNumber()), status, ""});
    } else {
        m_outcomes.push_back(
            {run.DeviceNumber().empty() ? kUnknownRecorder : run.DeviceNumber(), status, run.Reason()});
    }
}

void StationRun::PrintSummary() const {
    std::vector<std::string> done;
    std::vector<std::string> failed;
    for (const Outcome& outcome : m_outcomes) {
        if (outcome.status == ExitStatus::Done) {
            done.push_back(outcome.recorder);
        } else {
            failed.push_back(outcome.recorder + " (" + outcome.reason + ")");
        }
    }
    m_console.Line("Summary: " + std::to_string(done.size()) + " done, " + std::to_string(failed.size()) +
                       " failed, " + std::to_string(m_cameBack.size()) + " came back already done.",
                   failed.empty() ? Console::Tone::Good : Console::Tone::Bad);
    if (!done.empty()) m_console.Line("  done: " + Joined(done));
    if (!failed.empty()) m_console.Line("  failed: " + Joined(failed), Console::Tone::Bad);
    if (!m_cameBack.empty()) m_console.Line("  came back: " + Joined(m_cameBack), Console::Tone::Warning);
}
