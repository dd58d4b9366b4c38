#include "RecorderState.h"

#include <cstdio>
#include <ctime>

namespace {

// The years a recorder's clock chip holds.
constexpr int32_t kFirstYear = 2000;
constexpr int32_t kLastYear = 2099;

constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kNsPerMs = 1000000;

// The PC's local wall-clock time as milliseconds of a UTC calendar, so that
// offsets and calendar parts convert without the time zone getting in the way.
int64_t LocalWallMs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    return static_cast<int64_t>(timegm(&local)) * kMsPerSecond + now.tv_nsec / kNsPerMs;
}

// Rounds towards minus infinity: the whole second a clock shows.
int64_t FloorSeconds(int64_t ms) { return ms / kMsPerSecond - (ms % kMsPerSecond < 0 ? 1 : 0); }

bool IsLeap(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysInMonth(int32_t year, int32_t month) {
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

bool ValidClock(const RecorderState::Clock& c) {
    const auto [year, month, day, hour, minute, second] = c;
    return year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
           second >= 0 && second <= 59;
}

int64_t ClockSeconds(const RecorderState::Clock& c) {
    std::tm parts{};
    parts.tm_year = c[0] - 1900;
    parts.tm_mon = c[1] - 1;
    parts.tm_mday = c[2];
    parts.tm_hour = c[3];
    parts.tm_min = c[4];
    parts.tm_sec = c[5];
    return timegm(&parts);
}

}  // namespace

RecorderState::RecorderState() {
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
    if (__builtin_add_overflow(LocalWallMs(), clockOffsetMs, &totalMs)) return {};
    const auto seconds = static_cast<std::time_t>(FloorSeconds(totalMs));
    std::tm parts{};
    if (!gmtime_r(&seconds, &parts)) return {};
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

bool RecorderState::SetClock(const Clock& clock) {
    if (!ValidClock(clock)) return false;
    clockOffsetMs = ClockSeconds(clock) * kMsPerSecond - LocalWallMs();
    clockRaw.reset();
    return true;
}

std::optional<int64_t> RecorderState::ClockErrorMs() const {
    if (!clockRaw) return clockOffsetMs;
    if (!ValidClock(*clockRaw)) return std::nullopt;
    return ClockSeconds(*clockRaw) * kMsPerSecond - LocalWallMs();
}

std::string RecorderState::ClockText(const Clock& c) {
    char text[96];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", c[0], c[1], c[2], c[3], c[4], c[5]);
    return text;
}
