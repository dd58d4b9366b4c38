#pragma once

#include <span>
#include <string_view>

#include "store/StoreLocation.h"

// The store's tables, version by version: the statements that take a store of
// the version before to this one, in each database's own words.
class StoreSchema {
public:
    // The version this program reads and writes.
    static constexpr int kVersion = 2;

    // The statements that take a store from version - 1 to version (1 ≤ version ≤ kVersion).
    static std::span<const std::string_view> Steps(StoreLocation::Kind kind, int version);
    // On PostgreSQL, what a station's role may do, each followed by the role:
    // read the tables, and call the functions that merge, claim, mark and
    // release rows and add records, each keeping the rules. It changes no
    // row and adds no record itself, and creates nothing.
    static std::span<const std::string_view> StationGrants();
};
