/*
 * Wraps the protocol library's calls for one recorder. Each call goes through Timed, which adds
 * its duration to m_callTime, and each failure goes through Outcome, which asks Check_Device_state
 * whether the recorder is still attached, giving Refused, or gone, giving Lost. Strings cross to
 * the library as UTF-16 through Utf8Codec.
 */
#include "provision/Session.h"

#include "device/DeviceCalls.h"
#include "device/DravinProtocol.h"
#include "lang/Utf8Codec.h"

namespace {

std::u16string Wide(const std::string& utf8) { return Utf8Codec::Decode(utf8); }
std::string Narrow(const std::u16string& text) { return Utf8Codec::Encode(text); }

}  // namespace

// The time is added whether the call succeeds or fails.
template <typename Call>
bool Session::Timed(Call call) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = call();
    m_callTime += std::chrono::steady_clock::now() - start;
    return ok;
}

// The Attached probe is itself timed, so the check after a failure counts in CallTime.
Session::Result Session::Outcome(bool ok) {
    if (ok) return Result::Done;
    return Attached() ? Result::Refused : Result::Lost;
}

bool Session::Attached() {
    return Timed([] { return Check_Device_state(); });
}

Session::Result Session::Open() {
    return Outcome(Timed([] { return Open_Device(); }));
}

Session::Result Session::Login(const std::string& password) {
    return Outcome(Timed([&] { return DeviceLogin(Wide(password)); }));
}

// The reads run in a fixed order and stop at the first failure, which can leave the snapshot
// partly filled.
Session::Result Session::Read(Snapshot& snapshot) {
    std::u16string device;
    std::u16string officer;
    if (!Timed([&] { return DeviceGetId(device, officer); })) return Outcome(false);
    snapshot.deviceNumber = Narrow(device);
    snapshot.officerNumber = Narrow(officer);
    std::u16string firmware;
    if (!Timed([&] { return DeviceGetFirmwareVersion(firmware); })) return Outcome(false);
    snapshot.firmware = Narrow(firmware);
    CalendarTime& t = snapshot.clock;
    if (!Timed([&] { return get_time(&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second); })) {
        return Outcome(false);
    }
    // The host's time, taken just after get_time returns, so the recorder's clock can be compared
    // against it.
    snapshot.clockReadAt = time(nullptr);
    return ReadValues(snapshot);
}

// Parameters without a getter are skipped, and their slots keep what they held, which is empty for
// a fresh Snapshot.
Session::Result Session::ReadValues(Snapshot& snapshot) {
    for (size_t index = 0; index < param::kParams.size(); ++index) {
        const param::Param& param = param::kParams[index];
        if (!param.get) continue;
        uint32_t value = 0;
        if (!Timed([&] { return param.get(&value); })) return Outcome(false);
        snapshot.values[index] = value;
    }
    return Result::Done;
}

Session::Result Session::Write(const param::Param& param, uint32_t value) {
    // The value is converted to the setter's signed int32_t.
    return Outcome(Timed([&] { return param.set(static_cast<int32_t>(value)); }));
}

Session::Result Session::SetId(const std::string& deviceNumber, const std::string& officerNumber) {
    return Outcome(Timed([&] { return DeviceSetId(Wide(deviceNumber), Wide(officerNumber)); }));
}

Session::Result Session::SetClock(const CalendarTime& t) {
    return Outcome(Timed([&] { return set_time(t.year, t.month, t.day, t.hour, t.minute, t.second); }));
}

Session::Result Session::ChangePassword(const std::string& password) {
    return Outcome(Timed([&] { return DeviceAlertPasswd(Wide(password)); }));
}
