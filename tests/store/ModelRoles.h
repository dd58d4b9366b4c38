#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "store/Store.h"
#include "tests/store/ModelWorld.h"

// The processes of a store model, each run in a child process of its own
// until its work is done or the world says stop. Each writes what it finds
// wrong into the world's faults and answers false then. Their random choices
// come from the model's seed and the process's own number.
class ModelRoles {
public:
    struct Context {
        StoreLocation location;
        const ModelWorld* world;
        unsigned seed;
        int pauseMs;  // the longest random pause between two steps
    };

    // A station: per unit, claims a row (the next free one, or one by the
    // numbers it read), writes its numbers to the unit's recorder, marks the
    // row stored once it read them back, and adds its record with the row's
    // end; now and then the numbers never reach the recorder and the record
    // frees the row. Ends once it did `units` units or finds no row to take.
    static bool Station(const Context& context, int serial, int units);
    // Releases every claimed row it finds whose recorder does not carry its
    // numbers: only a claim whose station the driver killed may answer
    // Released, and its recorder is then reset to its factory numbers, as
    // the operator who released it would.
    static bool Releaser(const Context& context);
    // Merges the roster again `rounds` times: new officer numbers for some
    // free rows, and `newRows` rows more each time.
    static bool Merger(const Context& context, int rounds, int newRows);
    // Connected as the station's role (on SQLite: the same file), tries
    // statements that free, renumber, hand over or delete a taken row, or
    // change a record: every one must be refused or find its row changed.
    // It also sees that no record it saw changes or goes.
    static bool Attacker(const Context& context);

    // The station or process name releases are recorded under.
    static constexpr char kReleaser[] = "releaser";
    // The record fields the model adds beside a record's usual ones.
    static constexpr char kRecorderField[] = "recorder";
    static constexpr char kTokenField[] = "claim_token";
    static constexpr char kEndField[] = "row_end";

    // The record a station adds for the recorder it took row to.
    static nlohmann::json UnitRecord(const RosterEntry& row, const std::string& station,
                                     const std::string& recorder, Store::RowEnd end);
    // The record a release of row adds.
    static nlohmann::json ReleaseRecord(const RosterEntry& row);
};
