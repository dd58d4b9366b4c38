/*
 * Renders clock readings, zone offsets and clock errors as operator text. Date formats through
 * Stamp, and Error builds on Duration and adds a direction only once the error is past the reading
 * tolerance.
 */
#include "provision/ClockText.h"

#include <cstdio>
#include <cstdlib>

#include "provision/Clock.h"

namespace clocktext {

namespace {

constexpr long long kSecondsPerMinute = 60;

}  // namespace

std::string Offset(long seconds) {
    // Leftover seconds below a whole minute are dropped, and the sign is kept apart: -12600 gives
    // 210 minutes, which reads "UTC-3:30".
    const long minutes = std::labs(seconds) / kSecondsPerMinute;
    std::string text = std::string("UTC") + (seconds < 0 ? "-" : "+") + std::to_string(minutes / 60);
    // The minutes are added only when they are not zero, padded to two digits: 18300 seconds is
    // 305 minutes, which reads "UTC+5:05".
    if (minutes % 60 != 0) text += (minutes % 60 < 10 ? ":0" : ":") + std::to_string(minutes % 60);
    return text;
}

std::string Stamp(const CalendarTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

std::string Date(time_t when, long offsetSeconds) {
    // Shifting the instant by the offset and reading it in zone 0 gives the wall-clock date of
    // that zone; the first ten characters of a stamp are "YYYY-MM-DD".
    const CalendarTime day = Clock::ZoneTime(when + offsetSeconds, 0);
    return Stamp(day).substr(0, 10);
}

std::string Duration(long long seconds) {
    // The sign is dropped here; Error adds its own direction word.
    const long long total = std::llabs(seconds);
    const long long hours = total / Clock::kSecondsPerHour;
    const long long minutes = total % Clock::kSecondsPerHour / kSecondsPerMinute;
    const long long rest = total % kSecondsPerMinute;
    std::string text;
    const auto add = [&](long long amount, const char* unit) {
        // Parts that are zero are left out, and a space goes only between parts that are kept: 62
        // seconds gives "1 min 2 s".
        if (amount != 0) text += (text.empty() ? "" : " ") + std::to_string(amount) + " " + unit;
    };
    add(hours, "h");
    add(minutes, "min");
    add(rest, "s");
    return text.empty() ? "0 s" : text;
}

std::string Error(long long seconds) {
    // The tolerance is inclusive. A negative error counts as behind and a positive one as ahead.
    if (std::llabs(seconds) <= Clock::kReadingToleranceSeconds) return "on time";
    return Duration(seconds) + (seconds < 0 ? " behind" : " ahead");
}

}  // namespace clocktext
