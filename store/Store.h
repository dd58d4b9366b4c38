#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/RosterEntry.h"
#include "store/StoreLocation.h"

namespace soci {
class session;
}

// The station's store: the roster's rows with their claims, and one record per
// recorder touched, in SQLite or PostgreSQL. Taking a row is one transaction
// that two stations cannot both win. Every fault is a std::runtime_error with
// the reason (std::invalid_argument for a roster that does not fit the store).
class Store {
public:
    // Who takes a row, and the recorder it is taken for.
    struct Claimant {
        std::string station;
        std::string operatorName;
        std::string unit;  // the numbers the recorder carries, "device-officer"
    };
    struct ImportCounts {
        size_t added = 0;
        size_t updated = 0;  // free rows given new numbers or columns
        size_t kept = 0;     // rows already taken, left as they are
    };
    // What a record does to the row it names.
    enum class RowEnd {
        Untouched,
        Release,   // the numbers never reached the recorder: the row is free again
        Stored,    // the recorder carries the row's numbers
        Verified,  // and everything read back as asked
    };
    // A record with its roster row's other columns (an empty object without a row).
    struct Record {
        nlohmann::json record;
        nlohmann::json rosterExtra;
    };

    // Connects. An SQLite store is checked (see StoreLocation) and its tables
    // created or upgraded on first use; a PostgreSQL store must have them (Init).
    explicit Store(const StoreLocation& location);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const StoreLocation& Location() const { return m_location; }

    // Creates the tables, or upgrades them to this program's version; answers
    // the version found. Refuses a store of a newer program.
    int Init();
    // Throws unless the store answers and has this program's tables.
    void Check();
    // PostgreSQL: lets the role (a plain name: lower-case letters, digits,
    // underscores) do what a station does, and nothing more. Throws
    // std::invalid_argument for another name or an SQLite store.
    void GrantStation(const std::string& role);

    // Adds the rows not there yet; a free row takes the new numbers and
    // columns; a row already taken keeps everything. One transaction: a row
    // whose officer number another row has refuses the whole import.
    ImportCounts ImportRoster(const std::vector<RosterEntry>& rows);
    std::vector<RosterEntry> Rows();
    std::optional<RosterEntry> FindDevice(const std::string& deviceNumber);
    // The row a recorder carrying these numbers belongs to: taken, with both numbers.
    std::optional<RosterEntry> FindUnit(const std::string& deviceNumber, const std::string& officerNumber);
    // The first free row, not taken.
    std::optional<RosterEntry> NextFree();
    // Takes the first free row; empty when none is left.
    std::optional<RosterEntry> ClaimNext(const Claimant& claimant);
    // Takes the row when it is free; false when it is not.
    bool Claim(const std::string& deviceNumber, const Claimant& claimant);
    // The recorder took the claimed row's numbers.
    void MarkStored(const std::string& deviceNumber);

    // Adds a record (JSON as the audit log has it) and ends its roster row
    // ("roster"."device_number") as told, in one transaction.
    void AddRecord(const nlohmann::json& record, RowEnd end);
    // Frees the row when it still holds the claim read (the same unit, station
    // and time), and adds the record that says so, in one transaction; false,
    // adding nothing, when the row holds no claim or another one.
    bool ReleaseClaim(const RosterEntry& claimed, const nlohmann::json& record);
    // From now on a statement that waits for another connection longer than
    // patience fails (on PostgreSQL, one that takes longer for any reason).
    void LimitWaits(std::chrono::milliseconds patience);
    // The records from (inclusive) to (exclusive), oldest first. Times are UTC
    // as records carry them, "2026-12-13T06:00:00.000Z"; a whole second
    // "2026-12-13T06:00:00Z" is taken as its start, a prefix ("2026-12") as the
    // start of what it names.
    std::vector<Record> Records(const std::string& from, const std::string& to);

private:
    bool IsSqlite() const { return m_location.GetKind() == StoreLocation::Kind::Sqlite; }
    // Throws when the store has no version table.
    int Version();
    // 0 when the store has no tables yet.
    int ExistingVersion();
    void RefuseNewer(int version) const;
    std::vector<RosterEntry> SelectRows(const std::string& where, const std::vector<std::string>& values);
    void ImportRow(const RosterEntry& row, ImportCounts& counts);
    // Inside the caller's transaction.
    void InsertRecord(const nlohmann::json& record);

    StoreLocation m_location;
    std::unique_ptr<soci::session> m_session;
};
