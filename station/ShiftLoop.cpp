/*
 * Runs the shift on a thread of its own that Start begins: Run waits for a recorder, provisions it
 * with one ApplyRun, waits for it to be pulled out, and tells the listener at each stage. Every
 * wait blocks in poll on the device watch's descriptor and on an eventfd that RequestEnd writes
 * to, so an end asked from another thread wakes the loop at once. The end is looked at only
 * between stages, so a run under way is finished. Each unit gets a fresh Session and
 * ShiftObserver, and its outcome is built from the run's record.
 */
#include "station/ShiftLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "device/DeviceWatch.h"
#include "session/PcClock.h"
#include "session/Session.h"
#include "station/ShiftInputs.h"
#include "station/ShiftListener.h"
#include "station/ShiftObserver.h"

namespace {

bool IsAttached() { return Session().Attached(); }

std::string LocalClockTime() {
    const time_t now = PcClock::Now();
    std::tm fields{};
    localtime_r(&now, &fields);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &fields);
    return text;
}

// Empty when the key is missing or its value is not a whole number, so a value of 3.5 or "3" gives
// no clock difference at all.
std::optional<long long> Seconds(const nlohmann::json& record, const char* key) {
    const auto found = record.find(key);
    if (found == record.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<long long>();
}

// The texts of the roster row's other columns the record names, in the order of headers.
std::vector<std::string> ExtrasOf(const nlohmann::json& record, const std::vector<std::string>& headers) {
    // One empty text per header to begin with, so the result always lines up with the headers,
    // even when the record has no roster or names only some of them.
    std::vector<std::string> extras(headers.size());
    const auto roster = record.find("roster");
    if (roster == record.end() || !roster->is_object() || !roster->contains("columns")) return extras;
    for (const nlohmann::json& column : roster->at("columns")) {
        // Only pairs of two strings count; a header not among headers is dropped, and a header
        // named twice keeps the later text.
        if (!column.is_array() || column.size() != 2 || !column[0].is_string() || !column[1].is_string())
            continue;
        const auto header = std::find(headers.begin(), headers.end(), column[0].get<std::string>());
        if (header != headers.end()) extras[static_cast<size_t>(header - headers.begin())] = column[1];
    }
    return extras;
}

UnitOutcome OutcomeOf(const ApplyRun& run, ExitStatus status, const std::vector<std::string>& headers,
                      const std::string& advice) {
    const nlohmann::json& record = run.Record();
    UnitOutcome outcome;
    // A unit the engine found already done is CameBack whatever its status; otherwise only
    // ExitStatus::Done is Done and every other status is Failed.
    outcome.verdict = run.AlreadyDone()            ? UnitOutcome::Verdict::CameBack
                      : status == ExitStatus::Done ? UnitOutcome::Verdict::Done
                                                   : UnitOutcome::Verdict::Failed;
    outcome.status = status;
    // The numbers after the run come first; without them the device falls back to the run's own
    // number and the officer to officer_number, then to an empty text.
    outcome.deviceNumber = record.value("device_number_after", run.DeviceNumber());
    outcome.officerNumber = record.value("officer_number_after", record.value("officer_number", ""));
    if (record.contains("roster")) outcome.rosterDevice = record["roster"].value("device_number", "");
    outcome.rosterExtras = ExtrasOf(record, headers);
    outcome.reason = run.Reason();
    outcome.advice = advice;
    outcome.time = LocalClockTime();
    outcome.clockBefore = Seconds(record, "clock_difference_before_s");
    outcome.clockAfter = Seconds(record, "clock_difference_after_s");
    return outcome;
}

}  // namespace

ShiftLoop::ShiftLoop(const ShiftInputs& inputs, ShiftListener& listener)
    : m_inputs(inputs),
      m_listener(listener),
      m_request(inputs.Request()),
      m_watch(std::make_unique<DeviceWatch>()),
      m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // The request points at the set this loop fills after each unit done, so every later run is
    // given the units done before it.
    m_request.doneInThisRun = &m_done;
}

ShiftLoop::~ShiftLoop() {
    RequestEnd();
    if (m_thread.joinable()) m_thread.join();
    // Overwritten only after the join, so no run still reads the passwords.
    m_request.password.assign(m_request.password.size(), '\0');
    if (m_request.newPassword) m_request.newPassword->assign(m_request.newPassword->size(), '\0');
}

void ShiftLoop::Start() {
    m_thread = std::thread([this] { Run(); });
}

void ShiftLoop::RequestEnd() {
    m_endRequested = true;
    const uint64_t one = 1;
    // A full counter still wakes the loop; nothing else can fail here.
    [[maybe_unused]] const ssize_t written = write(m_wake.Get(), &one, sizeof one);
}

void ShiftLoop::Run() {
    while (!m_endRequested) {
        m_listener.WaitingForRecorder();
        if (!WaitUntilAttached(true)) break;
        ProvisionOne();
        // A recorder lost mid-way is gone already: the next one can come at once.
        if (m_endRequested || !IsAttached()) continue;
        m_listener.WaitingForRemoval();
        if (!WaitUntilAttached(false)) break;
    }
    m_listener.ShiftEnded(m_watchLost);
}

bool ShiftLoop::WaitUntilAttached(bool attached) {
    while (IsAttached() != attached) {
        if (!WaitForChange()) return false;
    }
    // A recorder already in place still gives false once the end is asked for, so no new unit
    // starts.
    return !m_endRequested;
}

bool ShiftLoop::WaitForChange() {
    for (;;) {
        if (m_endRequested) return false;
        pollfd fds[] = {{m_watch->Fd(), POLLIN, 0}, {m_wake.Get(), POLLIN, 0}};
        // While the watch has a change pending, poll times out after its settle delay so that
        // change is looked at again; with nothing pending it waits without limit.
        const int timeout = m_watch->Pending() ? m_watch->SettleDelayMs() : -1;
        // An interrupted poll only loops; any other failure marks the watch lost and ends the
        // shift.
        if (poll(fds, 2, timeout) < 0 && errno != EINTR) {
            m_watchLost = true;
            return false;
        }
        if (m_watch->TakeChange()) return true;
    }
}

void ShiftLoop::ProvisionOne() {
    m_listener.UnitStarted(++m_units);
    ShiftObserver observer(m_listener);
    Session session;
    ApplyRun run(session, m_request, m_inputs.Texts(), observer, m_inputs.Audit());
    const ExitStatus status = run.Run();
    // A unit that came back already done is not added again.
    if (status == ExitStatus::Done && !run.AlreadyDone()) m_done.insert(run.HeldNumbers());
    m_listener.UnitFinished(OutcomeOf(run, status, m_inputs.ExtraHeaders(), observer.Advice()));
}
