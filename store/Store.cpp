#include "store/Store.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "store/ClaimIds.h"
#include "store/RecordJson.h"
#include "store/StoreSchema.h"
#include "store/StoreTransaction.h"
#include "store/StoreUnreachable.h"
#include "store/UtcStamp.h"

namespace {

// How long an SQLite station waits for another's write transaction to end.
constexpr int kSqliteBusySeconds = 60;

// The rows an SQLite roster merge writes in one transaction.
constexpr size_t kImportBatch = 2000;

constexpr char kRowColumns[] =
    "SELECT device_number, officer_number, source, line, extra, state, unit, changed_at, station, operator, "
    "claim_token, holder FROM roster_rows ";

constexpr char kClaimSet[] =
    "UPDATE roster_rows SET state = 'claimed', unit = :unit, changed_at = :at, station = :station, "
    "operator = :operator, claim_token = :token, holder = :holder ";

constexpr char kFreeRow[] =
    "UPDATE roster_rows SET state = 'free', unit = NULL, changed_at = NULL, station = NULL, operator = NULL, "
    "claim_token = NULL, holder = NULL WHERE device_number = :device AND state = 'claimed'";

// The states the store's functions raise: a claim lost, a row changed since it
// was read, a claim still live, an officer number another row has.
constexpr char kClaimLostState[] = "VM001";
constexpr char kChangedState[] = "VM002";
constexpr char kLiveState[] = "VM003";
constexpr char kClashState[] = "VM004";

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

// Held by a PostgreSQL store's Init to its transaction's end: the same number
// in every program of this store ("VELMORA" in ASCII).
constexpr long long kInitLock = 0x56454c4d4f5241;

// The store's version; throws when it has no version table.
int StoredVersion(soci::session& session) {
    int version = 0;
    soci::indicator present = soci::i_null;
    session << "SELECT MAX(version) FROM store_schema", soci::into(version, present);
    return present == soci::i_ok ? version : 0;
}

// 0 for a store without tables yet, which Init makes.
int VersionOrNone(soci::session& session) {
    try {
        return StoredVersion(session);
    } catch (const soci::soci_error&) {
        return 0;
    }
}

std::unique_ptr<soci::session> OpenSqlite(const StoreLocation& location) {
    location.CheckSqliteFile();
    auto session =
        std::make_unique<soci::session>(*soci::factory_sqlite3(), SqliteConnection(location.Target()));
    UseWriteAheadLog(*session);
    // Every commit waits for the disk unless a statement says otherwise.
    *session << "PRAGMA synchronous = FULL";
    return session;
}

std::unique_ptr<soci::session> OpenPostgresql(const StoreLocation& location) {
    try {
        return std::make_unique<soci::session>(*soci::factory_postgresql(), location.Target());
    } catch (const soci::soci_error& error) {
        throw StoreUnreachable(error.what());
    }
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

// How a record leaves its row, as the records table keeps it; null when it
// leaves it as it is.
const char* RowEndName(Store::RowEnd end) {
    switch (end) {
    case Store::RowEnd::Release:
        return "free";
    case Store::RowEnd::Stored:
        return "stored";
    case Store::RowEnd::Verified:
        return "verified";
    case Store::RowEnd::Untouched:
        break;
    }
    return nullptr;
}

// The server's own message, without what SOCI and libpq put around it.
std::string ServerMessage(const soci::soci_error& error) {
    std::string text = error.get_error_message();
    constexpr std::string_view kLevel = "ERROR:  ";
    if (const size_t level = text.find(kLevel); level != std::string::npos)
        text.erase(0, level + kLevel.size());
    return text.substr(0, text.find('\n'));
}

// Runs a call of the store's functions; a claim the function found lost is ClaimLost.
template <typename Call>
void ClaimGuarded(Call call) {
    try {
        call();
    } catch (const soci::postgresql_soci_error& error) {
        if (error.sqlstate() == kClaimLostState) throw Store::ClaimLost();
        if (error.sqlstate() == kLiveState) throw std::runtime_error("the claim is live");
        throw;
    }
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

Store::Store(const StoreLocation& location)
    : m_location(location), m_session(Connect()), m_holder(ClaimIds::NewHolder()) {
    if (IsSqlite()) Init();
    HoldClaims();
}

// A station that ends well lets its claims go at once; one that does not,
// once the server sees its connection gone.
Store::~Store() {
    if (IsSqlite()) return;
    try {
        *m_session << "SELECT pg_advisory_unlock_all()";
    } catch (const std::exception&) {
        // The connection is gone, and its locks with it.
    }
}

std::unique_ptr<soci::session> Store::Connect() const {
    std::unique_ptr<soci::session> session = IsSqlite() ? OpenSqlite(m_location) : OpenPostgresql(m_location);
    // A store of a newer program is refused before anything can write to it.
    RefuseNewer(VersionOrNone(*session));
    return session;
}

// The old connection goes only once a new one is made, so that a store whose
// server is still away keeps one to fail on rather than none. The server let
// the old connection's holder lock go with it: the new one takes it again.
void Store::Reconnect() {
    m_session = Connect();
    if (!IsSqlite()) HoldClaims();
}

// libpq may still call a connection good right after a statement found the
// server gone; SOCI's check sends an empty statement to see.
bool Store::ConnectionLost() const { return !IsSqlite() && !m_session->is_connected(); }

int Store::Version() { return StoredVersion(*m_session); }

int Store::ExistingVersion() {
    try {
        return Version();
    } catch (const soci::soci_error&) {
        if (ConnectionLost()) throw;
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
    // Two inits at once take turns, and the second finds the first one's
    // tables (SQLite's BEGIN IMMEDIATE does the same); its "already exists"
    // notice is not shown.
    if (!IsSqlite()) {
        *m_session << "SELECT pg_advisory_xact_lock(" + std::to_string(kInitLock) + ")";
        *m_session << "SET LOCAL client_min_messages = warning";
    }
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
    int version = 0;
    try {
        version = ExistingVersion();
    } catch (const soci::soci_error&) {
        // The connection is lost: one made anew answers if the server is back.
        Reconnect();
        version = ExistingVersion();
    }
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
    // The claim's columns, empty while the row is free.
    const std::array<std::string RosterEntry::*, 6> claimColumns = {
        &RosterEntry::unit,         &RosterEntry::changedAt,  &RosterEntry::station,
        &RosterEntry::operatorName, &RosterEntry::claimToken, &RosterEntry::holder};
    std::array<soci::indicator, claimColumns.size()> present{};
    soci::statement statement(*m_session);
    statement.exchange(soci::into(row.deviceNumber));
    statement.exchange(soci::into(row.officerNumber));
    statement.exchange(soci::into(row.source));
    statement.exchange(soci::into(row.line));
    statement.exchange(soci::into(extra));
    statement.exchange(soci::into(state));
    for (size_t column = 0; column < claimColumns.size(); ++column)
        statement.exchange(soci::into(row.*claimColumns[column], present[column]));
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
        for (size_t column = 0; column < claimColumns.size(); ++column) {
            if (present[column] != soci::i_ok) (entry.*claimColumns[column]).clear();
        }
    }
    return rows;
}

Store::ImportCounts Store::ImportRoster(const std::vector<RosterEntry>& rows) {
    return IsSqlite() ? ImportSqlite(rows) : ImportPostgresql(rows);
}

// Row by row with statements prepared once, each a look-up by a key: linear
// in the rows. The whole roster is checked first, then merged in batches, each
// a write transaction of its own, so that another station's claim waits for
// one batch at most, not for the whole roster.
Store::ImportCounts Store::ImportSqlite(const std::vector<RosterEntry>& rows) {
    ImportCounts counts;
    {
        StoreTransaction reading(*m_session, false);
        MergeSqliteRows(rows, 0, rows.size(), counts, false);
    }
    counts = {};
    for (size_t first = 0; first < rows.size(); first += kImportBatch) {
        StoreTransaction transaction(*m_session, true);
        MergeSqliteRows(rows, first, std::min(rows.size(), first + kImportBatch), counts, true);
        transaction.Commit();
    }
    return counts;
}

// Rows [begin, end) merged, or only checked and counted when write is false.
void Store::MergeSqliteRows(const std::vector<RosterEntry>& rows, size_t begin, size_t end,
                            ImportCounts& counts, bool write) {
    long long position = 0;
    soci::indicator anyRow = soci::i_null;
    *m_session << "SELECT MAX(position) FROM roster_rows", soci::into(position, anyRow);
    if (anyRow != soci::i_ok) position = 0;
    RosterEntry row;
    std::string extra;
    std::string holderOfOfficer;
    // The row of the device number as it is stored.
    RosterEntry stored;
    std::string storedState;
    std::string storedExtra;
    soci::statement byDevice =
        (m_session->prepare << "SELECT state, officer_number, source, line, extra "
                               "FROM roster_rows WHERE device_number = :device",
         soci::use(row.deviceNumber), soci::into(storedState), soci::into(stored.officerNumber),
         soci::into(stored.source), soci::into(stored.line), soci::into(storedExtra));
    soci::statement byOfficer = (m_session->prepare << "SELECT device_number FROM roster_rows "
                                                       "WHERE officer_number = :officer",
                                 soci::use(row.officerNumber), soci::into(holderOfOfficer));
    soci::statement update = (m_session->prepare << "UPDATE roster_rows SET officer_number = :officer, "
                                                    "source = :source, line = :line, extra = :extra "
                                                    "WHERE device_number = :device",
                              soci::use(row.officerNumber), soci::use(row.source), soci::use(row.line),
                              soci::use(extra), soci::use(row.deviceNumber));
    soci::statement insert = (m_session->prepare << "INSERT INTO roster_rows (device_number, officer_number, "
                                                    "position, source, line, extra) VALUES (:device, "
                                                    ":officer, :position, :source, :line, :extra)",
                              soci::use(row.deviceNumber), soci::use(row.officerNumber), soci::use(position),
                              soci::use(row.source), soci::use(row.line), soci::use(extra));
    for (size_t index = begin; index < end; ++index) {
        const RosterEntry& given = rows[index];
        row.deviceNumber = given.deviceNumber;
        row.officerNumber = given.officerNumber;
        // A file's name need not be UTF-8, which a PostgreSQL text column insists on.
        row.source = recordjson::Escaped(given.source);
        row.line = given.line;
        extra = ExtraText(given.extra);
        const bool present = byDevice.execute(true);
        if (present && storedState != RowStates::Name(RowState::Free)) {
            ++counts.kept;
            continue;
        }
        if (byOfficer.execute(true) && holderOfOfficer != row.deviceNumber) {
            throw std::invalid_argument(given.source + ":" + std::to_string(row.line) + ": officer number " +
                                        row.officerNumber + " is already device number " + holderOfOfficer +
                                        "'s in the store");
        }
        if (!present) {
            ++position;
            if (write) insert.execute(true);
            ++counts.added;
        } else if (stored.officerNumber != row.officerNumber || stored.source != row.source ||
                   stored.line != row.line || storedExtra != extra) {
            if (write) update.execute(true);
            ++counts.updated;
        }
    }
}

// One call: the function merges the rows with one statement per kind of
// change, so that the table is held for a moment, not row by row.
Store::ImportCounts Store::ImportPostgresql(const std::vector<RosterEntry>& rows) {
    // Every text escaped as the store keeps it, so that the JSON is UTF-8 and
    // the function keeps what it is given.
    nlohmann::json given = nlohmann::json::array();
    for (const RosterEntry& row : rows) {
        given.push_back({{"device", recordjson::Escaped(row.deviceNumber)},
                         {"officer", recordjson::Escaped(row.officerNumber)},
                         {"source", recordjson::Escaped(row.source)},
                         {"line", row.line},
                         {"extra", ExtraText(row.extra)}});
    }
    const std::string text = given.dump();
    std::string answer;
    StoreTransaction transaction(*m_session, false);
    try {
        *m_session << "SELECT velmora_import(:rows)", soci::use(text), soci::into(answer);
    } catch (const soci::postgresql_soci_error& error) {
        if (error.sqlstate() == kClashState) throw std::invalid_argument(ServerMessage(error));
        throw;
    }
    transaction.Commit();
    ImportCounts counts;
    std::istringstream(answer) >> counts.added >> counts.updated >> counts.kept;
    return counts;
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

void Store::HoldClaims() {
    if (IsSqlite()) {
        m_holderLock = std::make_unique<HolderLock>(m_location.Target(), m_holder);
        return;
    }
    // After a reconnect the server may not yet have ended the old session,
    // which still holds the number: the station then holds a new one rather
    // than wait, and its earlier claims count as live until the old session ends.
    for (;;) {
        const auto holder = static_cast<long long>(m_holder);
        int taken = 0;
        *m_session << "SELECT CAST(pg_try_advisory_lock(:holder) AS INTEGER)", soci::use(holder),
            soci::into(taken);
        if (taken) return;
        m_holder = ClaimIds::NewHolder();
    }
}

// A holder that is no number is no live station's.
bool Store::HolderAlive(const std::string& holder) {
    if (holder.empty() || holder.find_first_not_of("0123456789") != std::string::npos || holder.size() > 19)
        return false;
    return HolderLock::Alive(m_location.Target(), std::stoull(holder));
}

std::optional<RosterEntry> Store::ClaimNext(const Claimant& claimant) {
    const std::string at = UtcStamp::Now();
    const std::string token = ClaimIds::NewToken();
    const std::string holder = std::to_string(m_holder);
    std::string device;
    soci::indicator claimed = soci::i_null;
    StoreTransaction transaction(*m_session, IsSqlite());
    if (IsSqlite()) {
        *m_session << std::string(kClaimSet) +
                          "WHERE device_number = (SELECT device_number FROM roster_rows WHERE state = 'free' "
                          "ORDER BY position LIMIT 1) RETURNING device_number",
            soci::use(claimant.unit), soci::use(at), soci::use(claimant.station),
            soci::use(claimant.operatorName), soci::use(token), soci::use(holder),
            soci::into(device, claimed);
    } else {
        *m_session << "SELECT velmora_claim_next(:unit, :at, :station, :operator, :token, :holder)",
            soci::use(claimant.unit), soci::use(at), soci::use(claimant.station),
            soci::use(claimant.operatorName), soci::use(token), soci::use(holder),
            soci::into(device, claimed);
    }
    if (!m_session->got_data() || claimed != soci::i_ok) return std::nullopt;
    auto row = FindDevice(device);
    transaction.Commit();
    return row;
}

std::optional<RosterEntry> Store::Claim(const std::string& deviceNumber, const std::string& officerNumber,
                                        const Claimant& claimant) {
    const std::string at = UtcStamp::Now();
    const std::string token = ClaimIds::NewToken();
    const std::string holder = std::to_string(m_holder);
    std::string device;
    soci::indicator claimed = soci::i_null;
    StoreTransaction transaction(*m_session, IsSqlite());
    if (IsSqlite()) {
        *m_session << std::string(kClaimSet) +
                          "WHERE state = 'free' AND device_number = :device AND officer_number = :officer "
                          "RETURNING device_number",
            soci::use(claimant.unit), soci::use(at), soci::use(claimant.station),
            soci::use(claimant.operatorName), soci::use(token), soci::use(holder), soci::use(deviceNumber),
            soci::use(officerNumber), soci::into(device, claimed);
    } else {
        *m_session
            << "SELECT velmora_claim(:device, :officer, :unit, :at, :station, :operator, :token, :holder)",
            soci::use(deviceNumber), soci::use(officerNumber), soci::use(claimant.unit), soci::use(at),
            soci::use(claimant.station), soci::use(claimant.operatorName), soci::use(token),
            soci::use(holder), soci::into(device, claimed);
    }
    if (!m_session->got_data() || claimed != soci::i_ok) return std::nullopt;
    auto row = FindDevice(device);
    transaction.Commit();
    return row;
}

void Store::CheckClaim(const std::string& deviceNumber, const std::string& claimToken) {
    std::string token;
    soci::indicator claimed = soci::i_null;
    *m_session << "SELECT claim_token FROM roster_rows WHERE device_number = :device",
        soci::use(deviceNumber), soci::into(token, claimed);
    if (!m_session->got_data() || claimed != soci::i_ok || token != claimToken) throw ClaimLost();
}

// Only the claim's own station, or any once it has gone, frees it.
void Store::RefuseLiveClaim(const std::string& deviceNumber) {
    const auto row = FindDevice(deviceNumber);
    if (!row || row->state != RowState::Claimed || row->holder == std::to_string(m_holder)) return;
    if (HolderAlive(row->holder)) throw std::runtime_error("the claim is live");
}

// The mark does not wait for the disk: the claim, flushed before the numbers
// were written, already keeps the row the unit's after a power loss, and the
// record's commit, flushed, makes the mark durable with it.
void Store::MarkStored(const RosterEntry& claimed) {
    const std::string at = UtcStamp::Now();
    const UnflushedCommits unflushed(*m_session, IsSqlite());
    StoreTransaction transaction(*m_session, IsSqlite());
    if (IsSqlite()) {
        CheckClaim(claimed.deviceNumber, claimed.claimToken);
        *m_session << "UPDATE roster_rows SET state = 'stored', changed_at = :at "
                      "WHERE device_number = :device AND state = 'claimed'",
            soci::use(at), soci::use(claimed.deviceNumber);
    } else {
        *m_session << "SET LOCAL synchronous_commit = off";
        ClaimGuarded([&] {
            *m_session << "SELECT velmora_mark_stored(:device, :token, :at)", soci::use(claimed.deviceNumber),
                soci::use(claimed.claimToken), soci::use(at);
        });
    }
    transaction.Commit();
}

void Store::InsertRecord(const nlohmann::json& record, const std::string& claimToken, const char* rowEnd) {
    const std::string time = Text(record, "time");
    const std::string device = Text(record, "device_number_after", "device_number");
    const std::string officer = Text(record, "officer_number_after", "officer_number");
    const std::string outcome = Text(record, "verdict");
    const std::string station = Text(record, "station", "host");
    const std::string operatorName = Text(record, "operator", "user");
    const std::string rosterDevice = RosterDevice(record);
    const std::string text = recordjson::Dump(record);
    const std::string end = rowEnd ? rowEnd : "";
    const std::string at = UtcStamp::Now();
    soci::indicator hasRow = rosterDevice.empty() ? soci::i_null : soci::i_ok;
    soci::indicator hasClaim = claimToken.empty() ? soci::i_null : soci::i_ok;
    soci::indicator hasEnd = rowEnd && !rosterDevice.empty() ? soci::i_ok : soci::i_null;
    if (IsSqlite()) {
        *m_session
            << "INSERT INTO records (time, device, officer, outcome, station, operator, roster_device, "
               "record, claim_token, row_end) VALUES (:time, :device, :officer, :outcome, :station, "
               ":operator, :row, :record, :claim, :row_end)",
            soci::use(time), soci::use(device), soci::use(officer), soci::use(outcome), soci::use(station),
            soci::use(operatorName), soci::use(rosterDevice, hasRow), soci::use(text),
            soci::use(claimToken, hasClaim), soci::use(end, hasEnd);
        return;
    }
    ClaimGuarded([&] {
        *m_session
            << "SELECT velmora_add_record(:time, :device, :officer, :outcome, :station, :operator, :row, "
               ":record, :claim, :row_end, :at)",
            soci::use(time), soci::use(device), soci::use(officer), soci::use(outcome), soci::use(station),
            soci::use(operatorName), soci::use(rosterDevice, hasRow), soci::use(text),
            soci::use(claimToken, hasClaim), soci::use(end, hasEnd), soci::use(at);
    });
}

void Store::AddRecord(const nlohmann::json& record, RowEnd end, const std::string& claimToken) {
    const std::string rosterDevice = RosterDevice(record);
    const char* rowEnd = RowEndName(end);
    StoreTransaction transaction(*m_session, IsSqlite());
    const bool endsRow = rowEnd && !rosterDevice.empty();
    if (IsSqlite() && endsRow) {
        CheckClaim(rosterDevice, claimToken);
        if (end == RowEnd::Release) RefuseLiveClaim(rosterDevice);
    }
    InsertRecord(record, claimToken, rowEnd);
    if (IsSqlite() && endsRow) {
        if (end == RowEnd::Release) {
            *m_session << kFreeRow, soci::use(rosterDevice);
        } else {
            const std::string at = UtcStamp::Now();
            const std::string state = rowEnd;
            *m_session
                << "UPDATE roster_rows SET state = :state, changed_at = :at WHERE device_number = :device",
                soci::use(state), soci::use(at), soci::use(rosterDevice);
        }
    }
    transaction.Commit();
}

Store::Release Store::ReleaseClaim(const RosterEntry& claimed, const nlohmann::json& record) {
    StoreTransaction transaction(*m_session, IsSqlite());
    if (!IsSqlite()) {
        const std::string time = Text(record, "time");
        const std::string station = Text(record, "station", "host");
        const std::string operatorName = Text(record, "operator", "user");
        const std::string text = record.dump();
        try {
            *m_session
                << "SELECT velmora_release(:device, :token, :time, :officer, :station, :operator, :record)",
                soci::use(claimed.deviceNumber), soci::use(claimed.claimToken), soci::use(time),
                soci::use(claimed.officerNumber), soci::use(station), soci::use(operatorName),
                soci::use(text);
        } catch (const soci::postgresql_soci_error& error) {
            if (error.sqlstate() == kChangedState) return Release::Changed;
            if (error.sqlstate() == kLiveState) return Release::Live;
            throw;
        }
        transaction.Commit();
        return Release::Released;
    }
    const auto row = FindDevice(claimed.deviceNumber);
    if (!row || row->state != RowState::Claimed || row->claimToken != claimed.claimToken)
        return Release::Changed;
    if (HolderAlive(row->holder)) return Release::Live;
    InsertRecord(record, claimed.claimToken, RowEndName(RowEnd::Release));
    *m_session << kFreeRow, soci::use(claimed.deviceNumber);
    transaction.Commit();
    return Release::Released;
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
