#pragma once

#include <span>
#include <string_view>

#include "store/StoreLocation.h"

// The store's tables, version by version: the statements that take a store of
// the version before to this one, in each database's own words.
class StoreSchema {
public:
    // The version this program reads and writes.
    static constexpr int kVersion = 1;

    // The statements that take a store from version - 1 to version (1 ≤ version ≤ kVersion).
    static std::span<const std::string_view> Steps(StoreLocation::Kind kind, int version);
    // On PostgreSQL, what a station's role may do, each followed by the role:
    // read the version, take and merge roster rows, add records. It can
    // neither change nor delete a record, nor create anything.
    static std::span<const std::string_view> StationGrants();
};
