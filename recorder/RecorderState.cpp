/*
 * Holds the recorder's memory defaults and its clock, which runs as an offset from the PC's local
 * time unless it is frozen at raw values. SetClock stores the offset and unfreezes the clock;
 * ClockNow and ClockErrorMs read whichever form is active.
 */
#include "recorder/RecorderState.h"

#include <cstdio>

#include "recorder/WallClock.h"

namespace {

// The years a recorder's clock chip holds.
constexpr int32_t kFirstYear = 2000;
constexpr int32_t kLastYear = 2099;

bool IsLeap(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysInMonth(int32_t year, int32_t month) {
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Reached only with a month already checked to be 1 to 12, thanks to ValidClock's
    // short-circuit. Within 2000 to 2099 every fourth year is a leap year, and 2000 counts because
    // it divides by 400.
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

bool ValidClock(const RecorderState::Clock& c) {
    const auto [year, month, day, hour, minute, second] = c;
    return year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
           second >= 0 && second <= 59;
}

}  // namespace

RecorderState::RecorderState() {
    // Every row starts supported, and RestoreDefaults leaves supported alone.
    supported.fill(true);
    RestoreDefaults();
}

void RecorderState::RestoreDefaults() {
    for (std::size_t row = 0; row < params.size(); ++row) {
        params[row] = static_cast<uint32_t>(param::kRanges[row].defaultValue);
    }
    timezone = param::kTimezoneDefault;
}

RecorderState::Clock RecorderState::ClockNow() const {
    if (clockRaw) return *clockRaw;
    int64_t totalMs = 0;
    // On overflow the clock reads as all zeros.
    if (__builtin_add_overflow(WallClock::LocalMs(), clockOffsetMs, &totalMs)) return {};
    return WallClock::CalendarAt(WallClock::FloorSeconds(totalMs)).value_or(Clock{});
}

bool RecorderState::SetClock(const Clock& clock) {
    if (!ValidClock(clock)) return false;
    // E.g. setting 10:00:00 while the PC reads 09:59:59.400 local gives an offset of 600 ms, so
    // the next tick comes when the PC reaches 10:00:00.400.
    clockOffsetMs = WallClock::Seconds(clock) * WallClock::kMsPerSecond - WallClock::LocalMs();
    clockRaw.reset();
    return true;
}

std::optional<int64_t> RecorderState::ClockErrorMs() const {
    if (!clockRaw) return clockOffsetMs;
    // A frozen value outside the valid range has no time to compare against.
    if (!ValidClock(*clockRaw)) return std::nullopt;
    return WallClock::Seconds(*clockRaw) * WallClock::kMsPerSecond - WallClock::LocalMs();
}

std::string RecorderState::ClockText(const Clock& c) {
    char text[96];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", c[0], c[1], c[2], c[3], c[4], c[5]);
    return text;
}
