/*
 * Gathers the warning texts in a fixed order: the PC clock not synchronised, a zone change coming
 * by the profile, then roster rows running out.
 */
#include "station/ShiftWarnings.h"

#include "provision/ZoneChanges.h"

std::vector<std::string> ShiftWarnings::List(const Profile& profile, bool pcSynchronised,
                                             std::optional<size_t> rowsLeft, time_t now) {
    std::vector<std::string> warnings;
    if (!pcSynchronised) {
        warnings.push_back("The PC's clock is not synchronised: the recorders' clocks may be set wrong.");
    }
    if (const auto change = ZoneChanges::Coming(profile, now)) warnings.push_back(*change + ".");
    // Zero rows has its own text; 1 to kFewRowsLeft rows give a count, such as "Only 3 roster rows
    // are left."
    if (rowsLeft && *rowsLeft == 0) {
        warnings.push_back("No roster rows are left: load a roster with more rows.");
    } else if (rowsLeft && *rowsLeft <= kFewRowsLeft) {
        warnings.push_back("Only " + std::to_string(*rowsLeft) + " roster rows are left.");
    }
    return warnings;
}
