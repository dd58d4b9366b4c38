/*
 * Keeps the SQL that creates a store and upgrades it, as ordered lists of statements for each
 * store kind and version, and the grants that give a station's role its rights. Steps hands out
 * one list, whose statements must run in the order written: later ones use tables, columns and
 * functions that earlier ones make, and version 2 alters what version 1 made. Version 1 makes the
 * roster rows and the records, which triggers keep from being changed or deleted. Version 2 adds
 * claim tokens and holders and puts the rules of a row's life into the database itself, as SQLite
 * triggers or as a PostgreSQL guard trigger plus functions a station calls instead of writing the
 * tables.
 */
#include "store/StoreSchema.h"

namespace {

// What a station's role may call, by signature.
#define VELMORA_STATION_FUNCTIONS                                                                            \
    "velmora_claim_next(TEXT, TEXT, TEXT, TEXT, TEXT, TEXT),"                                                \
    " velmora_claim(TEXT, TEXT, TEXT, TEXT, TEXT, TEXT, TEXT, TEXT), velmora_mark_stored(TEXT, TEXT, TEXT)," \
    " velmora_add_record(TEXT, TEXT, TEXT, TEXT, TEXT, TEXT, TEXT, TEXT, TEXT, TEXT, TEXT),"                 \
    " velmora_release(TEXT, TEXT, TEXT, TEXT, TEXT, TEXT, TEXT), velmora_import(TEXT)"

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

// PostgreSQL's version 1 has SQLite's columns, with BIGINT positions and lines and a BIGSERIAL id.
// One plpgsql function refuses every update, delete or truncate of records; truncate needs its own
// statement-level trigger because row triggers never fire for it. Version 2 reuses
// records_refuse_change to refuse truncating roster_rows, so it relies on this list having run.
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

// Version 2: the store itself keeps one officer's numbers on one recorder.
// A claim carries a token that its later marks and its record name, and the
// holder whose life keeps it live; a taken row keeps its numbers, goes free
// only with a record that frees its claim, and is marked only by that claim.
// Every claim taken in a store of version 1 gets a token and no holder: it
// counts as the claim of a station that is gone.
#define VELMORA_CLAIM_COLUMNS_FREE(row)                                                     \
    row ".unit IS NULL AND " row ".changed_at IS NULL AND " row ".station IS NULL AND " row \
        ".operator IS NULL AND " row ".claim_token IS NULL AND " row ".holder IS NULL"

// SQLite's version 2 runs in this order: the new columns; a token of 32 hexadecimal characters (16
// random bytes) for each row already taken, before the unique index on claim_token, in which free
// rows may all be NULL; then the triggers. The states trigger lets through four kinds of update
// and aborts any other. A claim needs a token of at least 32 characters that no record names yet,
// so a token that once freed a row is never taken again. Marking compares with IS, so a claim
// upgraded from version 1, whose holder is NULL, can still be marked. Freeing a claimed row needs
// its record, with row_end 'free', inserted first.
constexpr std::string_view kSqliteVersion2[] = {
    "ALTER TABLE roster_rows ADD COLUMN claim_token TEXT",
    "ALTER TABLE roster_rows ADD COLUMN holder TEXT",
    "ALTER TABLE records ADD COLUMN claim_token TEXT",
    "ALTER TABLE records ADD COLUMN row_end TEXT",
    "UPDATE roster_rows SET claim_token = lower(hex(randomblob(16))) WHERE state <> 'free'",
    "CREATE UNIQUE INDEX roster_rows_by_claim ON roster_rows (claim_token)",
    "CREATE INDEX roster_rows_by_position ON roster_rows (position)",
    "CREATE INDEX records_by_claim ON records (claim_token)",
    "CREATE TRIGGER roster_rows_new BEFORE INSERT ON roster_rows"
    " WHEN NEW.state IS NOT 'free' OR NOT (" VELMORA_CLAIM_COLUMNS_FREE("NEW") ")"
    " BEGIN SELECT RAISE(ABORT, 'a new roster row is free'); END",
    "CREATE TRIGGER roster_rows_taken_kept BEFORE DELETE ON roster_rows WHEN OLD.state <> 'free'"
    " BEGIN SELECT RAISE(ABORT, 'a taken roster row is never deleted'); END",
    "CREATE TRIGGER roster_rows_taken_numbers BEFORE UPDATE ON roster_rows"
    " WHEN OLD.state <> 'free' AND (NEW.device_number IS NOT OLD.device_number"
    " OR NEW.officer_number IS NOT OLD.officer_number OR NEW.position IS NOT OLD.position"
    " OR NEW.source IS NOT OLD.source OR NEW.line IS NOT OLD.line OR NEW.extra IS NOT OLD.extra)"
    " BEGIN SELECT RAISE(ABORT, 'a taken roster row keeps its numbers'); END",
    "CREATE TRIGGER roster_rows_states BEFORE UPDATE ON roster_rows WHEN NOT ("
    // A free row merged anew.
    " (OLD.state = 'free' AND NEW.state = 'free' AND " VELMORA_CLAIM_COLUMNS_FREE("NEW") ")"
    // A claim: the whole claim, with a token never used before.
    " OR (OLD.state = 'free' AND NEW.state = 'claimed' AND NEW.unit IS NOT NULL"
    "  AND NEW.changed_at IS NOT NULL AND NEW.station IS NOT NULL AND NEW.operator IS NOT NULL"
    "  AND length(NEW.claim_token) >= 32 AND NEW.holder IS NOT NULL"
    "  AND NOT EXISTS (SELECT 1 FROM records WHERE claim_token = NEW.claim_token))"
    // The same claim, marked: the numbers reached the recorder, or read back.
    " OR (OLD.state <> 'free' AND NEW.state IN ('stored', 'verified')"
    "  AND NEW.claim_token IS OLD.claim_token AND NEW.holder IS OLD.holder AND NEW.unit IS OLD.unit"
    "  AND NEW.station IS OLD.station AND NEW.operator IS OLD.operator)"
    // A claim whose numbers never reached a recorder, freed by a record naming it.
    " OR (OLD.state = 'claimed' AND NEW.state = 'free' AND " VELMORA_CLAIM_COLUMNS_FREE("NEW")
    "  AND EXISTS (SELECT 1 FROM records WHERE claim_token = OLD.claim_token AND row_end = 'free')))"
    " BEGIN SELECT RAISE(ABORT, 'a roster row goes from free to claimed to stored or verified,"
    " and back to free only with a record that frees its claim'); END",
};

// PostgreSQL's version 2 adds both columns to a table in one statement; md5 gives each taken row a
// 32-character token, which meets the guard's length rule, and roster_rows_claim_whole then ties a
// NULL token to the free state and no other. The guard repeats SQLite's rules, with IS DISTINCT
// FROM for comparisons that hold for NULL. velmora_holder_alive takes a holder of 1 to 19 digits
// and looks in pg_locks for a granted advisory lock on it as a bigint key, split into its high and
// low 32 bits: "4294967297" is classid 1, objid 1. A pid limits the search to that connection;
// NULL means any.
constexpr std::string_view kPostgresqlVersion2[] = {
    "ALTER TABLE roster_rows ADD COLUMN claim_token TEXT, ADD COLUMN holder TEXT",
    "ALTER TABLE records ADD COLUMN claim_token TEXT, ADD COLUMN row_end TEXT",
    "UPDATE roster_rows SET claim_token = md5(random()::text || clock_timestamp()::text || device_number)"
    " WHERE state <> 'free'",
    "CREATE UNIQUE INDEX roster_rows_by_claim ON roster_rows (claim_token)",
    "CREATE INDEX roster_rows_by_position ON roster_rows (position)",
    "CREATE INDEX records_by_claim ON records (claim_token)",
    "ALTER TABLE roster_rows ADD CONSTRAINT roster_rows_claim_whole"
    " CHECK ((state = 'free') = (claim_token IS NULL))",
    // The same rules as SQLite's triggers, for every role, the owner's too.
    "CREATE FUNCTION velmora_roster_rows_guard() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
    " IF TG_OP = 'INSERT' THEN"
    "  IF NEW.state <> 'free' OR NOT (" VELMORA_CLAIM_COLUMNS_FREE("NEW") ") THEN"
    "   RAISE EXCEPTION 'a new roster row is free'; END IF;"
    "  RETURN NEW; END IF;"
    " IF TG_OP = 'DELETE' THEN"
    "  IF OLD.state <> 'free' THEN RAISE EXCEPTION 'a taken roster row is never deleted'; END IF;"
    "  RETURN OLD; END IF;"
    " IF OLD.state <> 'free' AND (NEW.device_number, NEW.officer_number, NEW.position, NEW.source,"
    "  NEW.line, NEW.extra) IS DISTINCT FROM"
    "  (OLD.device_number, OLD.officer_number, OLD.position, OLD.source, OLD.line, OLD.extra) THEN"
    "  RAISE EXCEPTION 'a taken roster row keeps its numbers'; END IF;"
    " IF (OLD.state = 'free' AND NEW.state = 'free' AND " VELMORA_CLAIM_COLUMNS_FREE("NEW") ")"
    "  OR (OLD.state = 'free' AND NEW.state = 'claimed' AND NEW.unit IS NOT NULL"
    "   AND NEW.changed_at IS NOT NULL AND NEW.station IS NOT NULL AND NEW.operator IS NOT NULL"
    "   AND length(NEW.claim_token) >= 32 AND NEW.holder IS NOT NULL"
    "   AND NOT EXISTS (SELECT 1 FROM records WHERE claim_token = NEW.claim_token))"
    "  OR (OLD.state <> 'free' AND NEW.state IN ('stored', 'verified')"
    "   AND (NEW.claim_token, NEW.holder, NEW.unit, NEW.station, NEW.operator)"
    "    IS NOT DISTINCT FROM (OLD.claim_token, OLD.holder, OLD.unit, OLD.station, OLD.operator))"
    "  OR (OLD.state = 'claimed' AND NEW.state = 'free' AND " VELMORA_CLAIM_COLUMNS_FREE("NEW")
    "   AND EXISTS (SELECT 1 FROM records WHERE claim_token = OLD.claim_token AND row_end = 'free')) THEN"
    "  RETURN NEW; END IF;"
    " RAISE EXCEPTION 'a roster row goes from free to claimed to stored or verified,"
    " and back to free only with a record that frees its claim';"
    " END $$",
    "CREATE TRIGGER roster_rows_guard BEFORE INSERT OR UPDATE OR DELETE ON roster_rows"
    " FOR EACH ROW EXECUTE FUNCTION velmora_roster_rows_guard()",
    "CREATE TRIGGER roster_rows_never_truncated BEFORE TRUNCATE ON roster_rows"
    " FOR EACH STATEMENT EXECUTE FUNCTION records_refuse_change()",
    // Whether the holder's connection lives: it holds the advisory lock of
    // its number for as long as it is connected.
    "CREATE FUNCTION velmora_holder_alive(p_holder TEXT, p_pid INTEGER) RETURNS BOOLEAN"
    " LANGUAGE sql STABLE AS $$"
    " SELECT COALESCE(p_holder ~ '^[0-9]{1,19}$', false) AND EXISTS (SELECT 1 FROM pg_locks l"
    "  WHERE l.locktype = 'advisory' AND l.objsubid = 1 AND l.granted"
    "  AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())"
    "  AND l.classid = ((p_holder::bigint >> 32) & 4294967295)::oid"
    "  AND l.objid = (p_holder::bigint & 4294967295)::oid"
    "  AND (p_pid IS NULL OR l.pid = p_pid)) $$",
    // What a station does, each in one transaction with the rules above. The
    // station's role has no other way to change a row or add a record.
    "CREATE FUNCTION velmora_claim_next(p_unit TEXT, p_at TEXT, p_station TEXT, p_operator TEXT,"
    " p_token TEXT, p_holder TEXT) RETURNS TEXT LANGUAGE plpgsql SECURITY DEFINER AS $$"
    " DECLARE d TEXT; BEGIN"
    " IF NOT velmora_holder_alive(p_holder, pg_backend_pid()) THEN"
    "  RAISE EXCEPTION 'a claim is taken only by the connection that holds its holder''s lock'; END IF;"
    // A row another station is taking is skipped, not waited for.
    " SELECT device_number INTO d FROM roster_rows WHERE state = 'free' ORDER BY position LIMIT 1"
    "  FOR UPDATE SKIP LOCKED;"
    " IF d IS NULL THEN RETURN NULL; END IF;"
    " UPDATE roster_rows SET state = 'claimed', unit = p_unit, changed_at = p_at, station = p_station,"
    "  operator = p_operator, claim_token = p_token, holder = p_holder WHERE device_number = d;"
    " RETURN d; END $$",
    "CREATE FUNCTION velmora_claim(p_device TEXT, p_officer TEXT, p_unit TEXT, p_at TEXT, p_station TEXT,"
    " p_operator TEXT, p_token TEXT, p_holder TEXT) RETURNS TEXT LANGUAGE plpgsql SECURITY DEFINER AS $$"
    " BEGIN"
    " IF NOT velmora_holder_alive(p_holder, pg_backend_pid()) THEN"
    "  RAISE EXCEPTION 'a claim is taken only by the connection that holds its holder''s lock'; END IF;"
    " UPDATE roster_rows SET state = 'claimed', unit = p_unit, changed_at = p_at, station = p_station,"
    "  operator = p_operator, claim_token = p_token, holder = p_holder"
    "  WHERE device_number = p_device AND officer_number = p_officer AND state = 'free';"
    " IF FOUND THEN RETURN p_device; END IF; RETURN NULL; END $$",
    "CREATE FUNCTION velmora_mark_stored(p_device TEXT, p_token TEXT, p_at TEXT) RETURNS VOID"
    " LANGUAGE plpgsql SECURITY DEFINER AS $$ BEGIN"
    " UPDATE roster_rows SET state = 'stored', changed_at = p_at"
    "  WHERE device_number = p_device AND claim_token = p_token AND state = 'claimed';"
    " IF NOT FOUND AND NOT EXISTS (SELECT 1 FROM roster_rows"
    "  WHERE device_number = p_device AND claim_token = p_token) THEN"
    "  RAISE EXCEPTION USING ERRCODE = 'VM001', MESSAGE = 'the row was released meanwhile'; END IF;"
    " END $$",
    "CREATE FUNCTION velmora_add_record(p_time TEXT, p_device TEXT, p_officer TEXT, p_outcome TEXT,"
    " p_station TEXT, p_operator TEXT, p_roster_device TEXT, p_record TEXT, p_token TEXT, p_row_end TEXT,"
    " p_at TEXT) RETURNS VOID LANGUAGE plpgsql SECURITY DEFINER AS $$"
    " DECLARE r roster_rows%ROWTYPE; BEGIN"
    " IF p_row_end IS NOT NULL AND p_roster_device IS NOT NULL THEN"
    "  SELECT * INTO r FROM roster_rows WHERE device_number = p_roster_device FOR UPDATE;"
    "  IF NOT FOUND OR r.claim_token IS NULL OR r.claim_token IS DISTINCT FROM p_token THEN"
    "   RAISE EXCEPTION USING ERRCODE = 'VM001', MESSAGE = 'the row was released meanwhile'; END IF;"
    // Only the claim's own station, or any once it has gone, frees it.
    "  IF p_row_end = 'free' AND r.state = 'claimed' AND velmora_holder_alive(r.holder, NULL)"
    "   AND NOT velmora_holder_alive(r.holder, pg_backend_pid()) THEN"
    "   RAISE EXCEPTION USING ERRCODE = 'VM003', MESSAGE = 'the claim is live'; END IF;"
    " END IF;"
    " INSERT INTO records (time, device, officer, outcome, station, operator, roster_device, record,"
    "  claim_token, row_end) VALUES (p_time, p_device, p_officer, p_outcome, p_station, p_operator,"
    "  p_roster_device, p_record, p_token, p_row_end);"
    " IF p_row_end = 'free' THEN"
    "  UPDATE roster_rows SET state = 'free', unit = NULL, changed_at = NULL, station = NULL,"
    "   operator = NULL, claim_token = NULL, holder = NULL"
    "   WHERE device_number = p_roster_device AND state = 'claimed';"
    " ELSIF p_row_end IN ('stored', 'verified') THEN"
    "  UPDATE roster_rows SET state = p_row_end, changed_at = p_at WHERE device_number = p_roster_device;"
    " END IF; END $$",
    // Frees a claim whose station is gone, with the record that says so.
    "CREATE FUNCTION velmora_release(p_device TEXT, p_token TEXT, p_time TEXT, p_officer TEXT,"
    " p_station TEXT, p_operator TEXT, p_record TEXT) RETURNS VOID"
    " LANGUAGE plpgsql SECURITY DEFINER AS $$"
    " DECLARE r roster_rows%ROWTYPE; BEGIN"
    " SELECT * INTO r FROM roster_rows WHERE device_number = p_device FOR UPDATE;"
    " IF NOT FOUND OR r.state <> 'claimed' OR r.claim_token IS DISTINCT FROM p_token THEN"
    "  RAISE EXCEPTION USING ERRCODE = 'VM002', MESSAGE = 'the row changed meanwhile'; END IF;"
    " IF velmora_holder_alive(r.holder, NULL) THEN"
    "  RAISE EXCEPTION USING ERRCODE = 'VM003', MESSAGE = 'the claim is live'; END IF;"
    " INSERT INTO records (time, device, officer, outcome, station, operator, roster_device, record,"
    "  claim_token, row_end) VALUES (p_time, p_device, p_officer, 'RELEASED', p_station, p_operator,"
    "  p_device, p_record, p_token, 'free');"
    " UPDATE roster_rows SET state = 'free', unit = NULL, changed_at = NULL, station = NULL,"
    "  operator = NULL, claim_token = NULL, holder = NULL WHERE device_number = p_device;"
    " END $$",
    // Merges a roster with one statement per kind of change: p_rows is a JSON
    // array of {device, officer, source, line, extra}. Answers the rows added,
    // updated and kept, "3 1 0". Merges wait for each other, never for a claim.
    "CREATE FUNCTION velmora_import(p_rows TEXT) RETURNS TEXT LANGUAGE plpgsql SECURITY DEFINER AS $$"
    " DECLARE clash RECORD; added BIGINT; updated BIGINT; kept BIGINT; base BIGINT; BEGIN"
    " PERFORM pg_advisory_xact_lock(1986358636, 0);"
    " CREATE TEMP TABLE velmora_import_rows ON COMMIT DROP AS"
    "  SELECT i.n, i.device, i.officer, i.source, i.line, i.extra"
    "  FROM ROWS FROM (jsonb_to_recordset(p_rows::jsonb)"
    "   AS (device TEXT, officer TEXT, source TEXT, line BIGINT, extra TEXT)) WITH ORDINALITY"
    "   AS i(device, officer, source, line, extra, n);"
    " SELECT i.source, i.line, i.officer, r.device_number AS taken_by INTO clash"
    "  FROM velmora_import_rows i JOIN roster_rows r ON r.officer_number = i.officer"
    "  AND r.device_number <> i.device ORDER BY i.n LIMIT 1;"
    " IF FOUND THEN RAISE EXCEPTION USING ERRCODE = 'VM004',"
    "  MESSAGE = clash.source || ':' || clash.line || ': officer number ' || clash.officer"
    "  || ' is already device number ' || clash.taken_by || '''s in the store'; END IF;"
    " SELECT count(*) INTO kept FROM velmora_import_rows i JOIN roster_rows r"
    "  ON r.device_number = i.device AND r.state <> 'free';"
    " UPDATE roster_rows r SET officer_number = i.officer, source = i.source, line = i.line,"
    "  extra = i.extra FROM velmora_import_rows i WHERE r.device_number = i.device AND r.state = 'free'"
    "  AND (r.officer_number, r.source, r.line, r.extra) IS DISTINCT FROM (i.officer, i.source, i.line, i.extra);"
    " GET DIAGNOSTICS updated = ROW_COUNT;"
    " SELECT COALESCE(MAX(position), 0) INTO base FROM roster_rows;"
    " INSERT INTO roster_rows (device_number, officer_number, position, source, line, extra)"
    "  SELECT i.device, i.officer, base + i.n, i.source, i.line, i.extra FROM velmora_import_rows i"
    "  WHERE NOT EXISTS (SELECT 1 FROM roster_rows r WHERE r.device_number = i.device) ORDER BY i.n;"
    " GET DIAGNOSTICS added = ROW_COUNT;"
    " RETURN added || ' ' || updated || ' ' || kept; END $$",
    // Each function runs with the owner's rights on the owner's tables only,
    // and only roles it is granted to may call it.
    "DO $$ DECLARE f REGPROCEDURE; BEGIN"
    " FOR f IN SELECT p.oid::regprocedure FROM pg_proc p"
    "  WHERE p.proname LIKE 'velmora\\_%' AND p.pronamespace ="
    "   (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) LOOP"
    "  EXECUTE format('ALTER FUNCTION %s SET search_path = %I, pg_temp', f, current_schema());"
    "  EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', f);"
    " END LOOP; END $$",
    // A station of version 1 changed rows and added records itself: it keeps
    // reading, and calls the functions instead.
    "DO $$ DECLARE g RECORD; BEGIN"
    " FOR g IN SELECT DISTINCT grantee FROM information_schema.role_table_grants"
    "  WHERE table_name = 'roster_rows' AND table_schema = current_schema()"
    "  AND privilege_type = 'UPDATE' AND grantee <> current_user LOOP"
    "  EXECUTE format('REVOKE INSERT, UPDATE, DELETE ON roster_rows FROM %I', g.grantee);"
    "  EXECUTE format('REVOKE INSERT ON records FROM %I', g.grantee);"
    "  EXECUTE format('GRANT SELECT ON records TO %I', g.grantee);"
    "  EXECUTE format('GRANT EXECUTE ON FUNCTION " VELMORA_STATION_FUNCTIONS " TO %I', g.grantee);"
    " END LOOP; END $$",
};

#undef VELMORA_CLAIM_COLUMNS_FREE

// The grants a station's role needs: reading store_schema, the roster and the records, and calling
// the six functions that claim, mark, add a record, release and import. Each text ends in "TO "
// and is whole only with the role's name after it. None lets the role write a table: its changes
// go through the SECURITY DEFINER functions and the rules they keep. The functions named are made
// by version 2's PostgreSQL list, so these grants only succeed on a store upgraded that far.
constexpr std::string_view kStationGrants[] = {
    "GRANT SELECT ON store_schema TO ",
    "GRANT SELECT ON roster_rows TO ",
    "GRANT SELECT ON records TO ",
    "GRANT EXECUTE ON FUNCTION " VELMORA_STATION_FUNCTIONS " TO ",
};

#undef VELMORA_STATION_FUNCTIONS

}  // namespace

// The span views a static array, so it stays valid for the program's whole life and may be kept by
// the caller.
std::span<const std::string_view> StoreSchema::StationGrants() { return kStationGrants; }

// Answers the statements that bring a store of this kind from the version before to this one; the
// span views a static array and stays valid for the program's life.
std::span<const std::string_view> StoreSchema::Steps(StoreLocation::Kind kind, int version) {
    // Any kind other than Sqlite takes the PostgreSQL list; Kind has only these two.
    const bool sqlite = kind == StoreLocation::Kind::Sqlite;
    switch (version) {
    // Version 1 makes the tables from nothing; its CREATE TABLE and CREATE INDEX statements fail
    // on a store that already has them.
    case 1:
        // The SQLite array is made a span explicitly so that both branches of the conditional have
        // one type, to which the PostgreSQL array then converts.
        return sqlite ? std::span<const std::string_view>(kSqliteVersion1) : kPostgresqlVersion1;
    // On PostgreSQL this list also makes the station's functions. velmora_claim_next takes the
    // first free row by position, skipping rows another transaction has locked, so stations
    // claiming at once get different rows; velmora_claim takes a row only while it is free with
    // the officer number read. Both refuse a holder whose lock this connection does not hold.
    // velmora_mark_stored raises VM001 only when the row no longer carries the token, so marking a
    // stored row again does nothing; velmora_add_record raises VM001 for another token and VM003
    // when freeing a claim held live by another connection; velmora_release raises VM002 when the
    // row is no longer that claim and VM003 while its holder lives.
    case 2:
        // velmora_import merges under one advisory transaction lock, so imports wait for each
        // other, and raises VM004 for an officer number another device has before the roster
        // changes. New rows take the largest position plus their place in the array: with
        // positions up to 5 and three rows, the second already there and taken, the others get 6
        // and 8 and the answer is "2 0 1". The last two statements pin each velmora_ function's
        // search_path, revoke it from PUBLIC, and move roles that could update roster_rows onto
        // the functions.
        return sqlite ? std::span<const std::string_view>(kSqliteVersion2) : kPostgresqlVersion2;
    // A version with no list, 0 or anything above 2, gets an empty span, and running an empty list
    // changes nothing.
    default:
        return {};
    }
}
