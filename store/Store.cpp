#include "store/Store.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "store/RecordJson.h"
#include "store/StoreSchema.h"
#include "store/StoreTransaction.h"
#include "store/UtcStamp.h"

namespace {

// How long an SQLite station waits for another's write transaction to end.
constexpr int kSqliteBusySeconds = 60;

constexpr char kRowColumns[] =
    "SELECT device_number, officer_number, source, line, extra, state, unit, changed_at, station, operator "
    "FROM roster_rows ";

constexpr char kClaimSet[] =
    "UPDATE roster_rows SET state = 'claimed', unit = :unit, changed_at = :at, station = :station, "
    "operator = :operator ";

std::string SqliteConnection(const std::string& path) {
    if (path.find('"') != std::string::npos) throw std::runtime_error(path + ": a store path holds no \"");
    return "db=\"" + path + "\" timeout=" + std::to_string(kSqliteBusySeconds);
}

// Readers do not wait for a writer, and a writer not for readers. Turning a
// new store to that mode takes it for a moment, and SQLite answers a station
// opening it at that moment "locked" at once, without its busy wait: such a
// station tries again for as long as it would wait for a writer.
void UseWriteAheadLog(soci::session& session) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kSqliteBusySeconds);
    for (;;) {
        try {
            session << "PRAGMA journal_mode = WAL";
            return;
        } catch (const soci::sqlite3_soci_error& error) {
            if (error.result() != SQLITE_BUSY || std::chrono::steady_clock::now() > giveUp) throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::unique_ptr<soci::session> Connect(const StoreLocation& location) {
    if (location.GetKind() == StoreLocation::Kind::Sqlite) {
        location.CheckSqliteFile();
        auto session =
            std::make_unique<soci::session>(*soci::factory_sqlite3(), SqliteConnection(location.Target()));
        UseWriteAheadLog(*session);
        // Every commit waits for the disk unless a statement says otherwise.
        *session << "PRAGMA synchronous = FULL";
        return session;
    }
    return std::make_unique<soci::session>(*soci::factory_postgresql(), location.Target());
}

using Columns = std::vector<std::pair<std::string, std::string>>;

// The other columns as one JSON object, column name to text, in the file's order.
std::string ExtraText(const Columns& extra) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [name, text] : extra) object[name] = text;
    return recordjson::Dump(object);
}

Columns ExtraColumns(const std::string& text) {
    Columns extra;
    const auto object = recordjson::ParseOrdered(text);
    if (!object.is_object()) return extra;
    for (const auto& [name, value] : object.items()) {
        if (value.is_string()) extra.emplace_back(name, value.get<std::string>());
    }
    return extra;
}

std::string Text(const nlohmann::json& record, const char* key, const char* fallback = nullptr) {
    auto value = record.find(key);
    if ((value == record.end() || !value->is_string()) && fallback) value = record.find(fallback);
    return value != record.end() && value->is_string() ? value->get<std::string>() : "";
}

// A whole-second time "…T06:00:00Z" in the form records carry, "…T06:00:00.000Z",
// so that it sorts before every record of that second.
std::string RecordTime(const std::string& time) {
    constexpr size_t kWholeSecondLength = 20;
    if (time.size() != kWholeSecondLength || time.back() != 'Z') return time;
    return time.substr(0, kWholeSecondLength - 1) + ".000Z";
}

// The row a record names, empty when it names none.
std::string RosterDevice(const nlohmann::json& record) {
    const auto roster = record.find("roster");
    if (roster == record.end() || !roster->is_object()) return "";
    return Text(*roster, "device_number");
}

// The statement that ends a row as a record tells, for the row :device.
const char* RowEndStatement(Store::RowEnd end) {
    switch (end) {
    case Store::RowEnd::Release:
        return "UPDATE roster_rows SET state = 'free', unit = NULL, changed_at = NULL, station = NULL, "
               "operator = NULL WHERE device_number = :device AND state = 'claimed'";
    case Store::RowEnd::Stored:
        return "UPDATE roster_rows SET state = 'stored', changed_at = :at WHERE device_number = :device";
    case Store::RowEnd::Verified:
        return "UPDATE roster_rows SET state = 'verified', changed_at = :at WHERE device_number = :device";
    case Store::RowEnd::Untouched:
        break;
    }
    return nullptr;
}

// While it lives, the SQLite connection's commits do not wait for the disk;
// the next commit that does makes them durable with it, as the write-ahead log
// is written in order.
class UnflushedCommits {
public:
    UnflushedCommits(soci::session& session, bool sqlite) : m_session(session), m_sqlite(sqlite) {
        if (m_sqlite) m_session << "PRAGMA synchronous = NORMAL";
    }
    ~UnflushedCommits() {
        if (!m_sqlite) return;
        try {
            m_session << "PRAGMA synchronous = FULL";
        } catch (const std::exception&) {
            // The connection is gone; the next one starts flushing again.
        }
    }
    UnflushedCommits(const UnflushedCommits&) = delete;
    UnflushedCommits& operator=(const UnflushedCommits&) = delete;

private:
    soci::session& m_session;
    bool m_sqlite;
};

}  // namespace

Store::Store(const StoreLocation& location) : m_location(location), m_session(Connect(location)) {
    if (IsSqlite()) Init();
}

Store::~Store() = default;

int Store::Version() {
    int version = 0;
    soci::indicator present = soci::i_null;
    *m_session << "SELECT MAX(version) FROM store_schema", soci::into(version, present);
    return present == soci::i_ok ? version : 0;
}

int Store::ExistingVersion() {
    try {
        return Version();
    } catch (const soci::soci_error&) {
        return 0;
    }
}

void Store::RefuseNewer(int version) const {
    if (version <= StoreSchema::kVersion) return;
    throw std::runtime_error(m_location.Describe() + ": the store is of version " + std::to_string(version) +
                             ", newer than this program's " + std::to_string(StoreSchema::kVersion));
}

int Store::Init() {
    // A ready store needs no right to create anything, so a station's role may ask too.
    const int ready = ExistingVersion();
    RefuseNewer(ready);
    if (ready == StoreSchema::kVersion) return ready;
    StoreTransaction transaction(*m_session, IsSqlite());
    *m_session << "CREATE TABLE IF NOT EXISTS store_schema (version INTEGER NOT NULL)";
    const int found = Version();
    RefuseNewer(found);
    if (found == StoreSchema::kVersion) return found;
    for (int version = found + 1; version <= StoreSchema::kVersion; ++version) {
        for (const std::string_view step : StoreSchema::Steps(m_location.GetKind(), version))
            *m_session << std::string(step);
    }
    *m_session << "DELETE FROM store_schema";
    const int version = StoreSchema::kVersion;
    *m_session << "INSERT INTO store_schema (version) VALUES (:version)", soci::use(version);
    transaction.Commit();
    return found;
}

void Store::Check() {
    const int version = ExistingVersion();
    if (version == StoreSchema::kVersion) return;
    throw std::runtime_error(m_location.Describe() + ": the store " +
                             (version == 0 ? "has no tables" : "is of version " + std::to_string(version)) +
                             "; velmora-provision store init makes it ready");
}

void Store::GrantStation(const std::string& role) {
    if (IsSqlite()) throw std::invalid_argument("an SQLite store has no roles to grant to");
    const bool plain = !role.empty() && role.size() < 64 && !(role[0] >= '0' && role[0] <= '9') &&
                       role.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
    if (!plain) throw std::invalid_argument("a station role is a plain name: lower-case letters, digits, _");
    StoreTransaction transaction(*m_session, false);
    for (const std::string_view grant : StoreSchema::StationGrants()) *m_session << std::string(grant) + role;
    transaction.Commit();
}

std::vector<RosterEntry> Store::SelectRows(const std::string& where, const std::vector<std::string>& values) {
    RosterEntry row;
    std::string extra;
    std::string state;
    soci::indicator unit = soci::i_null;
    soci::indicator changedAt = soci::i_null;
    soci::indicator station = soci::i_null;
    soci::indicator operatorName = soci::i_null;
    soci::statement statement(*m_session);
    statement.exchange(soci::into(row.deviceNumber));
    statement.exchange(soci::into(row.officerNumber));
    statement.exchange(soci::into(row.source));
    statement.exchange(soci::into(row.line));
    statement.exchange(soci::into(extra));
    statement.exchange(soci::into(state));
    statement.exchange(soci::into(row.unit, unit));
    statement.exchange(soci::into(row.changedAt, changedAt));
    statement.exchange(soci::into(row.station, station));
    statement.exchange(soci::into(row.operatorName, operatorName));
    for (const std::string& value : values) statement.exchange(soci::use(value));
    statement.alloc();
    statement.prepare(kRowColumns + where);
    statement.define_and_bind();
    statement.execute(false);
    std::vector<RosterEntry> rows;
    while (statement.fetch()) {
        RosterEntry& entry = rows.emplace_back(row);
        entry.source = recordjson::Original(entry.source);
        entry.extra = ExtraColumns(extra);
        entry.state = RowStates::FromName(state).value_or(RowState::Free);
        if (unit != soci::i_ok) entry.unit.clear();
        if (changedAt != soci::i_ok) entry.changedAt.clear();
        if (station != soci::i_ok) entry.station.clear();
        if (operatorName != soci::i_ok) entry.operatorName.clear();
    }
    return rows;
}

Store::ImportCounts Store::ImportRoster(const std::vector<RosterEntry>& rows) {
    ImportCounts counts;
    StoreTransaction transaction(*m_session, IsSqlite());
    // Stations merging the same roster at once: one after the other, so that
    // no two add the same row and the positions stay in order. Claims wait the
    // moment it takes. (SQLite's BEGIN IMMEDIATE does the same.)
    if (!IsSqlite()) *m_session << "LOCK TABLE roster_rows IN SHARE ROW EXCLUSIVE MODE";
    for (const RosterEntry& row : rows) ImportRow(row, counts);
    transaction.Commit();
    return counts;
}

void Store::ImportRow(const RosterEntry& row, ImportCounts& counts) {
    const auto present = FindDevice(row.deviceNumber);
    if (present && present->state != RowState::Free) {
        ++counts.kept;
        return;
    }
    const auto officer = SelectRows("WHERE officer_number = :officer", {row.officerNumber});
    if (!officer.empty() && officer.front().deviceNumber != row.deviceNumber) {
        throw std::invalid_argument(row.source + ":" + std::to_string(row.line) + ": officer number " +
                                    row.officerNumber + " is already device number " +
                                    officer.front().deviceNumber + "'s in the store");
    }
    // A file's name need not be UTF-8, which a PostgreSQL text column insists on.
    const std::string source = recordjson::Escaped(row.source);
    const std::string extra = ExtraText(row.extra);
    if (present) {
        *m_session << "UPDATE roster_rows SET officer_number = :officer, source = :source, line = :line, "
                      "extra = :extra WHERE device_number = :device",
            soci::use(row.officerNumber), soci::use(source), soci::use(row.line), soci::use(extra),
            soci::use(row.deviceNumber);
        ++counts.updated;
        return;
    }
    *m_session << "INSERT INTO roster_rows (device_number, officer_number, position, source, line, extra) "
                  "SELECT :device, :officer, COALESCE(MAX(position), 0) + 1, :source, :line, :extra "
                  "FROM roster_rows",
        soci::use(row.deviceNumber), soci::use(row.officerNumber), soci::use(source), soci::use(row.line),
        soci::use(extra);
    ++counts.added;
}

std::vector<RosterEntry> Store::Rows() { return SelectRows("ORDER BY position", {}); }

std::optional<RosterEntry> Store::FindDevice(const std::string& deviceNumber) {
    auto rows = SelectRows("WHERE device_number = :device", {deviceNumber});
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::optional<RosterEntry> Store::FindUnit(const std::string& deviceNumber,
                                           const std::string& officerNumber) {
    auto rows = SelectRows("WHERE device_number = :device AND officer_number = :officer AND state <> 'free'",
                           {deviceNumber, officerNumber});
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::optional<RosterEntry> Store::NextFree() {
    auto rows = SelectRows("WHERE state = 'free' ORDER BY position LIMIT 1", {});
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::optional<RosterEntry> Store::ClaimNext(const Claimant& claimant) {
    // PostgreSQL: a row another station is taking is skipped, not waited for.
    const std::string next = std::string("SELECT device_number FROM roster_rows WHERE state = 'free' ") +
                             "ORDER BY position LIMIT 1" + (IsSqlite() ? "" : " FOR UPDATE SKIP LOCKED");
    const std::string at = UtcStamp::Now();
    std::string device;
    soci::indicator claimed = soci::i_null;
    StoreTransaction transaction(*m_session, IsSqlite());
    *m_session << std::string(kClaimSet) + "WHERE state = 'free' AND device_number = (" + next +
                      ") RETURNING device_number",
        soci::use(claimant.unit), soci::use(at), soci::use(claimant.station),
        soci::use(claimant.operatorName), soci::into(device, claimed);
    if (!m_session->got_data() || claimed != soci::i_ok) return std::nullopt;
    auto row = FindDevice(device);
    transaction.Commit();
    return row;
}

bool Store::Claim(const std::string& deviceNumber, const Claimant& claimant) {
    const std::string at = UtcStamp::Now();
    std::string device;
    soci::indicator claimed = soci::i_null;
    StoreTransaction transaction(*m_session, IsSqlite());
    *m_session << std::string(kClaimSet) +
                      "WHERE state = 'free' AND device_number = :device RETURNING device_number",
        soci::use(claimant.unit), soci::use(at), soci::use(claimant.station),
        soci::use(claimant.operatorName), soci::use(deviceNumber), soci::into(device, claimed);
    const bool taken = m_session->got_data() && claimed == soci::i_ok;
    transaction.Commit();
    return taken;
}

// The mark does not wait for the disk: the claim, flushed before the numbers
// were written, already keeps the row the unit's after a power loss, and the
// record's commit, flushed, makes the mark durable with it.
void Store::MarkStored(const std::string& deviceNumber) {
    const std::string at = UtcStamp::Now();
    const UnflushedCommits unflushed(*m_session, IsSqlite());
    StoreTransaction transaction(*m_session, IsSqlite());
    if (!IsSqlite()) *m_session << "SET LOCAL synchronous_commit = off";
    *m_session << "UPDATE roster_rows SET state = 'stored', changed_at = :at "
                  "WHERE device_number = :device AND state = 'claimed'",
        soci::use(at), soci::use(deviceNumber);
    transaction.Commit();
}

void Store::InsertRecord(const nlohmann::json& record) {
    const std::string time = Text(record, "time");
    const std::string device = Text(record, "device_number_after", "device_number");
    const std::string officer = Text(record, "officer_number_after", "officer_number");
    const std::string outcome = Text(record, "verdict");
    const std::string station = Text(record, "station", "host");
    const std::string operatorName = Text(record, "operator", "user");
    const std::string rosterDevice = RosterDevice(record);
    const std::string text = recordjson::Dump(record);
    soci::indicator hasRow = rosterDevice.empty() ? soci::i_null : soci::i_ok;
    *m_session << "INSERT INTO records (time, device, officer, outcome, station, operator, roster_device, "
                  "record) VALUES (:time, :device, :officer, :outcome, :station, :operator, :row, :record)",
        soci::use(time), soci::use(device), soci::use(officer), soci::use(outcome), soci::use(station),
        soci::use(operatorName), soci::use(rosterDevice, hasRow), soci::use(text);
}

void Store::AddRecord(const nlohmann::json& record, RowEnd end) {
    const std::string rosterDevice = RosterDevice(record);
    StoreTransaction transaction(*m_session, IsSqlite());
    InsertRecord(record);
    const char* rowEnd = RowEndStatement(end);
    if (rowEnd && !rosterDevice.empty()) {
        if (end == RowEnd::Release) {
            *m_session << rowEnd, soci::use(rosterDevice);
        } else {
            const std::string at = UtcStamp::Now();
            *m_session << rowEnd, soci::use(at), soci::use(rosterDevice);
        }
    }
    transaction.Commit();
}

bool Store::ReleaseClaim(const RosterEntry& claimed, const nlohmann::json& record) {
    std::string device;
    soci::indicator released = soci::i_null;
    StoreTransaction transaction(*m_session, IsSqlite());
    *m_session << std::string(RowEndStatement(RowEnd::Release)) +
                      " AND unit = :unit AND station = :station AND changed_at = :at RETURNING device_number",
        soci::use(claimed.deviceNumber), soci::use(claimed.unit), soci::use(claimed.station),
        soci::use(claimed.changedAt), soci::into(device, released);
    const bool freed = m_session->got_data() && released == soci::i_ok;
    if (freed) InsertRecord(record);
    transaction.Commit();
    return freed;
}

std::vector<Store::Record> Store::Records(const std::string& fromTime, const std::string& toTime) {
    const std::string from = RecordTime(fromTime);
    const std::string to = RecordTime(toTime);
    std::string text;
    std::string extra;
    soci::indicator hasRow = soci::i_null;
    soci::statement statement =
        (m_session->prepare << "SELECT r.record, rr.extra FROM records r "
                               "LEFT JOIN roster_rows rr ON rr.device_number = r.roster_device "
                               "WHERE r.time >= :from AND r.time < :to ORDER BY r.time, r.id",
         soci::use(from), soci::use(to), soci::into(text), soci::into(extra, hasRow));
    statement.execute(false);
    std::vector<Record> records;
    while (statement.fetch()) {
        nlohmann::json columns = nlohmann::json::object();
        if (hasRow == soci::i_ok) {
            for (const auto& [name, value] : ExtraColumns(extra)) columns[name] = value;
        }
        records.push_back({recordjson::Parse(text), std::move(columns)});
    }
    return records;
}

void Store::LimitWaits(std::chrono::milliseconds patience) {
    const std::string milliseconds = std::to_string(patience.count());
    *m_session << (IsSqlite() ? "PRAGMA busy_timeout = " : "SET statement_timeout = ") + milliseconds;
}
