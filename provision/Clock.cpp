/*
 * The PC's side of a recorder's clock: whether the kernel thinks the PC's clock is synchronised, a
 * sleep to the start of the next whole second, calendar time in PC local time or at a whole-hour
 * UTC offset, a zone's current offset, and the recorder's clock difference from a reference.
 * Differences come from Serial, which reads both calendar times as UTC so that zones cancel out.
 */
#include "provision/Clock.h"

#include <date/date.h>
#include <sys/timex.h>

#include <cerrno>

#include "device/ParamTable.h"
#include "provision/ClockText.h"
#include "provision/TimeZone.h"
#include "session/Session.h"

namespace {

constexpr long kNsPerSecond = 1000000000;

// std::tm counts years from 1900 and months from 0; CalendarTime holds the year and month as
// written.
CalendarTime Fields(const std::tm& fields) {
    return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
            fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

// Calendar fields read as UTC, in seconds: differences of two such are the
// differences of the two wall clocks, whatever the zone.
long long Serial(const CalendarTime& t) {
    // Days since 1970-01-01 times 86400, plus the seconds of the day: 1970-01-02 00:00:05 gives
    // 86405.
    const date::sys_days day = date::year{t.year} / t.month / t.day;
    return static_cast<long long>(day.time_since_epoch().count()) * 24 * Clock::kSecondsPerHour +
           t.hour * Clock::kSecondsPerHour + t.minute * 60LL + t.second;
}

}  // namespace

bool Clock::PcSynchronised() {
    struct timex query {};
    // With no modes set, ntp_adjtime only queries: an error, TIME_ERROR or the STA_UNSYNC bit all
    // count as unsynchronised.
    const int state = ntp_adjtime(&query);
    return state != -1 && state != TIME_ERROR && (query.status & STA_UNSYNC) == 0;
}

time_t Clock::NextWholeSecond() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Nanoseconds left in the current second: at x.3 seconds it sleeps 0.7 seconds.
    timespec rest{0, kNsPerSecond - now.tv_nsec};
    // A signal cuts the sleep short; it resumes with the time still left in rest.
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &rest, &rest) == EINTR) {
    }
    // Rounded to the nearest second: waking at 41.9995 answers 42, and so does waking at 42.002.
    clock_gettime(CLOCK_REALTIME, &now);
    // A wake-up a hair early is still the second about to begin.
    return now.tv_sec + (now.tv_nsec >= kNsPerSecond / 2 ? 1 : 0);
}

CalendarTime Clock::LocalTime(time_t when) {
    std::tm fields{};
    localtime_r(&when, &fields);
    return Fields(fields);
}

CalendarTime Clock::ZoneTime(time_t when, int hours) {
    // Shifting the instant by the offset and reading it as UTC gives the zone's wall clock: 12:00
    // UTC with hours -5 gives 07:00.
    const time_t shifted = when + static_cast<time_t>(hours) * kSecondsPerHour;
    std::tm fields{};
    gmtime_r(&shifted, &fields);
    return Fields(fields);
}

bool Clock::IsValid(const CalendarTime& t) {
    const date::year_month_day day{date::year{t.year}, date::month(static_cast<unsigned>(t.month)),
                                   date::day(static_cast<unsigned>(t.day))};
    // day.ok() rejects days the month lacks, such as 2023-02-29; a leap second of 60 is refused
    // too.
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && day.ok() && t.hour >= 0 && t.hour < 24 &&
           t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60;
}

std::optional<long long> Clock::Difference(const CalendarTime& recorder, const CalendarTime& reference) {
    // Only the recorder's time is checked; a recorder at 10:00:05 against 10:00:02 gives 3.
    if (!IsValid(recorder)) return std::nullopt;
    return Serial(recorder) - Serial(reference);
}

std::optional<int> Clock::ZoneHours(const std::string& zone, time_t when, std::string& problem) {
    const auto found = TimeZone::Find(zone, problem);
    if (!found) return std::nullopt;
    const long offset = found->OffsetSeconds(when);
    const long hours = offset / kSecondsPerHour;
    // A half-hour zone such as +5:30 (19800 seconds) leaves a remainder and is refused, as is any
    // offset past 12 hours, such as +13.
    if (offset % kSecondsPerHour != 0 || hours < kMinZoneHours || hours > kMaxZoneHours) {
        problem = "time zone " + zone + " is now " + clocktext::Offset(offset) +
                  "; the recorder keeps whole hours from -12 to 12";
        return std::nullopt;
    }
    return static_cast<int>(hours);
}

std::optional<int> Clock::RecorderZoneHours(const Snapshot& snapshot) {
    const auto& wire = snapshot.values[param::kTimezoneIndex];
    // An unread value, or one above kTimezoneMax, gives no zone rather than an out-of-range one.
    if (!wire || *wire > static_cast<uint32_t>(param::kTimezoneMax)) return std::nullopt;
    return static_cast<int>(*wire) - param::kTimezoneOffset;
}

Clock::Comparison Clock::Compare(const Snapshot& snapshot, std::optional<int> hours) {
    // The reference is taken at the moment the clock was read (clockReadAt), not now.
    if (!hours) return {Difference(snapshot.clock, LocalTime(snapshot.clockReadAt)), "PC local time"};
    return {Difference(snapshot.clock, ZoneTime(snapshot.clockReadAt, *hours)),
            clocktext::Offset(*hours * kSecondsPerHour)};
}

Clock::Comparison Clock::CompareInOwnZone(const Snapshot& snapshot) {
    // When the recorder's own zone was not read or is out of range, this compares against PC local
    // time.
    return Compare(snapshot, RecorderZoneHours(snapshot));
}
