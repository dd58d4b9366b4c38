#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "session/CalendarTime.h"

struct Snapshot;

// The PC's side of setting a recorder's clock: whether the PC's clock is
// synchronised, when to send, what a time zone's offset is, and how far a
// recorder's clock is off.
class Clock {
public:
    // A recorder's clock against a reference time.
    struct Comparison {
        // Recorder minus reference, in seconds; empty when the recorder's time is no valid time.
        std::optional<long long> difference;
        // The reference: "UTC+1", or "PC local time".
        std::string reference;
    };

    static constexpr int kMinZoneHours = -12;
    static constexpr int kMaxZoneHours = 12;
    static constexpr long kSecondsPerHour = 3600;
    // Two whole-second clocks read a moment apart differ by up to this much.
    static constexpr long long kReadingToleranceSeconds = 1;

    // False when the kernel marks the clock unsynchronised (nothing disciplines it).
    static bool PcSynchronised();
    // Sleeps until the PC's clock begins its next whole second and answers that
    // second: a whole-second clock set right then starts within the wake-up latency
    // of the true time, instead of up to a second behind. The sleep runs on the
    // monotonic clock, so a step of the PC's clock meanwhile never stalls it.
    static time_t NextWholeSecond();
    static CalendarTime LocalTime(time_t when);
    // The calendar time at when in a zone that many whole hours from UTC.
    static CalendarTime ZoneTime(time_t when, int hours);
    // A day of the calendar with an hour, minute and second of it.
    static bool IsValid(const CalendarTime& time);
    // The recorder's time minus the reference time, in seconds; empty when the
    // recorder's time is no valid time.
    static std::optional<long long> Difference(const CalendarTime& recorder, const CalendarTime& reference);
    // The zone's UTC offset at when, in whole hours (summer time included).
    // Empty with problem set when the name is no zone or the offset is not a whole
    // number of hours within -12 … 12.
    static std::optional<int> ZoneHours(const std::string& zone, time_t when, std::string& problem);
    // The time zone the recorder holds, in hours; empty when it was not read or is out of range.
    static std::optional<int> RecorderZoneHours(const Snapshot& snapshot);
    // The recorder's clock against the time in a zone that many hours from UTC,
    // or against the PC's local time without one.
    static Comparison Compare(const Snapshot& snapshot, std::optional<int> hours);
    // Against the time in the zone the recorder holds itself.
    static Comparison CompareInOwnZone(const Snapshot& snapshot);
};
