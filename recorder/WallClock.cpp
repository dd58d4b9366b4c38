/*
 * Converts between the PC's wall clock, second counts and six-part calendars using only the UTC
 * functions timegm and gmtime_r. Local time is read once, in LocalMs, and from then on is handled
 * as if it were UTC.
 */
#include "recorder/WallClock.h"

#include <ctime>

namespace {

constexpr int64_t kNsPerMs = 1000000;
constexpr int32_t kTmFirstYear = 1900;

}  // namespace

int64_t WallClock::LocalMs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    // timegm reads the local parts as UTC: at 12:00 UTC in a zone two hours ahead, the result
    // counts 14:00.
    return static_cast<int64_t>(timegm(&local)) * kMsPerSecond + now.tv_nsec / kNsPerMs;
}

// Division truncates toward zero: -1500 ms gives -1 with remainder -500, so one is taken off,
// giving -2.
int64_t WallClock::FloorSeconds(int64_t ms) { return ms / kMsPerSecond - (ms % kMsPerSecond < 0 ? 1 : 0); }

int64_t WallClock::Seconds(const Calendar& calendar) {
    std::tm parts{};
    // tm counts years from 1900 and months from 0.
    parts.tm_year = calendar[0] - kTmFirstYear;
    parts.tm_mon = calendar[1] - 1;
    parts.tm_mday = calendar[2];
    parts.tm_hour = calendar[3];
    parts.tm_min = calendar[4];
    parts.tm_sec = calendar[5];
    return timegm(&parts);
}

std::optional<WallClock::Calendar> WallClock::CalendarAt(int64_t seconds) {
    const auto when = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (!gmtime_r(&when, &parts)) return std::nullopt;
    return Calendar{parts.tm_year + kTmFirstYear,
                    parts.tm_mon + 1,
                    parts.tm_mday,
                    parts.tm_hour,
                    parts.tm_min,
                    parts.tm_sec};
}
