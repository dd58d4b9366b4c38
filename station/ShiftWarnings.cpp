#include "station/ShiftWarnings.h"

#include <cstdlib>

#include "provision/Profile.h"

namespace {

// The PC's own offset from UTC at when, in whole hours.
std::optional<int> LocalZoneHours(time_t when) {
    std::tm fields{};
    if (!localtime_r(&when, &fields)) return std::nullopt;
    return static_cast<int>(fields.tm_gmtoff / 3600);
}

std::string Utc(int hours) { return "UTC" + std::string(hours < 0 ? "" : "+") + std::to_string(hours); }

}  // namespace

std::vector<std::string> ShiftWarnings::List(const Profile& profile, bool pcSynchronised,
                                             std::optional<size_t> rowsLeft, time_t now) {
    std::vector<std::string> warnings;
    if (!pcSynchronised) {
        warnings.push_back("The PC's clock is not synchronised: the recorders' clocks may be set wrong.");
    }
    if (auto change = ZoneChange(profile, now)) warnings.push_back(*change);
    if (rowsLeft && *rowsLeft == 0) {
        warnings.push_back("No roster rows are left: load a roster with more rows.");
    } else if (rowsLeft && *rowsLeft <= kFewRowsLeft) {
        warnings.push_back("Only " + std::to_string(*rowsLeft) + " roster rows are left.");
    }
    return warnings;
}

// The profile's zone, else the PC's, when its offset differs within the horizon.
std::optional<std::string> ShiftWarnings::ZoneChange(const Profile& profile, time_t now) {
    const time_t later = now + kZoneChangeHorizon;
    const bool own = profile.HasTimeZone();
    const std::optional<int> before = own ? profile.ZoneHours(now) : LocalZoneHours(now);
    const std::optional<int> after = own ? profile.ZoneHours(later) : LocalZoneHours(later);
    if (!before || !after || *before == *after) return std::nullopt;
    const int hours = std::abs(*after - *before);
    return std::string(own ? "The profile's" : "The PC's") + " time zone moves from " + Utc(*before) +
           " to " + Utc(*after) + " within 14 days: recorders set now will be " + std::to_string(hours) +
           (hours == 1 ? " hour" : " hours") + " off then.";
}
