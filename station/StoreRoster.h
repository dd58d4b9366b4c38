#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "store/RosterEntry.h"

// The roster a store holds, as the set-up panel and the unit table show it:
// its free rows counted, and the names of its other columns.
class StoreRoster {
public:
    explicit StoreRoster(std::vector<RosterEntry> rows);

    size_t Total() const { return m_rows.size(); }
    size_t Free() const;
    // "142 free rows of 200".
    std::string Describe() const;
    // The other columns' names, in the order the rows first name them.
    std::vector<std::string> ExtraHeaders() const;

private:
    std::vector<RosterEntry> m_rows;
};
