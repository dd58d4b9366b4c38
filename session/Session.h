#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "device/ParamTable.h"
#include "session/CalendarTime.h"

// What the recorder holds, read in one go after the login.
struct Snapshot {
    std::string deviceNumber;
    std::string officerNumber;
    std::string firmware;
    CalendarTime clock;
    time_t clockReadAt = 0;
    // By index of param::kParams; empty for a value the recorder cannot report.
    std::array<std::optional<uint32_t>, param::kParams.size()> values;
};

// One recorder reached through the protocol library: every call either program
// makes goes through here. Texts cross in the recorder's code page (RecorderText);
// a text it cannot hold is refused without a call. A call that fails is told
// apart as refused (the recorder is still there) or lost (it is gone), unless
// the session is told not to ask. Keeps the time spent in the library, so that
// the program's own cost can be measured beside it. Each call is written to the
// support trace when one is open (CallTrace).
class Session {
public:
    enum class Result { Done, Refused, Lost };
    // AskAttached: after a failed call, one more call asks whether the recorder
    // is still attached. None: a failure is Refused and nothing more is called
    // (the windows make exactly the calls their commands name).
    enum class FailureCheck { AskAttached, None };

    explicit Session(FailureCheck check = FailureCheck::AskAttached);

    bool Attached();
    Result Open();
    // Texts as UTF-8 (the provisioning program) or UTF-16 (the windows).
    Result Login(const std::string& password);
    Result Login(const std::u16string& password);
    Result ChangePassword(const std::string& password);
    Result ChangePassword(const std::u16string& password);
    Result SetId(const std::string& deviceNumber, const std::string& officerNumber);
    Result SetId(const std::u16string& deviceNumber, const std::u16string& officerNumber);
    // Both numbers are set whatever the result: a part the recorder's ID text
    // does not fill is empty.
    Result GetId(std::u16string& deviceNumber, std::u16string& officerNumber);
    // The version is left as it was when the call fails.
    Result GetFirmwareVersion(std::u16string& version);
    Result GetClock(CalendarTime& time);
    Result SetClock(const CalendarTime& time);
    Result Get(const param::Param& param, uint32_t& value);
    // value is a position on the wire (the time zone's hours plus its offset).
    Result Write(const param::Param& param, uint32_t value);
    Result EnterMassStorage();
    Result RestoreDefaults();
    Result Read(Snapshot& snapshot);

    std::chrono::nanoseconds CallTime() const { return m_callTime; }

private:
    // Runs one library call under the window layer's call watch, adds its time,
    // and writes it to the trace with the arguments describe() gives afterwards.
    template <typename Call, typename Describe>
    bool Timed(const char* function, Call call, Describe describe);
    Result Outcome(bool ok);
    Result ReadValues(Snapshot& snapshot);

    FailureCheck m_check;
    std::chrono::nanoseconds m_callTime{0};
};
