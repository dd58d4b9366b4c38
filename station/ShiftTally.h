#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "station/UnitOutcome.h"

// The units of this shift, one entry per unit: a unit that failed and was
// plugged in again keeps its entry, which then says how it ended. A unit is
// known again by the roster row it was given, else by its device number.
class ShiftTally {
public:
    struct Entry {
        std::string state;
        UnitOutcome outcome;
        bool done = false;
        bool failed = false;
    };

    // Adds the outcome; answers the index of the entry it went to.
    size_t Record(const UnitOutcome& outcome);

    const std::vector<Entry>& Entries() const { return m_entries; }
    size_t Done() const;
    size_t Failed() const;
    // Roster rows not yet given to a unit that ended well; empty without a roster.
    std::optional<size_t> Left(std::optional<size_t> rosterRows) const;

private:
    static std::string KeyOf(const UnitOutcome& outcome);
    std::optional<size_t> Find(const std::string& key) const;

    std::vector<Entry> m_entries;
};
