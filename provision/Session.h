#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "device/ParamTable.h"
#include "provision/Clock.h"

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

// One recorder reached through the protocol library: open, log in, read a
// snapshot, write, and read back. A call that fails is told apart as refused
// (the recorder is still there) or lost (it is gone). Keeps the time spent in
// the library, so that the program's own cost can be measured beside it.
class Session {
public:
    enum class Result { Done, Refused, Lost };

    bool Attached();
    Result Open();
    Result Login(const std::string& password);
    Result Read(Snapshot& snapshot);
    // value is a position on the wire (the time zone's hours plus its offset).
    Result Write(const param::Param& param, uint32_t value);
    Result SetId(const std::string& deviceNumber, const std::string& officerNumber);
    Result SetClock(const CalendarTime& time);
    Result ChangePassword(const std::string& password);

    std::chrono::nanoseconds CallTime() const { return m_callTime; }

private:
    template <typename Call>
    bool Timed(Call call);
    Result Outcome(bool ok);
    Result ReadValues(Snapshot& snapshot);

    std::chrono::nanoseconds m_callTime{0};
};
