/*
 * Runs every protocol library call through Timed, which times it and traces it, and then through
 * Outcome, which sorts a failure into Refused or Lost. Texts are converted from UTF-8 or UTF-16
 * into the recorder's code page first; a text the code page cannot hold returns Refused, and no
 * library call is made. Open takes the process-wide RecorderLock before it opens the device. Read
 * chains GetId, GetFirmwareVersion, GetClock and every readable parameter into a Snapshot, and
 * stops at the first result other than Done.
 */
#include "session/Session.h"

#include <cstdio>

#include "device/CallWatch.h"
#include "device/DravinProtocol.h"
#include "lang/Utf8Codec.h"
#include "session/CallTrace.h"
#include "session/IdText.h"
#include "session/PcClock.h"
#include "session/RecorderLimits.h"
#include "session/RecorderLock.h"
#include "session/RecorderText.h"

namespace {

// The library is always given the fixed password length, whatever the length of the password text.
constexpr int32_t kPasswordCount = static_cast<int32_t>(recorder_limits::kPasswordLength);
// A password never reaches the trace.
constexpr char kMaskedPassword[] = "******";

std::u16string Wide(const std::string& utf8) { return Utf8Codec::Decode(utf8); }
std::string Narrow(const std::u16string& text) { return Utf8Codec::Encode(text); }

std::u16string Cut(std::u16string text, size_t maxChars) {
    if (text.size() > maxChars) text.resize(maxChars);
    return text;
}

// Six ints of at most 11 characters each, plus five ", " separators, take 76 bytes; with the
// terminator, that fits in 80.
std::string TimeText(const CalendarTime& t) {
    char text[80];
    std::snprintf(text, sizeof text, "%d, %d, %d, %d, %d, %d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

// Used as describe for calls that take no arguments: the trace shows an empty argument text.
std::string NoArguments() { return {}; }

}  // namespace

Session::Session(FailureCheck check) : m_check(check) {}

template <typename Call, typename Describe>
bool Session::Timed(const char* function, Call call, Describe describe) {
    const CallWatch watch;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = call();
    const auto spent = std::chrono::steady_clock::now() - start;
    // The time accumulates across every call, including the Check_Device_state calls that Outcome
    // makes.
    m_callTime += spent;
    // describe runs only while a trace is open, and only after the call, so output arguments show
    // what the library wrote into them.
    if (CallTrace::Active()) CallTrace::Record(function, describe(), ok, spent);
    return ok;
}

// With FailureCheck::None, a failure is Refused and nothing more is called. Otherwise one extra
// Check_Device_state call decides: a recorder still attached gives Refused, a missing one gives
// Lost.
Session::Result Session::Outcome(bool ok) {
    if (ok) return Result::Done;
    if (m_check == FailureCheck::None) return Result::Refused;
    return Attached() ? Result::Refused : Result::Lost;
}

bool Session::Attached() {
    return Timed(
        "Check_Device_state", [] { return Check_Device_state(); }, NoArguments);
}

// No program opens the recorder while another holds it: the call is refused
// before it reaches the recorder.
Session::Result Session::Open() {
    // Refusal by the lock skips Outcome, so no attached check is made, and the holder text is
    // dropped. If Open_Device fails, the lock stays taken, and a later Take answers true at once.
    if (std::string holder; !RecorderLock::Take(holder)) return Result::Refused;
    return Outcome(Timed(
        "Open_Device", [] { return Open_Device(); }, NoArguments));
}

Session::Result Session::Login(const std::string& password) { return Login(Wide(password)); }

Session::Result Session::Login(const std::u16string& password) {
    // Encode answers nothing for a password with a NUL or with a character the code page lacks.
    const std::optional<std::string> bytes = RecorderText::Encode(password);
    if (!bytes) return Result::Refused;
    return Outcome(Timed(
        "Login", [&] { return ::Login(bytes->c_str(), kPasswordCount); },
        [] { return std::string(kMaskedPassword) + ", " + std::to_string(kPasswordCount); }));
}

Session::Result Session::ChangePassword(const std::string& password) {
    return ChangePassword(Wide(password));
}

Session::Result Session::ChangePassword(const std::u16string& password) {
    const std::optional<std::string> bytes = RecorderText::Encode(password);
    if (!bytes) return Result::Refused;
    return Outcome(Timed(
        "alert_passwd", [&] { return alert_passwd(bytes->c_str(), kPasswordCount); },
        [] { return std::string(kMaskedPassword) + ", " + std::to_string(kPasswordCount); }));
}

Session::Result Session::SetId(const std::string& deviceNumber, const std::string& officerNumber) {
    return SetId(Wide(deviceNumber), Wide(officerNumber));
}

Session::Result Session::SetId(const std::u16string& deviceNumber, const std::u16string& officerNumber) {
    // The two numbers travel as one text: "12" and "345" become "12-345", which has a length of 6.
    const std::u16string joined = deviceNumber + u"-" + officerNumber;
    const std::optional<std::string> bytes = RecorderText::Encode(joined);
    if (!bytes) return Result::Refused;
    // The length in characters, which the recorder takes for the text's length.
    const auto length = static_cast<int32_t>(joined.size());
    return Outcome(Timed(
        "set_id", [&] { return set_id(bytes->c_str(), length); },
        [&] { return CallTrace::Quoted(*bytes) + ", " + std::to_string(length); }));
}

Session::Result Session::GetId(std::u16string& deviceNumber, std::u16string& officerNumber) {
    // The buffer is zeroed, so bytes the library leaves unwritten read as NUL, which Decode stops
    // at.
    char buffer[recorder_limits::kReceiveBufferBytes] = {};
    int32_t length = 0;
    // The recorder's text need not end with a NUL: never read past the buffer.
    const std::string_view text(buffer, sizeof buffer);
    const bool ok = Timed(
        "get_id", [&] { return get_id(buffer, &length); },
        [&] { return CallTrace::Quoted(text) + ", " + std::to_string(length); });
    // The text is parsed and decoded whether or not the call succeeded; the length the library
    // reports is only traced, never used to bound the text.
    const IdText parts = IdText::Scan(text);
    // Each part is cut to its limit, counted in UTF-16 code units.
    deviceNumber = Cut(RecorderText::Decode(parts.device), recorder_limits::kDeviceNumberLength);
    officerNumber = Cut(RecorderText::Decode(parts.officer), recorder_limits::kOfficerNumberLength);
    return Outcome(ok);
}

Session::Result Session::GetFirmwareVersion(std::u16string& version) {
    char buffer[recorder_limits::kReceiveBufferBytes] = {};
    const std::string_view text(buffer, sizeof buffer);
    if (!Timed(
            "get_firmware_version", [&] { return get_firmware_version(buffer); },
            [&] { return CallTrace::Quoted(text); })) {
        // A failure still goes through Outcome, so Refused and Lost are told apart here as well.
        return Outcome(false);
    }
    // Decoding stops at the first NUL, so the zeroed tail of the buffer is dropped.
    version = RecorderText::Decode(text);
    return Result::Done;
}

Session::Result Session::GetClock(CalendarTime& t) {
    // The library writes straight into the fields of t, so the trace afterwards shows the values
    // it read.
    return Outcome(Timed(
        "get_time", [&] { return get_time(&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second); },
        [&] { return TimeText(t); }));
}

Session::Result Session::SetClock(const CalendarTime& t) {
    return Outcome(Timed(
        "set_time", [&] { return set_time(t.year, t.month, t.day, t.hour, t.minute, t.second); },
        [&] { return TimeText(t); }));
}

Session::Result Session::Get(const param::Param& param, uint32_t& value) {
    return Outcome(Timed(
        "get", [&] { return param.get(&value); },
        [&] { return std::string(param.name) + ", " + std::to_string(value); }));
}

Session::Result Session::Write(const param::Param& param, uint32_t value) {
    // The value is converted to the wire's signed type: 4294967295, for example, is sent as -1.
    const auto wire = static_cast<int32_t>(value);
    return Outcome(Timed(
        "set", [&] { return param.set(wire); },
        [&] { return std::string(param.name) + ", " + std::to_string(wire); }));
}

Session::Result Session::EnterMassStorage() {
    return Outcome(Timed(
        "enter_udisk", [] { return enter_udisk(); }, NoArguments));
}

Session::Result Session::RestoreDefaults() {
    return Outcome(Timed(
        "restore_default", [] { return restore_default(); }, NoArguments));
}

Session::Result Session::Read(Snapshot& snapshot) {
    std::u16string device;
    std::u16string officer;
    if (const Result result = GetId(device, officer); result != Result::Done) return result;
    // The snapshot keeps the texts in UTF-8.
    snapshot.deviceNumber = Narrow(device);
    snapshot.officerNumber = Narrow(officer);
    std::u16string firmware;
    if (const Result result = GetFirmwareVersion(firmware); result != Result::Done) return result;
    snapshot.firmware = Narrow(firmware);
    if (const Result result = GetClock(snapshot.clock); result != Result::Done) return result;
    // The PC's time is taken right after the recorder's clock is read, so the two readings can be
    // compared.
    snapshot.clockReadAt = PcClock::Now();
    return ReadValues(snapshot);
}

Session::Result Session::ReadValues(Snapshot& snapshot) {
    for (size_t index = 0; index < param::kParams.size(); ++index) {
        const param::Param& param = param::kParams[index];
        // A parameter without a get function is skipped, and its entry stays as it was, which is
        // empty in a fresh Snapshot.
        if (!param.get) continue;
        uint32_t value = 0;
        if (const Result result = Get(param, value); result != Result::Done) return result;
        // The same index is used in kParams and in snapshot.values, so the two line up.
        snapshot.values[index] = value;
    }
    return Result::Done;
}
