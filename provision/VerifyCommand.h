#pragma once

#include <ctime>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "provision/ExitStatus.h"

class ItemTexts;
class Profile;
class Roster;
struct Snapshot;

// `velmora-provision verify`: compares what was read from a recorder with the
// profile and with the roster row whose numbers it carries, for units coming
// back from a shift. Changes nothing; exit status 1 with every difference.
class VerifyCommand {
public:
    // Clock drift within this is no difference: a unit back from a shift may
    // have gained or lost a second beside the whole-second reading.
    static constexpr long long kClockToleranceSeconds = 2;

    VerifyCommand(std::ostream& out, const ItemTexts& texts);

    ExitStatus Compare(const Snapshot& snapshot, const Profile& profile, const Roster* roster,
                       time_t now) const;

private:
    std::vector<std::string> ParameterDifferences(const Snapshot& snapshot, const Profile& profile) const;
    static std::optional<std::string> ZoneDifference(const Snapshot& snapshot, const Profile& profile,
                                                     time_t now);
    static std::optional<std::string> ClockDifference(const Snapshot& snapshot, const Profile& profile,
                                                      time_t now);
    static std::optional<std::string> RowDifference(const Snapshot& snapshot, const Roster& roster);
    std::string Describe(size_t index, uint32_t value) const;

    std::ostream& m_out;
    const ItemTexts& m_texts;
};
