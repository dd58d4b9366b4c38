/*
 * Wraps a store's roster rows to count the free ones, phrase that count for display and gather the
 * extra column names the rows use.
 */
#include "station/StoreRoster.h"

#include <algorithm>

StoreRoster::StoreRoster(std::vector<RosterEntry> rows) : m_rows(std::move(rows)) {}

size_t StoreRoster::Free() const {
    return static_cast<size_t>(std::count_if(m_rows.begin(), m_rows.end(), [](const RosterEntry& row) {
        return row.state == RowState::Free;
    }));
}

std::string StoreRoster::Describe() const {
    // Singular only for exactly one free row: 1 gives "1 free row of 5", 0 gives "0 free rows of
    // 5".
    return std::to_string(Free()) + (Free() == 1 ? " free row of " : " free rows of ") +
           std::to_string(Total());
}

std::vector<std::string> StoreRoster::ExtraHeaders() const {
    std::vector<std::string> headers;
    for (const RosterEntry& row : m_rows) {
        for (const auto& [header, text] : row.extra) {
            if (std::find(headers.begin(), headers.end(), header) == headers.end()) headers.push_back(header);
        }
    }
    return headers;
}
