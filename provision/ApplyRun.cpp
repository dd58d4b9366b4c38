#include "provision/ApplyRun.h"

#include <chrono>
#include <ctime>
#include <map>
#include <set>
#include <type_traits>

#include "lang/Utf8Codec.h"
#include "provision/AuditJournal.h"
#include "provision/AuditLog.h"
#include "provision/ClockText.h"
#include "provision/Interruption.h"
#include "provision/ItemTexts.h"
#include "provision/Profile.h"
#include "provision/RecordHeader.h"
#include "provision/SlowCallNotice.h"
#include "provision/UnitStates.h"
#include "session/PcClock.h"
#include "store/RecordJson.h"
#include "store/StoreUnreachable.h"

namespace {

using Result = Session::Result;

// A refused login is a wrong password; any other refusal is the recorder's.
std::string ResultText(Result result, ExitStatus refusal) {
    if (result == Result::Lost) return "the recorder was lost";
    return refusal == ExitStatus::LoginRefused ? "wrong password" : "the recorder refused it";
}

// A whole number with its sign, as clock differences and zone offsets are shown.
std::string Signed(long long number) { return (number > 0 ? "+" : "") + std::to_string(number); }

std::string Numbers(const std::string& device, const std::string& officer) { return device + "-" + officer; }

bool IsTimezone(size_t index) { return index == param::kTimezoneIndex; }

// How long an abandonment waits for a store that another connection holds
// busy; then the audit log alone takes the record, and the program ends.
constexpr auto kAbandonedRecordPatience = std::chrono::seconds(1);

constexpr char kTakeRowStep[] = "take a roster row";

// For a recorder left alone while the database server could not be reached.
constexpr char kServerAdvice[] = "Not changed: plug it in again once the database server answers.";

}  // namespace

ApplyRun::ApplyRun(Session& session, const ApplyRequest& request, const ItemTexts& texts,
                   RunObserver& observer, const AuditLog& audit)
    : m_session(session), m_request(request), m_texts(texts), m_observer(observer), m_audit(audit) {
    m_record = RecordHeader::Begin(request.station, request.operatorName);
    m_station = m_record["station"].get<std::string>();
    m_operator = m_record["operator"].get<std::string>();
    m_record["profile"] = request.profile->Path();
    m_record["profile_sha256"] = request.profile->Sha256();
    m_record["steps"] = nlohmann::json::array();
}

ExitStatus ApplyRun::Run() {
    m_hold.lock();
    if (m_request.interruption) m_request.interruption->Attend(this);
    ExitStatus status = ExitStatus::Done;
    try {
        status = Provision();
    } catch (...) {
        Leave();
        throw;
    }
    Leave();
    return status;
}

void ApplyRun::Leave() {
    m_finished = true;
    m_hold.unlock();
    if (m_request.interruption) m_request.interruption->Attend(nullptr);
}

ExitStatus ApplyRun::Provision() {
    ExitStatus status = Connect();
    if (status == ExitStatus::Done) status = Inspect();
    if (status == ExitStatus::Done && m_alreadyDone) {
        m_state = RunObserver::UnitState::CameBack;
        TellVerdict();
        return status;
    }
    if (status == ExitStatus::Done) status = Plan();
    if (status != ExitStatus::Done) return Finish(status);
    PrintPlan();
    if (m_request.dryRun) {
        m_observer.Line("Dry run: nothing was written.");
        m_state = RunObserver::UnitState::Checked;
        TellVerdict();
        return ExitStatus::Done;
    }
    for (auto step :
         {&ApplyRun::WriteChanges, &ApplyRun::SetClock, &ApplyRun::ChangePassword, &ApplyRun::Verify}) {
        status = (this->*step)();
        if (status != ExitStatus::Done) break;
    }
    return Finish(status);
}

template <typename Wait>
auto ApplyRun::Unheld(const std::string& step, Wait wait) {
    m_inProgress = step;
    m_hold.unlock();
    try {
        auto result = AwaitAbandonment() ? std::invoke_result_t<Wait>{} : wait();
        m_hold.lock();
        m_inProgress.clear();
        return result;
    } catch (...) {
        m_hold.lock();
        m_inProgress.clear();
        throw;
    }
}

bool ApplyRun::AwaitAbandonment() {
    if (!m_request.interruption || !m_request.interruption->AbandonAsked()) return false;
    std::unique_lock lock(m_recordLock);
    m_abandonedSignal.wait(lock, [this] { return m_abandoned || m_finished; });
    return true;
}

template <typename Call>
auto ApplyRun::AskStore(const std::string& step, Call call) {
    m_inStore = true;
    try {
        auto result = Unheld(step, call);
        m_inStore = false;
        return result;
    } catch (...) {
        m_inStore = false;
        throw;
    }
}

template <typename Call>
Result ApplyRun::Ask(const std::string& step, Call call) {
    // While the recorder works, the record is free for an abandonment.
    const Result result = Unheld(step, [&] {
        const SlowCallNotice notice(m_observer);
        return call();
    });
    // An abandoned run goes no further: its record is written already.
    return m_abandoned ? Result::Lost : result;
}

template <typename Call>
bool ApplyRun::Step(const std::string& name, const std::string& value, Call call, ExitStatus refusal) {
    m_observer.StepStarted(name, value);
    return Record(name, Ask(name, call), refusal);
}

template <typename Call>
bool ApplyRun::ChangingStep(const std::string& name, const std::string& value, Call call) {
    m_changed = true;
    return Step(name, value, call);
}

bool ApplyRun::Abandon() {
    const std::lock_guard lock(m_recordLock);
    if (m_finished || m_abandoned) return false;
    m_abandoned = true;
    m_abandonedSignal.notify_all();
    // No recorder was asked anything: there is nothing to record.
    if (!m_reachedRecorder) return true;
    const std::string number = m_record.value("device_number", "");
    const std::string recorder = number.empty() ? "" : " " + number;
    m_record["steps"].push_back({{"step", m_inProgress}, {"result", "abandoned"}});
    m_record["verdict"] = "ABANDONED";
    m_record["abandoned_in_step"] = m_inProgress;
    m_record["reason"] =
        "abandoned while " + m_inProgress + " waited for the " + (m_inStore ? "store" : "recorder");
    m_record["exit_status"] = static_cast<int>(ExitStatus::Abandoned);
    std::string said = "ABANDONED: recorder" + recorder + " during " + m_inProgress;
    if (!m_request.dryRun) {
        const std::string lost = WriteRecord();
        said += lost.empty() ? "; recorded as abandoned" : "; " + lost;
    }
    // A store call is no step of the recorder's that the observer was told of.
    if (!m_inStore) m_observer.StepFinished(RunObserver::StepOutcome::Lost, "abandoned");
    m_observer.Line(said, RunObserver::Tone::Bad);
    return true;
}

bool ApplyRun::Record(const std::string& name, Result result, ExitStatus refusal) {
    m_record["steps"].push_back({{"step", name},
                                 {"result", result == Result::Done   ? "ok"
                                            : result == Result::Lost ? "lost"
                                                                     : "refused"}});
    m_observer.StepFinished(result == Result::Done   ? RunObserver::StepOutcome::Ok
                            : result == Result::Lost ? RunObserver::StepOutcome::Lost
                                                     : RunObserver::StepOutcome::Refused,
                            result == Result::Done ? "" : ResultText(result, refusal));
    if (result == Result::Done) return true;
    Refuse(name + ": " + ResultText(result, refusal),
           result == Result::Lost ? ExitStatus::NoRecorder : refusal);
    return false;
}

ExitStatus ApplyRun::Refuse(const std::string& reason, ExitStatus status) {
    m_reason = reason;
    m_status = status;
    return status;
}

CalendarTime ApplyRun::ClockReference(time_t when) const {
    return m_zoneHours ? Clock::ZoneTime(when, *m_zoneHours) : Clock::LocalTime(when);
}

std::string ApplyRun::ClockReferenceName() const {
    return m_zoneHours ? clocktext::Offset(*m_zoneHours * Clock::kSecondsPerHour) : "the PC's";
}

// A clock that is no valid time is kept as it was read, and no difference is made of it.
void ApplyRun::RecordClock(const CalendarTime& clock, std::optional<long long> difference,
                           const std::string& phase) {
    m_record["clock_valid_" + phase] = difference.has_value();
    if (difference) {
        m_record["clock_difference_" + phase + "_s"] = *difference;
    } else {
        m_record["clock_read_" + phase] = clocktext::Stamp(clock);
    }
}

std::string ApplyRun::NumbersBefore() const {
    return m_before.deviceNumber.empty() ? "" : Numbers(m_before.deviceNumber, m_before.officerNumber);
}

std::string ApplyRun::HeldDeviceNumber() const {
    const std::string& known = m_numbersStored ? m_row->deviceNumber : m_before.deviceNumber;
    return m_record.value("device_number_after", known);
}

std::string ApplyRun::HeldNumbers() const {
    const std::string& known = m_numbersStored ? m_row->officerNumber : m_before.officerNumber;
    return Numbers(HeldDeviceNumber(), m_record.value("officer_number_after", known));
}

// Before any call to the recorder: a store that cannot take the claim and the
// record would otherwise be found out only after the recorder was changed. A
// connection the server dropped is made again here, so that a station goes on
// by itself once the server is back.
ExitStatus ApplyRun::CheckStore() {
    if (!m_request.store || m_request.dryRun) return ExitStatus::Done;
    const std::string step = "check the store";
    try {
        AskStore(step, [&] {
            m_request.store->Check();
            return true;
        });
    } catch (const StoreUnreachable& error) {
        m_observer.Line(error.what(), RunObserver::Tone::Bad);
        m_serverUnreachable = true;
        return Refuse("the database server cannot be reached; the recorder was not touched");
    } catch (const std::exception& error) {
        return Refuse(std::string("the store cannot be used: ") + error.what() + "; nothing was written");
    }
    return m_abandoned ? Refuse(step + ": abandoned", ExitStatus::Abandoned) : ExitStatus::Done;
}

// Before any call to the recorder: the record of this run, with every text
// the run gives it, is one that the store and the audit log can take.
ExitStatus ApplyRun::CheckRecord() {
    try {
        recordjson::Dump(m_record);
    } catch (const std::exception& error) {
        return Refuse(std::string("no record of this run could be written: ") + error.what() +
                          "; nothing was written",
                      ExitStatus::BadInput);
    }
    return ExitStatus::Done;
}

ExitStatus ApplyRun::Connect() {
    if (CheckStore() != ExitStatus::Done || CheckRecord() != ExitStatus::Done) return m_status;
    if (!m_session.Attached()) return Refuse("no recorder is attached", ExitStatus::NoRecorder);
    // Checked for every recorder: a log swapped since the last one is found
    // before this one is changed.
    if (!m_request.dryRun) {
        try {
            m_audit.Check();
        } catch (const std::exception& error) {
            return Refuse(std::string("the audit log cannot take records: ") + error.what() +
                              "; nothing was written",
                          ExitStatus::BadInput);
        }
    }
    m_reachedRecorder = true;
    if (!Step("open", "", [&] { return m_session.Open(); })) return m_status;
    m_observer.StepStarted("login", "");
    const Result login = Ask("login", [&] { return m_session.Login(m_request.password); });
    if (login == Result::Refused && m_request.newPassword) return LoginWithNewPassword();
    if (!Record("login", login, ExitStatus::LoginRefused)) return m_status;
    return ExitStatus::Done;
}

// A recorder may hold the new password already: given it by an earlier run, or
// by this one before it was lost. Such a recorder is logged into with it and
// keeps it, so that plugging it in again starts it afresh.
ExitStatus ApplyRun::LoginWithNewPassword() {
    m_record["steps"].push_back({{"step", "login"}, {"result", "refused"}});
    m_observer.StepFinished(RunObserver::StepOutcome::Refused, "wrong password; trying the new password");
    if (!Step("open", "", [&] { return m_session.Open(); })) return m_status;
    if (!Step(
            "login with the new password", "", [&] { return m_session.Login(*m_request.newPassword); },
            ExitStatus::LoginRefused)) {
        return m_status;
    }
    m_hasNewPassword = true;
    return ExitStatus::Done;
}

ExitStatus ApplyRun::Inspect() {
    if (!Step("read", "", [&] { return m_session.Read(m_before); })) return m_status;
    const Profile& profile = *m_request.profile;
    if (profile.HasTimeZone()) m_zoneHours = profile.ZoneHours(PcClock::Now());
    m_record["clock_reference"] = m_zoneHours ? ClockReferenceName() : "PC local time";
    const auto difference = Clock::Difference(m_before.clock, ClockReference(m_before.clockReadAt));
    m_record["device_number"] = m_before.deviceNumber;
    m_record["officer_number"] = m_before.officerNumber;
    m_record["firmware"] = m_before.firmware;
    RecordClock(m_before.clock, difference, "before");
    const std::string clock = difference ? clocktext::Error(*difference) + " (" +
                                               (m_zoneHours ? ClockReferenceName() : "PC local time") + ")"
                                         : clocktext::Stamp(m_before.clock) + ", not a valid time";
    m_observer.Line("Recorder " + Numbers(m_before.deviceNumber, m_before.officerNumber) + ", firmware " +
                    m_before.firmware + ", clock " + clock);
    const auto* done = m_request.doneInThisRun;
    if (done && done->contains(Numbers(m_before.deviceNumber, m_before.officerNumber))) {
        m_alreadyDone = true;
        return ExitStatus::Done;
    }
    if (!profile.AcceptsFirmware(m_before.firmware)) {
        return Refuse("firmware \"" + m_before.firmware + "\" does not match \"" +
                      *profile.FirmwarePattern() + "\"; nothing was written");
    }
    return PickRosterRow();
}

ExitStatus ApplyRun::PickRosterRow() {
    if (!m_request.useRoster || !m_request.store) return ExitStatus::Done;
    try {
        const ExitStatus picked = AskStore(kTakeRowStep, [&] { return PickStoredRow(*m_request.store); });
        if (m_abandoned) return Refuse(std::string(kTakeRowStep) + ": abandoned", ExitStatus::Abandoned);
        if (picked != ExitStatus::Done) return m_status;
    } catch (const std::exception& error) {
        return Refuse(std::string("the store did not answer: ") + error.what() + "; nothing was written");
    }
    m_record["roster"] = {{"file", m_row->source},
                          {"line", m_row->line},
                          {"device_number", m_row->deviceNumber},
                          {"officer_number", m_row->officerNumber},
                          {"columns", m_row->extra},
                          {"stored", m_numbersStored}};
    return ExitStatus::Done;
}

// A recorder carrying both numbers of a row that was given out is that row's
// unit, whichever run or station gave it: it resumes its own row. Any other
// takes a free row: the next one, or the one of its device number.
ExitStatus ApplyRun::PickStoredRow(Store& store) {
    m_row = store.FindUnit(m_before.deviceNumber, m_before.officerNumber);
    if (!m_row) return m_request.assignNext ? AssignRow(store) : FindRow(store);
    m_numbersStored = true;
    m_observer.Line("Keeps its roster row " + Numbers(m_row->deviceNumber, m_row->officerNumber) +
                    ", given to it before.");
    return ExitStatus::Done;
}

Store::Claimant ApplyRun::Claimant() const {
    return {m_station, m_operator, Numbers(m_before.deviceNumber, m_before.officerNumber)};
}

bool ApplyRun::CarriesRowNumbers(const Snapshot& snapshot) const {
    return m_row && snapshot.deviceNumber == m_row->deviceNumber &&
           snapshot.officerNumber == m_row->officerNumber;
}

// The recorder's own device number picks its row, which must still be free:
// its numbers are never written to a second recorder. The claim names the
// numbers read, so that a roster merged meanwhile makes it read the row again.
ExitStatus ApplyRun::FindRow(Store& store) {
    constexpr int kReadings = 3;
    for (int reading = 0; reading < kReadings; ++reading) {
        m_row = store.FindDevice(m_before.deviceNumber);
        if (!m_row) {
            return Refuse("device number " + m_before.deviceNumber +
                          " is not in the roster; nothing was written");
        }
        if (m_row->state != RowState::Free) {
            return Refuse("the numbers " + Numbers(m_row->deviceNumber, m_row->officerNumber) +
                          " were given to another recorder; nothing was written");
        }
        if (m_request.dryRun) return ExitStatus::Done;
        if (auto claimed = store.Claim(m_row->deviceNumber, m_row->officerNumber, Claimant())) {
            m_row = std::move(claimed);
            m_claimedHere = true;
            m_numbersStored = CarriesRowNumbers(m_before);
            return ExitStatus::Done;
        }
    }
    return Refuse("roster row " + m_before.deviceNumber +
                  " kept changing while it was taken; nothing was written");
}

// The first free row, taken in one transaction no other station can win too;
// a dry run only looks at it.
ExitStatus ApplyRun::AssignRow(Store& store) {
    m_row = m_request.dryRun ? store.NextFree() : store.ClaimNext(Claimant());
    if (!m_row) return Refuse("every row of the roster is used; nothing was written");
    m_claimedHere = !m_request.dryRun;
    m_numbersStored = CarriesRowNumbers(m_before);
    return ExitStatus::Done;
}

ExitStatus ApplyRun::Plan() {
    const Profile& profile = *m_request.profile;
    for (size_t index = 0; index < param::RowCount; ++index) {
        const auto& target = profile.Parameters()[index];
        if (PlanValue(index, target ? std::optional<uint32_t>(*target) : std::nullopt) != ExitStatus::Done) {
            return m_status;
        }
    }
    if (profile.HasTimeZone()) {
        if (!m_zoneHours)
            return Refuse("the profile's time zone has no whole-hour offset now; nothing was written");
        if (PlanValue(param::kTimezoneIndex, static_cast<uint32_t>(*m_zoneHours + param::kTimezoneOffset)) !=
            ExitStatus::Done) {
            return m_status;
        }
    }
    m_synced = Clock::PcSynchronised();
    m_record["pc_clock_synchronised"] = m_synced;
    if (!profile.SetsClock() || m_synced) return ExitStatus::Done;
    m_observer.Line("The PC's clock is not synchronised.", RunObserver::Tone::Warning);
    if (!m_request.requireSyncedClock) return ExitStatus::Done;
    return Refuse(
        "the PC's clock is not synchronised and --require-synced-clock is given; nothing was written");
}

ExitStatus ApplyRun::PlanValue(size_t index, std::optional<uint32_t> target) {
    if (!target) return ExitStatus::Done;
    const param::Param& param = param::kParams[index];
    const uint32_t before = m_before.values[index].value_or(0);
    if (param.group == param::Group::Second && before == param.count) {
        return Refuse(std::string(param.name) + ": the recorder lacks it; nothing was written");
    }
    m_targets[index] = *target;
    if (before != *target) m_changes.push_back({index, before, *target});
    return ExitStatus::Done;
}

std::string ApplyRun::Describe(size_t index, uint32_t value) const {
    if (IsTimezone(index)) return Signed(static_cast<long long>(value) - param::kTimezoneOffset);
    const std::string text = m_texts.Text(param::kParams[index].row, static_cast<int>(value));
    return std::to_string(value) + (text.empty() ? "" : " (" + text + ")");
}

void ApplyRun::PrintPlan() {
    std::vector<std::string> lines;
    for (const Change& change : m_changes) {
        lines.push_back(std::string(param::kParams[change.index].name) + ": " +
                        Describe(change.index, change.before) + " -> " +
                        Describe(change.index, change.after));
    }
    if (m_row &&
        (m_row->deviceNumber != m_before.deviceNumber || m_row->officerNumber != m_before.officerNumber)) {
        lines.push_back("numbers: " + Numbers(m_before.deviceNumber, m_before.officerNumber) + " -> " +
                        Numbers(m_row->deviceNumber, m_row->officerNumber));
    }
    if (m_request.profile->SetsClock()) {
        lines.push_back(m_zoneHours ? "clock: set to the time in " + ClockReferenceName()
                                    : "clock: set to the PC's local time");
    }
    if (m_request.newPassword)
        lines.push_back(m_hasNewPassword ? "password: already the new one" : "password: changed");
    m_observer.Line(lines.empty() ? "No changes." : "Changes:");
    for (const std::string& line : lines) m_observer.Line("  " + line);
}

ExitStatus ApplyRun::WriteChanges() {
    for (const Change& change : m_changes) {
        const param::Param& param = param::kParams[change.index];
        const auto write = [&] { return m_session.Write(param, change.after); };
        if (!ChangingStep("write " + std::string(param.name), Describe(change.index, change.after), write))
            return m_status;
    }
    return StoreNumbers();
}

// The row is the recorder's once it reads back the row's numbers; the store
// says so at once. A recorder that answered but does not carry them, or was
// lost on the way, may still take them: its row stays claimed until someone
// checks the recorder and releases it.
ExitStatus ApplyRun::StoreNumbers() {
    if (!m_row || m_numbersStored) return ExitStatus::Done;
    Result result = Result::Refused;
    bool kept = false;
    const auto store = [&] {
        result = m_session.SetId(m_row->deviceNumber, m_row->officerNumber);
        if (result != Result::Done) return result;
        std::u16string device;
        std::u16string officer;
        result = m_session.GetId(device, officer);
        kept = result == Result::Done && Utf8Codec::Encode(device) == m_row->deviceNumber &&
               Utf8Codec::Encode(officer) == m_row->officerNumber;
        return result == Result::Done && !kept ? Result::Refused : result;
    };
    // Until the recorder answers, the numbers may be in it: a recorder
    // abandoned meanwhile keeps its row.
    m_numbersUncertain = true;
    const bool stored =
        ChangingStep("store numbers", Numbers(m_row->deviceNumber, m_row->officerNumber), store);
    if (!stored) {
        m_numbersUncertain = result == Result::Lost || result == Result::Done;
        if (result == Result::Done) {
            Refuse(
                "store numbers: the recorder answered but does not carry them; the row stays claimed until "
                "the recorder is checked with velmora-provision show");
        }
        return m_status;
    }
    m_numbersUncertain = false;
    m_numbersStored = true;
    m_record["roster"]["stored"] = true;
    const std::string step = "mark the numbers stored";
    try {
        AskStore(step, [&] {
            m_request.store->MarkStored(*m_row);
            return true;
        });
    } catch (const Store::ClaimLost& lost) {
        return Refuse(std::string("store numbers: ") + lost.what() + "; this recorder carries " +
                      Numbers(m_row->deviceNumber, m_row->officerNumber) + ", which are no longer its own");
    } catch (const std::exception& error) {
        // The claim keeps the row this recorder's; the record says the rest.
        m_observer.Line(std::string("The store did not take that the numbers are stored: ") + error.what(),
                        RunObserver::Tone::Warning);
    }
    return m_abandoned ? Refuse(step + ": abandoned", ExitStatus::Abandoned) : ExitStatus::Done;
}

ExitStatus ApplyRun::SetClock() {
    if (!m_request.profile->SetsClock()) return ExitStatus::Done;
    const std::string step = "set clock";
    m_observer.StepStarted(step, "");
    // The wait for the whole second belongs to the step: a second Ctrl-C
    // meanwhile abandons the recorder, as during a recorder call.
    const time_t second = Unheld(step, [] { return Clock::NextWholeSecond(); });
    if (m_abandoned) return Refuse(step + ": abandoned", ExitStatus::Abandoned);
    m_clockSent = ClockReference(second);
    m_changed = true;
    Record(step, Ask(step, [&] { return m_session.SetClock(*m_clockSent); }), ExitStatus::Refused);
    return m_status;
}

ExitStatus ApplyRun::ChangePassword() {
    if (!m_request.newPassword || m_hasNewPassword) return ExitStatus::Done;
    const std::string& password = *m_request.newPassword;
    if (!ChangingStep("change password", "", [&] { return m_session.ChangePassword(password); }))
        return m_status;
    // Only a new login shows that the recorder keeps the new password.
    if (!Step("open", "", [&] { return m_session.Open(); })) return m_status;
    Step("login with the new password", "", [&] { return m_session.Login(password); });
    return m_status;
}

ExitStatus ApplyRun::Verify() {
    Snapshot after;
    if (!Step("read back", "", [&] { return m_session.Read(after); })) return m_status;
    return CompareReadBack(after);
}

ExitStatus ApplyRun::CompareReadBack(const Snapshot& after) {
    const auto difference = Clock::Difference(after.clock, ClockReference(after.clockReadAt));
    m_record["device_number_after"] = after.deviceNumber;
    m_record["officer_number_after"] = after.officerNumber;
    RecordClock(after.clock, difference, "after");
    nlohmann::json& values = m_record["parameters"] = nlohmann::json::object();
    std::vector<std::string> differences;
    for (size_t index = 0; index < param::kParams.size(); ++index) {
        if (!after.values[index]) continue;
        values[param::kParams[index].name] = {{"before", *m_before.values[index]},
                                              {"after", *after.values[index]}};
        if (m_targets[index] && m_targets[index] != after.values[index]) {
            differences.push_back(std::string(param::kParams[index].name) + " is " +
                                  Describe(index, *after.values[index]) + ", not " +
                                  Describe(index, *m_targets[index]));
        }
    }
    if (m_row) {
        const bool stored =
            after.deviceNumber == m_row->deviceNumber && after.officerNumber == m_row->officerNumber;
        m_record["roster"]["stored"] = stored;
        if (!stored) differences.push_back("numbers are " + Numbers(after.deviceNumber, after.officerNumber));
    }
    if (m_clockSent && !difference) {
        differences.push_back("clock is " + clocktext::Stamp(after.clock) + ", not a valid time");
    } else if (m_clockSent && std::abs(*difference) > Clock::kReadingToleranceSeconds) {
        differences.push_back("clock is " + Signed(*difference) + " s from " + ClockReferenceName());
    }
    std::string joined;
    for (const std::string& item : differences) joined += (joined.empty() ? "" : "; ") + item;
    m_record["steps"].push_back({{"step", "compare"}, {"result", differences.empty() ? "ok" : "differs"}});
    m_observer.StepStarted("compare", "");
    m_observer.StepFinished(differences.empty() ? RunObserver::StepOutcome::Ok
                                                : RunObserver::StepOutcome::Differs,
                            joined);
    return differences.empty() ? ExitStatus::Done : Refuse("read back differs: " + joined);
}

Store::RowEnd ApplyRun::RowEnd(bool ok) const {
    if (!m_row) return Store::RowEnd::Untouched;
    if (ok) return Store::RowEnd::Verified;
    if (m_numbersStored) return Store::RowEnd::Stored;
    return m_claimedHere && !m_numbersUncertain ? Store::RowEnd::Release : Store::RowEnd::Untouched;
}

ExitStatus ApplyRun::Finish(ExitStatus status) {
    const bool ok = status == ExitStatus::Done;
    m_record["verdict"] = ok ? "OK" : "FAILED";
    if (!ok) m_record["reason"] = m_reason;
    m_record["exit_status"] = static_cast<int>(status);
    if (m_abandoned) return ExitStatus::Abandoned;
    if (m_reachedRecorder && !m_request.dryRun) {
        const std::string lost = WriteRecord();
        // Abandoned while the store took its time: the abandonment wrote the record.
        if (m_abandoned) return ExitStatus::Abandoned;
        // A failed run names the missing record beside its own reason.
        if (!lost.empty()) status = ok ? Refuse(lost) : Refuse(m_reason + "; " + lost, status);
    }
    if (status == ExitStatus::Done) {
        m_state = RunObserver::UnitState::Done;
    } else {
        m_state = m_changed ? RunObserver::UnitState::PartlySetUp : RunObserver::UnitState::Untouched;
    }
    TellVerdict();
    return status;
}

void ApplyRun::TellVerdict() {
    RunObserver::Verdict verdict;
    verdict.state = m_state;
    verdict.recorder = HeldDeviceNumber();
    verdict.dryRun = m_request.dryRun;
    if (UnitStates::Failed(m_state)) {
        verdict.reason = m_reason;
        if (m_reachedRecorder)
            verdict.advice = UnitStates::Advice(m_state, m_status == ExitStatus::LoginRefused);
        if (m_serverUnreachable) verdict.advice = kServerAdvice;
    }
    m_observer.UnitVerdict(verdict);
}

// A row that was released meanwhile is no longer this recorder's: the unit
// fails, and its record says so and leaves the row as it is.
std::string ApplyRun::StoreRecord() {
    const std::string token = m_row ? m_row->claimToken : "";
    try {
        AddToStore(RowEnd(m_record["verdict"] == "OK"), token);
        return "";
    } catch (const Store::ClaimLost& lost) {
        if (m_record["verdict"] == "OK") m_record["verdict"] = "FAILED";
        const std::string reason = m_record.value("reason", "");
        m_record["reason"] = (reason.empty() ? "" : reason + "; ") + lost.what();
        AddToStore(Store::RowEnd::Untouched, "");
        return lost.what();
    }
}

void ApplyRun::AddToStore(Store::RowEnd end, const std::string& claimToken) {
    if (!m_abandoned) {
        // A copy: an abandonment meanwhile changes the record.
        AskStore("write the record", [this, end, claimToken, record = m_record] {
            m_request.store->AddRecord(record, end, claimToken);
            return true;
        });
        return;
    }
    // The run's own thread has the store's connection, and the row in hand.
    if (m_inStore) throw std::runtime_error("the run was waiting for it");
    m_request.store->LimitWaits(kAbandonedRecordPatience);
    m_request.store->AddRecord(m_record, end, claimToken);
}

// The store first, then the file: each takes the record when the other fails.
std::string ApplyRun::WriteRecord() {
    std::string lost;
    if (m_request.store) {
        try {
            lost = StoreRecord();
        } catch (const std::exception& error) {
            lost = std::string("the store did not take the record: ") + error.what();
        }
        // An abandonment while the store took its time wrote the record itself.
        if (m_recordWritten) return lost;
    }
    try {
        m_audit.Append(m_record);
    } catch (const std::exception& error) {
        lost += (lost.empty() ? "" : "; ") + std::string("the audit record could not be written: ") +
                error.what();
    }
    if (m_request.journal && !AuditJournal::Send(m_record)) {
        m_observer.Line("The journal did not take the audit record.", RunObserver::Tone::Warning);
    }
    m_recordWritten = true;
    return lost;
}
