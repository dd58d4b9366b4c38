#include "store/StoreSchema.h"

namespace {

// Version 1: the roster's rows with their claims, and the records, which no
// one changes or deletes once written.
constexpr std::string_view kSqliteVersion1[] = {
    "CREATE TABLE roster_rows ("
    " device_number TEXT PRIMARY KEY,"
    " officer_number TEXT NOT NULL UNIQUE,"
    " position INTEGER NOT NULL,"
    " source TEXT NOT NULL,"
    " line INTEGER NOT NULL,"
    " extra TEXT NOT NULL DEFAULT '{}',"
    " state TEXT NOT NULL DEFAULT 'free' CHECK (state IN ('free', 'claimed', 'stored', 'verified')),"
    " unit TEXT, changed_at TEXT, station TEXT, operator TEXT)",
    "CREATE INDEX roster_rows_by_state ON roster_rows (state, position)",
    "CREATE TABLE records ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " time TEXT NOT NULL, device TEXT NOT NULL, officer TEXT NOT NULL, outcome TEXT NOT NULL,"
    " station TEXT NOT NULL, operator TEXT NOT NULL, roster_device TEXT, record TEXT NOT NULL)",
    "CREATE INDEX records_by_time ON records (time)",
    "CREATE INDEX records_by_device ON records (device)",
    "CREATE INDEX records_by_officer ON records (officer)",
    "CREATE INDEX records_by_outcome ON records (outcome)",
    "CREATE INDEX records_by_station ON records (station)",
    "CREATE INDEX records_by_operator ON records (operator)",
    "CREATE TRIGGER records_never_changed BEFORE UPDATE ON records"
    " BEGIN SELECT RAISE(ABORT, 'records are never changed'); END",
    "CREATE TRIGGER records_never_deleted BEFORE DELETE ON records"
    " BEGIN SELECT RAISE(ABORT, 'records are never deleted'); END",
};

constexpr std::string_view kPostgresqlVersion1[] = {
    "CREATE TABLE roster_rows ("
    " device_number TEXT PRIMARY KEY,"
    " officer_number TEXT NOT NULL UNIQUE,"
    " position BIGINT NOT NULL,"
    " source TEXT NOT NULL,"
    " line BIGINT NOT NULL,"
    " extra TEXT NOT NULL DEFAULT '{}',"
    " state TEXT NOT NULL DEFAULT 'free' CHECK (state IN ('free', 'claimed', 'stored', 'verified')),"
    " unit TEXT, changed_at TEXT, station TEXT, operator TEXT)",
    "CREATE INDEX roster_rows_by_state ON roster_rows (state, position)",
    "CREATE TABLE records ("
    " id BIGSERIAL PRIMARY KEY,"
    " time TEXT NOT NULL, device TEXT NOT NULL, officer TEXT NOT NULL, outcome TEXT NOT NULL,"
    " station TEXT NOT NULL, operator TEXT NOT NULL, roster_device TEXT, record TEXT NOT NULL)",
    "CREATE INDEX records_by_time ON records (time)",
    "CREATE INDEX records_by_device ON records (device)",
    "CREATE INDEX records_by_officer ON records (officer)",
    "CREATE INDEX records_by_outcome ON records (outcome)",
    "CREATE INDEX records_by_station ON records (station)",
    "CREATE INDEX records_by_operator ON records (operator)",
    "CREATE FUNCTION records_refuse_change() RETURNS trigger LANGUAGE plpgsql AS"
    " $$ BEGIN RAISE EXCEPTION 'records are never changed or deleted'; END $$",
    "CREATE TRIGGER records_never_changed BEFORE UPDATE OR DELETE ON records"
    " FOR EACH ROW EXECUTE FUNCTION records_refuse_change()",
    "CREATE TRIGGER records_never_truncated BEFORE TRUNCATE ON records"
    " FOR EACH STATEMENT EXECUTE FUNCTION records_refuse_change()",
};

constexpr std::string_view kStationGrants[] = {
    "GRANT SELECT ON store_schema TO ",
    "GRANT SELECT, INSERT, UPDATE ON roster_rows TO ",
    "GRANT SELECT, INSERT ON records TO ",
    "GRANT USAGE ON SEQUENCE records_id_seq TO ",
};

}  // namespace

std::span<const std::string_view> StoreSchema::StationGrants() { return kStationGrants; }

std::span<const std::string_view> StoreSchema::Steps(StoreLocation::Kind kind, int version) {
    if (version != 1) return {};
    if (kind == StoreLocation::Kind::Sqlite) return kSqliteVersion1;
    return kPostgresqlVersion1;
}
