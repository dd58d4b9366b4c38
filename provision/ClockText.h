#pragma once

#include <ctime>
#include <string>

#include "session/CalendarTime.h"

// Times, offsets and clock errors in the words the operator reads.
namespace clocktext {

// "UTC+1", "UTC-3", "UTC+5:30", "UTC+0".
std::string Offset(long seconds);
// "2026-12-13 09:30:00", the fields as they are, valid or not.
std::string Stamp(const CalendarTime& time);
// The calendar date at when in a zone that many seconds east of UTC: "2027-03-28".
std::string Date(time_t when, long offsetSeconds);
// A length of time without its sign: "1 h 2 s", "30 min", "0 s".
std::string Duration(long long seconds);
// A clock's error: "on time" (within a reading's tolerance), "1 h 2 s behind", "3 s ahead".
std::string Error(long long seconds);

}  // namespace clocktext
