#pragma once

#include <ctime>
#include <optional>
#include <string>

class Profile;

// Changes of the UTC offset of the profile's named zone (summer time, a new
// law) that matter to recorders, which keep a fixed offset: one coming soon,
// and one a recorder has missed. A profile without a zone sets recorders to the
// PC's own time, so a change of the PC's zone is coming too.
class ZoneChanges {
public:
    // How far ahead a run looks for a change.
    static constexpr time_t kLookAheadSeconds = 14 * 24 * 3600;
    // How far back verify looks for the change a recorder missed.
    static constexpr time_t kLookBackSeconds = 366 * 24 * 3600;

    // "Europe/Berlin moves to UTC+2 on 2027-03-28; recorders set now will be an
    // hour behind then" ("The PC's time zone moves to …" without a zone in the
    // profile); empty when the offset holds for the look-ahead.
    static std::optional<std::string> Coming(const Profile& profile, time_t now);
    // "out of date: Europe/Berlin is UTC+2 since 2027-03-28" when the recorder
    // holds the offset the zone had before its last change; else empty.
    static std::optional<std::string> Missed(const Profile& profile, int recorderHours, time_t now);
};
