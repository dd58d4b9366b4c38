#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/HolderLock.h"
#include "store/RosterEntry.h"
#include "store/StoreLocation.h"

namespace soci {
class session;
}

// The station's store: the roster's rows with their claims, and one record per
// recorder touched, in SQLite or PostgreSQL. Taking a row is one transaction
// that two stations cannot both win. Every fault is a std::runtime_error with
// the reason (std::invalid_argument for a roster that does not fit the store,
// StoreUnreachable when the database server cannot be reached).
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
    // A station's claim on a row is gone: the row was released meanwhile.
    class ClaimLost : public std::runtime_error {
    public:
        ClaimLost() : std::runtime_error("the row was released meanwhile") {}
    };

    // Connects. An SQLite store is checked (see StoreLocation) and its tables
    // created or upgraded on first use; a PostgreSQL store must have them (Init).
    // StoreUnreachable when the server cannot be reached; a store of a newer
    // program is refused, on every connection, before anything is written.
    explicit Store(const StoreLocation& location);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const StoreLocation& Location() const { return m_location; }

    // Creates the tables, or upgrades them to this program's version; answers
    // the version found. Refuses a store of a newer program. Stations doing so
    // at once take turns.
    int Init();
    // Throws unless the store answers and has this program's tables; one
    // query, cheap enough before each recorder. A connection the server
    // dropped (a restart, a network fault) is made again first: the fault is
    // StoreUnreachable only while the server still cannot be reached.
    void Check();
    // Drops the connection and connects again (as the constructor does);
    // StoreUnreachable when the server cannot be reached.
    void Reconnect();
    // PostgreSQL: lets the role (a plain name: lower-case letters, digits,
    // underscores) do what a station does, and nothing more. Throws
    // std::invalid_argument for another name or an SQLite store.
    void GrantStation(const std::string& role);

    // Adds the rows not there yet; a free row takes the new numbers and
    // columns; a row already taken keeps everything. A row whose officer
    // number another row has refuses the whole import, before anything is
    // written. Claims of other stations wait a moment at most meanwhile.
    ImportCounts ImportRoster(const std::vector<RosterEntry>& rows);
    std::vector<RosterEntry> Rows();
    std::optional<RosterEntry> FindDevice(const std::string& deviceNumber);
    // The row a recorder carrying these numbers belongs to: taken, with both numbers.
    std::optional<RosterEntry> FindUnit(const std::string& deviceNumber, const std::string& officerNumber);
    // The first free row, not taken.
    std::optional<RosterEntry> NextFree();
    // Takes the first free row; empty when none is left.
    std::optional<RosterEntry> ClaimNext(const Claimant& claimant);
    // Takes the row when it is free and still has the numbers read; empty when not.
    std::optional<RosterEntry> Claim(const std::string& deviceNumber, const std::string& officerNumber,
                                     const Claimant& claimant);
    // The recorder read back the claimed row's numbers. Throws ClaimLost when
    // the row no longer holds that claim.
    void MarkStored(const RosterEntry& claimed);

    // Adds a record (JSON as the audit log has it) and ends its roster row
    // ("roster"."device_number") as told, in one transaction. A row is ended
    // only by the claim that holds it (claimToken): for another, ClaimLost is
    // thrown and nothing is added. A release leaves a row that is stored.
    void AddRecord(const nlohmann::json& record, RowEnd end, const std::string& claimToken = {});
    // Frees the row when it still holds the claim read (its token) and the
    // station holding it is gone, and adds the record that says so, in one
    // transaction. Nothing is added unless it answers Released.
    enum class Release { Released, Changed, Live };
    Release ReleaseClaim(const RosterEntry& claimed, const nlohmann::json& record);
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
    // The one place a connection is made.
    std::unique_ptr<soci::session> Connect() const;
    // The server closed the connection, or a network fault broke it: no
    // statement can run on it any more. A round trip: asked after a
    // statement failed.
    bool ConnectionLost() const;
    // Throws when the store has no version table.
    int Version();
    // 0 when the store has no tables yet; throws when the connection is lost.
    int ExistingVersion();
    void RefuseNewer(int version) const;
    std::vector<RosterEntry> SelectRows(const std::string& where, const std::vector<std::string>& values);
    ImportCounts ImportSqlite(const std::vector<RosterEntry>& rows);
    void MergeSqliteRows(const std::vector<RosterEntry>& rows, size_t begin, size_t end, ImportCounts& counts,
                         bool write);
    ImportCounts ImportPostgresql(const std::vector<RosterEntry>& rows);
    // Takes this store's holder lock, which keeps its claims live.
    void HoldClaims();
    bool HolderAlive(const std::string& holder);
    // SQLite: the row's claim token, checked inside the caller's transaction.
    void CheckClaim(const std::string& deviceNumber, const std::string& claimToken);
    void RefuseLiveClaim(const std::string& deviceNumber);
    // Inside the caller's transaction.
    void InsertRecord(const nlohmann::json& record, const std::string& claimToken, const char* rowEnd);

    StoreLocation m_location;
    std::unique_ptr<soci::session> m_session;
    uint64_t m_holder;
    std::unique_ptr<HolderLock> m_holderLock;
};
