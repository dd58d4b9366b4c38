#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "session/CalendarTime.h"

// The PC's side of setting a recorder's clock: whether the PC's clock is
// synchronised, when to send, and what a time zone's offset is.
class Clock {
public:
    static constexpr int kMinZoneHours = -12;
    static constexpr int kMaxZoneHours = 12;

    // False when the kernel marks the clock unsynchronised (nothing disciplines it).
    static bool PcSynchronised();
    // Sleeps until the PC's clock begins its next whole second and answers that
    // second: a whole-second clock set right then starts within the wake-up latency
    // of the true time, instead of up to a second behind.
    static time_t NextWholeSecond();
    static CalendarTime LocalTime(time_t when);
    // The calendar time at when in a zone that many whole hours from UTC.
    static CalendarTime ZoneTime(time_t when, int hours);
    // The recorder's time minus the PC's local time at when, in seconds.
    static long long Difference(const CalendarTime& recorder, time_t when);
    // The recorder's time minus the reference time, in seconds.
    static long long Difference(const CalendarTime& recorder, const CalendarTime& reference);
    // The zone's UTC offset at when, in whole hours (summer time included).
    // Empty with problem set when the name is no zone or the offset is not a whole
    // number of hours within -12 … 12.
    static std::optional<int> ZoneHours(const std::string& zone, time_t when, std::string& problem);

private:
    static bool IsZoneName(const std::string& zone);
    static long ZoneOffsetSeconds(const std::string& zone, time_t when);
};
