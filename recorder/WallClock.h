#pragma once

#include <array>
#include <cstdint>
#include <optional>

// The arithmetic of the recorder's clock. Times are counted on a UTC calendar,
// the PC's local wall clock included, so that offsets and calendar parts convert
// without the time zone getting in the way.
class WallClock {
public:
    using Calendar = std::array<int32_t, 6>;  // year, month, day, hour, minute, second

    static constexpr int64_t kMsPerSecond = 1000;

    // The PC's local wall-clock time now, in milliseconds of a UTC calendar.
    static int64_t LocalMs();
    // Rounds towards minus infinity: the whole second a clock shows at ms.
    static int64_t FloorSeconds(int64_t ms);
    // The seconds from 1970-01-01 00:00:00 to the calendar time; parts out of
    // range carry over (month 13 is January of the next year).
    static int64_t Seconds(const Calendar& calendar);
    // The calendar time that many seconds from 1970-01-01 00:00:00; empty when
    // its year is out of the C library's range.
    static std::optional<Calendar> CalendarAt(int64_t seconds);
};
