/*
 * Reads typed and recorded times and writes times back as text. ReadWritten parses a date with an
 * optional time and offset into a Written, and checks that the day exists. PlacedMs then turns
 * that into milliseconds, through mktime for local time or through timegm minus the offset.
 * ParseTyped adds "today", "yesterday" and the end-of-day rule, ParseRecorded accepts only a full
 * time with a zone, and Formatted goes the other way.
 */
#include "report/ReportTime.h"

#include <charconv>

namespace {

constexpr std::int64_t kMsPerSecond = 1000;
constexpr int kMaxOffsetMinutes = 18 * 60;

// Reads exactly width digits at text[at]; advances at past them.
std::optional<int> Digits(std::string_view text, size_t& at, size_t width) {
    if (at + width > text.size()) return std::nullopt;
    // Checking every character first rejects a sign, which from_chars would otherwise read when it
    // is '-'.
    for (size_t index = at; index < at + width; ++index) {
        if (text[index] < '0' || text[index] > '9') return std::nullopt;
    }
    int value = 0;
    const char* begin = text.data() + at;
    const auto [end, error] = std::from_chars(begin, begin + width, value);
    if (error != std::errc() || end != begin + width) return std::nullopt;
    at += width;
    return value;
}

bool Take(std::string_view text, size_t& at, char expected) {
    if (at >= text.size() || text[at] != expected) return false;
    ++at;
    return true;
}

// A date and time as written, before it is placed in a zone.
struct Written {
    std::tm fields{};
    bool hasTime = false;
    int fractionMs = 0;
    std::optional<int> offsetMinutes;  // east of UTC; empty for local time
};

bool ReadTime(std::string_view text, size_t& at, Written& written) {
    const auto hour = Digits(text, at, 2);
    if (!hour || !Take(text, at, ':')) return false;
    const auto minute = Digits(text, at, 2);
    if (!minute) return false;
    std::optional<int> second = 0;
    if (Take(text, at, ':')) second = Digits(text, at, 2);
    // Seconds default to 0 when only hours and minutes are written. The checks here refuse 24:00
    // and a second of 60.
    if (!second || *hour > 23 || *minute > 59 || *second > 59) return false;
    written.fields.tm_hour = *hour;
    written.fields.tm_min = *minute;
    written.fields.tm_sec = *second;
    written.hasTime = true;
    if (!Take(text, at, '.')) return true;
    const size_t start = at;
    int scale = 100;
    // Each digit is worth a tenth of the one before, starting at 100 ms, so ".25" gives 250.
    // Digits past the third add 0, because scale has fallen to 0 by then.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
        written.fractionMs += (text[at] - '0') * scale;
    return at > start;
}

bool ReadOffset(std::string_view text, size_t& at, Written& written) {
    if (at == text.size()) return true;
    if (Take(text, at, 'Z') || Take(text, at, 'z')) {
        written.offsetMinutes = 0;
        return at == text.size();
    }
    const bool east = text[at] == '+';
    if (!east && text[at] != '-') return false;
    ++at;
    const auto hours = Digits(text, at, 2);
    // The colon is optional, so +01:00 and +0100 both read as 60 minutes.
    Take(text, at, ':');
    const auto minutes = Digits(text, at, 2);
    if (!hours || !minutes || *minutes > 59) return false;
    const int total = *hours * 60 + *minutes;
    if (total > kMaxOffsetMinutes) return false;
    written.offsetMinutes = east ? total : -total;
    return at == text.size();
}

std::optional<Written> ReadWritten(std::string_view text) {
    Written written;
    size_t at = 0;
    const auto year = Digits(text, at, 4);
    if (!year || !Take(text, at, '-')) return std::nullopt;
    const auto month = Digits(text, at, 2);
    if (!month || !Take(text, at, '-')) return std::nullopt;
    const auto day = Digits(text, at, 2);
    if (!day || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
    written.fields.tm_year = *year - 1900;
    written.fields.tm_mon = *month - 1;
    written.fields.tm_mday = *day;
    // Without T, t or a space, the text is a date alone and hasTime stays false.
    if (at < text.size() && (text[at] == 'T' || text[at] == 't' || text[at] == ' ')) {
        ++at;
        if (!ReadTime(text, at, written)) return std::nullopt;
    }
    if (!ReadOffset(text, at, written)) return std::nullopt;
    // No such day (30 February): the calendar would move it to another one.
    std::tm check = written.fields;
    // timegm normalises the copy. 2026-02-30 comes back as 2 March, whose day and month no longer
    // match, so it is refused.
    const std::time_t asUtc = timegm(&check);
    if (check.tm_mday != *day || check.tm_mon != *month - 1 || asUtc == -1) return std::nullopt;
    return written;
}

// The fields as local time; the day after them when nextDay.
std::int64_t LocalMs(std::tm fields, bool nextDay) {
    if (nextDay) ++fields.tm_mday;
    // A value of -1 lets mktime decide whether daylight saving applies on that date. mktime also
    // normalises a day moved past the end of a month.
    fields.tm_isdst = -1;
    return static_cast<std::int64_t>(mktime(&fields)) * kMsPerSecond;
}

std::int64_t PlacedMs(const Written& written, bool nextDay) {
    if (!written.offsetMinutes) return LocalMs(written.fields, nextDay) + written.fractionMs;
    std::tm fields = written.fields;
    if (nextDay) ++fields.tm_mday;
    const std::int64_t utc = static_cast<std::int64_t>(timegm(&fields));
    // An offset east of UTC is subtracted, so 08:30+01:00 gives 07:30 UTC.
    return (utc - *written.offsetMinutes * 60) * kMsPerSecond + written.fractionMs;
}

// Today's local midnight, moved by days.
std::int64_t LocalDayMs(std::time_t now, int days, bool nextDay) {
    std::tm fields{};
    localtime_r(&now, &fields);
    fields.tm_hour = fields.tm_min = fields.tm_sec = 0;
    // days may take the day below 1, and mktime carries the 1st minus one day back to the last day
    // of the previous month.
    fields.tm_mday += days;
    return LocalMs(fields, nextDay);
}

std::string Formatted(std::int64_t ms, bool utc, const char* format) {
    // Rounds down rather than toward zero, so -1 ms falls in second -1, not in second 0.
    const std::time_t seconds = static_cast<std::time_t>(ms / kMsPerSecond - (ms % kMsPerSecond < 0 ? 1 : 0));
    std::tm fields{};
    if (utc) {
        gmtime_r(&seconds, &fields);
    } else {
        localtime_r(&seconds, &fields);
    }
    char text[64];
    const size_t length = std::strftime(text, sizeof text, format, &fields);
    return std::string(text, length);
}

}  // namespace

std::optional<std::int64_t> ReportTime::ParseTyped(std::string_view text, std::time_t now, Day day) {
    const bool nextDay = day == Day::End;
    if (text == "today") return LocalDayMs(now, 0, nextDay);
    if (text == "yesterday") return LocalDayMs(now, -1, nextDay);
    const auto written = ReadWritten(text);
    if (!written) return std::nullopt;
    // The next-day move applies only to a date written without a time. 2026-12-13 given as an end
    // means the next day's local midnight, while 2026-12-13T08:30 stays that moment.
    return PlacedMs(*written, nextDay && !written->hasTime);
}

std::optional<std::int64_t> ReportTime::ParseRecorded(std::string_view text) {
    const auto written = ReadWritten(text);
    if (!written || !written->hasTime || !written->offsetMinutes) return std::nullopt;
    return PlacedMs(*written, false);
}

std::string ReportTime::LocalText(std::int64_t ms) { return Formatted(ms, false, "%Y-%m-%d %H:%M"); }

std::string ReportTime::UtcText(std::int64_t ms) {
    // The fraction stays in 0 to 999 for negative times too, so -1 ms prints as
    // 1969-12-31T23:59:59.999Z.
    const std::int64_t fraction = ((ms % kMsPerSecond) + kMsPerSecond) % kMsPerSecond;
    char milliseconds[8];
    std::snprintf(milliseconds, sizeof milliseconds, ".%03d", static_cast<int>(fraction));
    return Formatted(ms, true, "%Y-%m-%dT%H:%M:%S") + milliseconds + "Z";
}
