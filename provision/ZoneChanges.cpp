#include "provision/ZoneChanges.h"

#include "provision/Clock.h"
#include "provision/ClockText.h"
#include "provision/Profile.h"
#include "provision/TimeZone.h"

namespace {

std::optional<TimeZone> ProfileZone(const Profile& profile) {
    if (profile.ZoneName().empty()) return std::nullopt;
    std::string problem;
    return TimeZone::Find(profile.ZoneName(), problem);
}

std::string Amount(long seconds) {
    return seconds == Clock::kSecondsPerHour ? "an hour" : clocktext::Duration(seconds);
}

}  // namespace

std::optional<std::string> ZoneChanges::Coming(const Profile& profile, time_t now) {
    const auto zone = ProfileZone(profile);
    if (!zone) return std::nullopt;
    const auto change = zone->NextChange(now, now + kLookAheadSeconds);
    if (!change) return std::nullopt;
    const long step = change->offsetAfter - change->offsetBefore;
    return zone->Name() + " moves to " + clocktext::Offset(change->offsetAfter) + " on " +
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
