#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

class Profile;

// What the operator must know before and during the shift: a PC clock that
// nothing synchronises, a summer-time change coming soon, roster rows running out.
class ShiftWarnings {
public:
    static constexpr size_t kFewRowsLeft = 5;

    // rowsLeft: empty without a roster.
    static std::vector<std::string> List(const Profile& profile, bool pcSynchronised,
                                         std::optional<size_t> rowsLeft, time_t now);
};
