/*
 * Finds the offset changes that affect recorders, which keep one fixed offset. Coming looks ahead
 * from now in the profile's named zone, or in the PC's zone when the profile has no zone. Missed
 * looks back for the zone's last change and speaks only when the recorder still holds the offset
 * from before it.
 */
#include "provision/ZoneChanges.h"

#include <ctime>

#include "provision/Clock.h"
#include "provision/ClockText.h"
#include "provision/Profile.h"
#include "provision/TimeZone.h"

namespace {

std::optional<TimeZone> ProfileZone(const Profile& profile) {
    // An unnamed or unknown zone gives no zone; the lookup's problem text is dropped.
    if (profile.ZoneName().empty()) return std::nullopt;
    std::string problem;
    return TimeZone::Find(profile.ZoneName(), problem);
}

// The PC's own offset at when: a profile without a zone sets recorders to it.
long LocalOffset(time_t when) {
    std::tm fields{};
    localtime_r(&when, &fields);
    return fields.tm_gmtoff;
}

// The first change of the PC's offset after from and up to until, found by
// halving the span (a span as short as the look-ahead holds at most one).
std::optional<TimeZone::Change> LocalChange(time_t from, time_t until) {
    const long before = LocalOffset(from);
    if (LocalOffset(until) == before) return std::nullopt;
    // Keeps from on the old offset and until on the new one, stopping when they are one second
    // apart, so until is the first second of the new offset. A fourteen-day span takes about 21
    // halvings.
    while (until - from > 1) {
        const time_t middle = from + (until - from) / 2;
        (LocalOffset(middle) == before ? from : until) = middle;
    }
    return TimeZone::Change{until, before, LocalOffset(until)};
}

std::string Amount(long seconds) {
    return seconds == Clock::kSecondsPerHour ? "an hour" : clocktext::Duration(seconds);
}

}  // namespace

std::optional<std::string> ZoneChanges::Coming(const Profile& profile, time_t now) {
    const time_t until = now + kLookAheadSeconds;
    std::string name;
    std::optional<TimeZone::Change> change;
    // A profile that has a time zone which is not found by name gets no warning here, unlike a
    // profile with no zone at all.
    if (const auto zone = ProfileZone(profile)) {
        name = zone->Name();
        change = zone->NextChange(now, until);
    } else if (!profile.HasTimeZone()) {
        name = "The PC's time zone";
        change = LocalChange(now, until);
    }
    if (!change) return std::nullopt;
    // A move from UTC+1 to UTC+2 gives a step of 3600, so recorders left at UTC+1 will be "an hour
    // behind".
    const long step = change->offsetAfter - change->offsetBefore;
    return name + " moves to " + clocktext::Offset(change->offsetAfter) + " on " +
           clocktext::Date(change->when, change->offsetAfter) + "; recorders set now will be " +
           Amount(std::labs(step)) + (step > 0 ? " behind" : " ahead") + " then";
}

std::optional<std::string> ZoneChanges::Missed(const Profile& profile, int recorderHours, time_t now) {
    const auto zone = ProfileZone(profile);
    if (!zone) return std::nullopt;
    const auto change = zone->LastChange(now - kLookBackSeconds, now);
    if (!change || change->offsetBefore != recorderHours * Clock::kSecondsPerHour) return std::nullopt;
    return "out of date: " + zone->Name() + " is " + clocktext::Offset(change->offsetAfter) + " since " +
           clocktext::Date(change->when, change->offsetAfter);
}
