#include <gtest/gtest.h>
#include <signal.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "store/Store.h"
#include "store/StoreSchema.h"
#include "tests/store/PostgresCluster.h"
#include "tests/store/StoreBackend.h"
#include "tests/support/ChildProcess.h"

// What the store refuses whoever asks: the rules that keep one officer's
// numbers on one recorder hold for a plain SQL statement as for a station.
namespace {

const Store::Claimant kStation{"station1", "officer.a", "VR001-000001"};

RosterEntry Row(const std::string& device, const std::string& officer, long long line) {
    RosterEntry row;
    row.deviceNumber = device;
    row.officerNumber = officer;
    row.source = "roster.csv";
    row.line = line;
    return row;
}

const std::vector<RosterEntry> kRoster = {Row("VR101", "000101", 2), Row("VR102", "000102", 3),
                                          Row("VR103", "000103", 4)};

nlohmann::json ReleaseRecord(const std::string& device) {
    return {{"time", "2026-12-13T09:00:00.000Z"},
            {"event", "release"},
            {"station", "desk-2"},
            {"operator", "Sgt. Dana"},
            {"device_number", device},
            {"roster", {{"device_number", device}}}};
}

nlohmann::json RecordOf(const RosterEntry& row, const std::string& verdict) {
    return {{"time", "2026-12-13T08:00:00.000Z"},
            {"device_number", "VR001"},
            {"officer_number", "000001"},
            {"verdict", verdict},
            {"station", "station1"},
            {"operator", "officer.a"},
            {"roster", {{"device_number", row.deviceNumber}}}};
}

std::string Described(const std::vector<RosterEntry>& rows) {
    std::string text;
    for (const RosterEntry& row : rows) {
        text += row.deviceNumber + " " + row.officerNumber + " " + std::string(RowStates::Name(row.state)) +
                " " + row.claimToken + " " + row.holder + "\n";
    }
    return text;
}

using StoreInvariantTest = StoreBackendTest;

struct PlainStatement {
    const char* name;
    const char* sql;
};

const PlainStatement kForbidden[] = {
    {"FreesAClaimedRow",
     "UPDATE roster_rows SET state = 'free', unit = NULL, changed_at = NULL, station = NULL, operator = NULL, "
     "claim_token = NULL, holder = NULL WHERE device_number = 'VR101'"},
    {"FreesAStoredRow",
     "UPDATE roster_rows SET state = 'free', unit = NULL, changed_at = NULL, station = NULL, operator = NULL, "
     "claim_token = NULL, holder = NULL WHERE device_number = 'VR102'"},
    {"RenumbersAClaimedRow",
     "UPDATE roster_rows SET officer_number = '000999' WHERE device_number = 'VR101'"},
    {"RenumbersAStoredRow", "UPDATE roster_rows SET officer_number = '000999' WHERE device_number = 'VR102'"},
    {"MovesAStoredRowToAnotherDevice",
     "UPDATE roster_rows SET device_number = 'VR999' WHERE device_number = 'VR102'"},
    {"DeletesATakenRow", "DELETE FROM roster_rows WHERE device_number = 'VR102'"},
    {"HandsAClaimToAnotherToken",
     "UPDATE roster_rows SET claim_token = 'ffffffffffffffffffffffffffffffff' WHERE device_number = 'VR101'"},
    {"HandsAStoredRowToAnotherStation",
     "UPDATE roster_rows SET station = 'desk-9' WHERE device_number = 'VR102'"},
    {"ClaimsAStoredRowAgain", "UPDATE roster_rows SET state = 'claimed' WHERE device_number = 'VR102'"},
    {"ClaimsAFreeRowWithoutAToken",
     "UPDATE roster_rows SET state = 'claimed', unit = 'u', changed_at = 't', station = 's', operator = 'o' "
     "WHERE device_number = 'VR103'"},
    {"MarksAFreeRowStored", "UPDATE roster_rows SET state = 'stored' WHERE device_number = 'VR103'"},
    {"AddsARowAlreadyClaimed",
     "INSERT INTO roster_rows (device_number, officer_number, position, source, line, state, unit, changed_at, "
     "station, operator, claim_token, holder) VALUES ('VR104', '000104', 9, 'x', 1, 'claimed', 'u', 't', 's', "
     "'o', 'eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee', '1')"},
};

// VR101 claimed by a live station, VR102 stored on a recorder, VR103 free:
// no statement of a station's role or of the owner frees, renumbers or hands
// over a taken row, and none takes a row around the rules.
TEST_P(StoreInvariantTest, PlainStatementsNeverHandATakenRowOnOrChangeItsNumbers) {
    auto store = OpenStore();
    store->ImportRoster(kRoster);
    ASSERT_TRUE(store->Claim("VR101", "000101", kStation));
    const auto stored = store->Claim("VR102", "000102", kStation);
    ASSERT_TRUE(stored);
    store->MarkStored(*stored);
    const std::string before = Described(store->Rows());
    for (const PlainStatement& statement : kForbidden) {
        SCOPED_TRACE(statement.name);
        EXPECT_NE(ExecuteAsStation(statement.sql), "") << "taken from a station";
        EXPECT_NE(ExecuteAsOwner(statement.sql), "") << "taken from the owner";
        EXPECT_EQ(Described(store->Rows()), before);
    }
}

TEST_P(StoreInvariantTest, TheOwnerMayStillChangeAndRemoveAFreeRow) {
    auto store = OpenStore();
    store->ImportRoster(kRoster);
    EXPECT_EQ(ExecuteAsOwner(
                  "UPDATE roster_rows SET officer_number = '000555' WHERE device_number = 'VR103'"),
              "");
    EXPECT_EQ(ExecuteAsOwner("DELETE FROM roster_rows WHERE device_number = 'VR103'"), "");
    EXPECT_EQ(store->Rows().size(), 2U);
}

// On PostgreSQL a station changes rows and adds records only through the
// store's functions, which keep the rules; a plain statement is refused.
TEST_P(StoreInvariantTest, AStationsRoleChangesNoRowAndAddsNoRecordItself) {
    if (GetParam().kind != StoreLocation::Kind::Postgresql) GTEST_SKIP() << "SQLite has no roles";
    auto store = OpenStore();
    store->ImportRoster(kRoster);
    for (const char* sql : {"UPDATE roster_rows SET officer_number = '000555' WHERE device_number = 'VR103'",
                            "DELETE FROM roster_rows WHERE device_number = 'VR103'",
                            "INSERT INTO records (time, device, officer, outcome, station, operator, record) "
                            "VALUES ('t', 'd', 'o', 'OK', 's', 'o', '{}')"}) {
        SCOPED_TRACE(sql);
        EXPECT_NE(ExecuteAsStation(sql).find("permission denied"), std::string::npos);
    }
}

// A claim names the numbers it read: a roster merged in between makes it fail.
TEST_P(StoreInvariantTest, AClaimOfNumbersChangedMeanwhileTakesNothing) {
    auto store = OpenStore();
    store->ImportRoster(kRoster);
    const RosterEntry read = *store->FindDevice("VR101");
    store->ImportRoster({Row("VR101", "000555", 2)});
    EXPECT_FALSE(store->Claim(read.deviceNumber, read.officerNumber, kStation));
    EXPECT_EQ(store->FindDevice("VR101")->state, RowState::Free);
    const auto claimed = store->Claim("VR101", "000555", kStation);
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->officerNumber, "000555");
    EXPECT_EQ(claimed->claimToken.size(), 32U);
}

// A claim stays live while the station holding it lives; once it has gone,
// however it ended, the claim is released as before.
TEST_P(StoreInvariantTest, OnlyTheClaimOfAStationThatHasGoneIsReleased) {
    auto desk = OpenStore();
    desk->ImportRoster(kRoster);
    auto station = OpenStore();
    const auto claimed = station->Claim("VR101", "000101", kStation);
    ASSERT_TRUE(claimed);
    EXPECT_EQ(desk->ReleaseClaim(*claimed, ReleaseRecord("VR101")), Store::Release::Live);
    EXPECT_EQ(desk->FindDevice("VR101")->state, RowState::Claimed);
    EXPECT_TRUE(desk->Records("", "9999").empty()) << "a refused release leaves no record";
    station.reset();
    EXPECT_EQ(desk->ReleaseClaim(*claimed, ReleaseRecord("VR101")), Store::Release::Released);
    EXPECT_EQ(desk->FindDevice("VR101")->state, RowState::Free);
}

// A record that frees a row is taken from the claim's own station, or from
// any once that station has gone: the token alone, which every station can
// read, frees no live claim.
TEST_P(StoreInvariantTest, NoRecordFreesTheLiveClaimOfAnotherStation) {
    auto desk = OpenStore();
    desk->ImportRoster(kRoster);
    auto station = OpenStore();
    const auto claimed = station->Claim("VR101", "000101", kStation);
    ASSERT_TRUE(claimed);
    EXPECT_ANY_THROW(
        desk->AddRecord(RecordOf(*claimed, "FAILED"), Store::RowEnd::Release, claimed->claimToken));
    EXPECT_EQ(desk->FindDevice("VR101")->state, RowState::Claimed);
    EXPECT_TRUE(desk->Records("", "9999").empty());
    station.reset();
    desk->AddRecord(RecordOf(*claimed, "FAILED"), Store::RowEnd::Release, claimed->claimToken);
    EXPECT_EQ(desk->FindDevice("VR101")->state, RowState::Free);
}

TEST_P(StoreInvariantTest, AClaimOfAKilledStationIsReleased) {
    auto desk = OpenStore();
    desk->ImportRoster(kRoster);
    const pid_t child = ChildProcess::Spawn([&] {
        Store station(Location());
        if (!station.Claim("VR102", "000102", kStation)) return false;
        raise(SIGKILL);
        return true;
    });
    EXPECT_FALSE(ChildProcess::Succeeded(child)) << "killed";
    const RosterEntry claimed = *desk->FindDevice("VR102");
    ASSERT_EQ(claimed.state, RowState::Claimed);
    // A server ends a lost connection's session a moment after it is lost.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    Store::Release release = Store::Release::Live;
    while (release == Store::Release::Live && std::chrono::steady_clock::now() < giveUp) {
        release = desk->ReleaseClaim(claimed, ReleaseRecord("VR102"));
        if (release == Store::Release::Live) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(release, Store::Release::Released);
}

// A station whose claim was released (it was thought gone) and given out
// again learns so when it marks the row or ends it, and changes nothing.
TEST_P(StoreInvariantTest, AStationThatLostItsClaimMarksAndEndsNothing) {
    auto store = OpenStore();
    store->ImportRoster(kRoster);
    RosterEntry lost;
    {
        Store gone(Location());
        lost = *gone.Claim("VR101", "000101", kStation);
    }
    ASSERT_EQ(store->ReleaseClaim(lost, ReleaseRecord("VR101")), Store::Release::Released);
    const auto again = store->ClaimNext(kStation);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->deviceNumber, "VR101");
    EXPECT_THROW(store->MarkStored(lost), Store::ClaimLost);
    for (const Store::RowEnd end : {Store::RowEnd::Stored, Store::RowEnd::Verified, Store::RowEnd::Release}) {
        EXPECT_THROW(store->AddRecord(RecordOf(lost, "OK"), end, lost.claimToken), Store::ClaimLost);
    }
    const auto row = store->FindDevice("VR101");
    EXPECT_EQ(row->state, RowState::Claimed);
    EXPECT_EQ(row->claimToken, again->claimToken);
    EXPECT_EQ(store->Records("", "9999").size(), 1U) << "only the release";
    store->MarkStored(*again);
    store->AddRecord(RecordOf(*again, "OK"), Store::RowEnd::Verified, again->claimToken);
    EXPECT_EQ(store->FindDevice("VR101")->state, RowState::Verified);
}

// A store of the version before: its claims get tokens and count as the
// claims of stations that are gone, and a station's role of that version
// keeps reading and calls the functions instead of changing rows itself.
TEST_P(StoreInvariantTest, AStoreOfTheVersionBeforeKeepsItsRowsUnderTheRules) {
    const bool sqlite = GetParam().kind == StoreLocation::Kind::Sqlite;
    std::string database;
    std::string ownerConnection = "db=" + Path("old.db");
    StoreLocation station = StoreLocation::Parse("sqlite:" + Path("old.db"));
    if (!sqlite) {
        database = PostgresCluster::Shared()->CreateDatabase();
        ASSERT_FALSE(database.empty());
        ownerConnection = PostgresCluster::Shared()->Uri(database, database);
        station = StoreLocation::Parse(PostgresCluster::Shared()->Uri(database, "station"));
    }
    {
        soci::session owner(sqlite ? *soci::factory_sqlite3() : *soci::factory_postgresql(), ownerConnection);
        owner << "CREATE TABLE store_schema (version INTEGER NOT NULL)";
        for (const std::string_view step : StoreSchema::Steps(GetParam().kind, 1)) owner << std::string(step);
        owner << "INSERT INTO store_schema (version) VALUES (1)";
        owner
            << "INSERT INTO roster_rows (device_number, officer_number, position, source, line, state, unit, "
               "changed_at, station, operator) VALUES ('VR101', '000101', 1, 'r.csv', 2, 'claimed', "
               "'VR001-000001', '2026-12-12T06:00:00.000Z', 'desk-1', 'Sgt. Old')";
        if (!sqlite) {
            owner << "GRANT SELECT ON store_schema TO station";
            owner << "GRANT SELECT, INSERT, UPDATE ON roster_rows TO station";
            owner << "GRANT SELECT, INSERT ON records TO station";
        }
    }
    if (!sqlite) Store(StoreLocation::Parse(ownerConnection)).Init();
    Store store(station);
    store.Check();
    const RosterEntry claimed = *store.FindDevice("VR101");
    EXPECT_EQ(claimed.claimToken.size(), 32U);
    EXPECT_EQ(claimed.holder, "");
    EXPECT_EQ(store.ReleaseClaim(claimed, ReleaseRecord("VR101")), Store::Release::Released);
    if (!sqlite) {
        soci::session as(*soci::factory_postgresql(), station.Target());
        EXPECT_ANY_THROW(as << "UPDATE roster_rows SET officer_number = '000555'");
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreInvariantTest, ::testing::ValuesIn(StoreBackends()),
                         ::testing::PrintToStringParamName());

}  // namespace
