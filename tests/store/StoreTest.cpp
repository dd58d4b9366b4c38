/*
 * Tests Store on each backend that StoreBackends() lists, each test working on the store
 * OpenStore() gives. The tests cover roster import and its merge rules, claiming rows, how a
 * record ends its row, releasing a claim together with its record, record time ranges, texts kept
 * byte for byte, records that no role can change, the schema version checks, and forked processes
 * claiming or merging at once. Two fixed claimants, the three-row kRoster and RecordFor build the
 * inputs. The multi-process tests pass results back through files under Path(), since forked
 * children share no memory with the test.
 */
#include "store/Store.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "store/StoreSchema.h"
#include "tests/store/StoreBackend.h"
#include "tests/support/ChildProcess.h"

namespace {

// Runs work in count processes at once, each given its number; true when
// every one succeeded.
bool InProcesses(int count, const std::function<bool(int)>& work) {
    // Every child is forked before any is waited on, so all of them run at once. Capturing child
    // by reference works because Spawn forks straight away, and the child's copy of memory holds
    // the value current at that moment.
    std::vector<pid_t> children;
    for (int child = 0; child < count; ++child)
        children.push_back(ChildProcess::Spawn([&] { return work(child); }));
    bool all = true;
    // Succeeded stands before the && so every child is reaped even after one has failed; `all &&
    // ...` would skip the wait for the later children.
    for (const pid_t pid : children) all = ChildProcess::Succeeded(pid) && all;
    return all;
}

// Two stations and operators on the same unit, so a clash between them is a clash between
// stations.
const Store::Claimant kStation1{"station1", "officer.a", "VR001-000001"};
const Store::Claimant kStation2{"station2", "officer.b", "VR001-000001"};

// The line is the one an import error reports, as in "roster.csv:3: ..." below.
RosterEntry Row(const std::string& device, const std::string& officer, long long line,
                std::vector<std::pair<std::string, std::string>> extra = {}) {
    RosterEntry row;
    row.deviceNumber = device;
    row.officerNumber = officer;
    row.source = "roster.csv";
    row.line = line;
    row.extra = std::move(extra);
    return row;
}

// Only the first two rows carry extra columns. This lets a test see the extras kept on a claimed
// row (VR101) and dropped when a free row is updated by a row without them (VR102).
const std::vector<RosterEntry> kRoster = {
    Row("VR101", "000101", 2, {{"name", "A. Officer"}}),
    Row("VR102", "000102", 3, {{"name", "B. Officer"}}),
    Row("VR103", "000103", 4),
};

// The officer number after is derived from the device number: "VR101".substr(2) is "101", giving
// "000101", which matches kRoster. withRow false leaves out the roster object, as for a device
// with no row. A row is marked stored only for an OK verdict.
nlohmann::json RecordFor(const std::string& time, const std::string& device, const std::string& verdict,
                         bool withRow = true) {
    nlohmann::json record = {{"time", time},
                             {"device_number", "VR001"},
                             {"officer_number", "000001"},
                             {"device_number_after", device},
                             {"officer_number_after", "000" + device.substr(2)},
                             {"verdict", verdict},
                             {"station", "station1"},
                             {"operator", "officer.a"}};
    if (withRow) record["roster"] = {{"device_number", device}, {"stored", verdict == "OK"}};
    return record;
}

using StoreTest = StoreBackendTest;

// In the second import VR101 is claimed and so kept, VR102 is free and so updated (its extras
// replaced by none), and VR104 is new and so added: one each.
TEST_P(StoreTest, ImportAddsUpdatesFreeRowsAndKeepsTakenOnes) {
    auto store = OpenStore();
    const Store::ImportCounts first = store->ImportRoster(kRoster);
    EXPECT_EQ(first.added, 3U);
    ASSERT_TRUE(store->Claim("VR101", "000101", kStation1));
    std::vector<RosterEntry> changed = {Row("VR101", "000901", 2), Row("VR102", "000902", 3),
                                        Row("VR104", "000104", 5)};
    const Store::ImportCounts second = store->ImportRoster(changed);
    EXPECT_EQ(second.added, 1U);
    EXPECT_EQ(second.updated, 1U);
    EXPECT_EQ(second.kept, 1U);
    const auto rows = store->Rows();
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[0].officerNumber, "000101") << "a claimed row keeps its numbers";
    EXPECT_EQ(rows[0].state, RowState::Claimed);
    EXPECT_EQ(rows[0].extra, (std::vector<std::pair<std::string, std::string>>{{"name", "A. Officer"}}));
    EXPECT_EQ(rows[1].officerNumber, "000902");
    EXPECT_TRUE(rows[1].extra.empty());
    EXPECT_EQ(rows[3].deviceNumber, "VR104") << "added rows come after the others";
}

// VR104 on its own would be fine, but VR105 takes 000101, which VR101 already holds. The error
// names the file and line of the clashing row, and nothing from the import stays, so three rows
// remain.
TEST_P(StoreTest, ImportOfAnOfficerNumberAnotherRowHasChangesNothing) {
    auto store = OpenStore();
    store->ImportRoster(kRoster);
    const std::vector<RosterEntry> clash = {Row("VR104", "000104", 2), Row("VR105", "000101", 3)};
    try {
        store->ImportRoster(clash);
        ADD_FAILURE() << "taken";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "roster.csv:3: officer number 000101 is already device number VR101's in the store");
    }
    EXPECT_EQ(store->Rows().size(), 3U) << "the row before the clash is not added either";
}

// With VR102 held by station2, ClaimNext goes in row order and skips it, giving VR101, then VR103,
// then nothing. NextFree only reports, since ClaimNext after it still gets VR103.
TEST_P(StoreTest, ClaimsTakeFreeRowsInOrderAndNeverOneTwice) {
    auto store = OpenStore();
    store->ImportRoster(kRoster);
    ASSERT_TRUE(store->Claim("VR102", "000102", kStation2));
    EXPECT_FALSE(store->Claim("VR102", "000102", kStation1)) << "taken already";
    const auto first = store->ClaimNext(kStation1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->deviceNumber, "VR101");
    EXPECT_EQ(first->state, RowState::Claimed);
    EXPECT_EQ(first->station, "station1");
    EXPECT_EQ(first->operatorName, "officer.a");
    EXPECT_EQ(first->unit, "VR001-000001");
    EXPECT_FALSE(first->changedAt.empty());
    EXPECT_EQ(store->NextFree()->deviceNumber, "VR103");
    EXPECT_EQ(store->ClaimNext(kStation1)->deviceNumber, "VR103");
    EXPECT_FALSE(store->ClaimNext(kStation1)) << "none left";
    EXPECT_FALSE(store->NextFree());
}

// A unit is found by a taken row's device number and officer number together. VR101 paired with
// 000001 finds nothing.
TEST_P(StoreTest, AUnitIsKnownByBothNumbersOfATakenRow) {
    auto store = OpenStore();
    store->ImportRoster(kRoster);
    EXPECT_FALSE(store->FindUnit("VR101", "000101")) << "a free row has no unit yet";
    const auto claimed = store->Claim("VR101", "000101", kStation1);
    ASSERT_TRUE(claimed);
    store->MarkStored(*claimed);
    const auto unit = store->FindUnit("VR101", "000101");
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->state, RowState::Stored);
    EXPECT_FALSE(store->FindUnit("VR101", "000001")) << "a fresh unit with the row's device number";
}

// One row per case. stored means MarkStored is called before the record is added.
struct RowEndCase {
    const char* name;
    bool stored;  // the recorder took the numbers before the record
    Store::RowEnd end;
    RowState state;
};

// Release frees a row only while it is claimed, and a stored row stays stored. Untouched leaves
// the claim open.
const RowEndCase kRowEnds[] = {
    {"ReleasedWhenTheNumbersNeverReachedTheRecorder", false, Store::RowEnd::Release, RowState::Free},
    {"NeverReleasedOnceStored", true, Store::RowEnd::Release, RowState::Stored},
    {"StoredWhenAStepAfterTheNumbersFailed", false, Store::RowEnd::Stored, RowState::Stored},
    {"VerifiedWhenEverythingReadBack", true, Store::RowEnd::Verified, RowState::Verified},
    {"UntouchedByARecordThatDoesNotEndIt", false, Store::RowEnd::Untouched, RowState::Claimed},
};

TEST_P(StoreTest, RecordsEndTheirRowAsTold) {
    auto store = OpenStore();
    std::vector<RosterEntry> rows;
    for (const RowEndCase& c : kRowEnds) {
        const std::string number = std::to_string(201 + rows.size());
        rows.push_back(Row("VR" + number, "000" + number, static_cast<long long>(rows.size()) + 2));
        static_cast<void>(c);
    }
    store->ImportRoster(rows);
    for (const RowEndCase& c : kRowEnds) {
        SCOPED_TRACE(c.name);
        const auto row = store->ClaimNext(kStation1);
        ASSERT_TRUE(row);
        if (c.stored) store->MarkStored(*row);
        // Every record says FAILED, so only c.end and the row's claim token decide the state that
        // follows.
        store->AddRecord(RecordFor("2026-12-13T06:00:00.000Z", row->deviceNumber, "FAILED"), c.end,
                         row->claimToken);
        EXPECT_EQ(store->FindDevice(row->deviceNumber)->state, c.state);
    }
}

// Only the claim read is released: a free row has none, a stored one's
// numbers are on a recorder, and a claim made since is another station's.
// The record goes in with the release, and only with it.
TEST_P(StoreTest, OnlyTheClaimReadIsReleasedWithItsRecord) {
    auto store = OpenStore();
    store->ImportRoster(kRoster);
    {
        // Stations that have stopped since.
        Store gone(Location());
        ASSERT_TRUE(gone.Claim("VR101", "000101", kStation1));
        const auto stored = gone.Claim("VR102", "000102", kStation2);
        ASSERT_TRUE(stored);
        gone.MarkStored(*stored);
    }
    const RosterEntry stored = *store->FindDevice("VR102");
    const RosterEntry claimed = *store->FindDevice("VR101");
    const nlohmann::json release = {{"time", "2026-12-13T09:00:00.000Z"},
                                    {"event", "release"},
                                    {"device_number", "VR101"},
                                    {"officer_number", "000101"},
                                    {"roster", {{"device_number", "VR101"}}}};

    // The same row and numbers, but with VR102's claim token, so the claim does not match and
    // nothing is released.
    RosterEntry claimedByAnother = claimed;
    claimedByAnother.claimToken = stored.claimToken;
    EXPECT_EQ(store->ReleaseClaim(claimedByAnother, release), Store::Release::Changed)
        << "another claim than the one read";
    EXPECT_EQ(store->ReleaseClaim(claimed, release), Store::Release::Released);
    const auto freed = store->FindDevice("VR101");
    ASSERT_TRUE(freed);
    EXPECT_EQ(freed->state, RowState::Free);
    EXPECT_EQ(freed->station, "");
    EXPECT_EQ(freed->unit, "");
    // The row is free by now, so a second release of the same claim finds nothing to release.
    EXPECT_EQ(store->ReleaseClaim(claimed, release), Store::Release::Changed) << "free already";
    EXPECT_EQ(store->ReleaseClaim(stored, release), Store::Release::Changed) << "stored, not claimed";
    EXPECT_EQ(store->FindDevice("VR102")->state, RowState::Stored);

    // The range "" to "9999" takes in every time. Exactly one record shows that the releases
    // answered Changed added no record.
    const auto records = store->Records("", "9999");
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].record, release);
    // The freed row is first in order again.
    EXPECT_EQ(store->ClaimNext(kStation2)->deviceNumber, "VR101") << "given out again";
}

TEST_P(StoreTest, RecordsInATimeRangeCarryTheirRowsColumns) {
    auto store = OpenStore();
    store->ImportRoster(kRoster);
    store->AddRecord(RecordFor("2026-12-13T05:59:59.999Z", "VR103", "OK"), Store::RowEnd::Untouched);
    store->AddRecord(RecordFor("2026-12-13T06:00:00.000Z", "VR101", "OK"), Store::RowEnd::Untouched);
    store->AddRecord(RecordFor("2026-12-13T07:30:00.000Z", "VR109", "FAILED", false), Store::RowEnd::Release);
    store->AddRecord(RecordFor("2026-12-13T08:00:00.000Z", "VR102", "OK"), Store::RowEnd::Untouched);
    const auto records = store->Records("2026-12-13T06:00:00Z", "2026-12-13T08:00:00Z");
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[0].record, RecordFor("2026-12-13T06:00:00.000Z", "VR101", "OK"));
    EXPECT_EQ(records[0].rosterExtra, (nlohmann::json{{"name", "A. Officer"}}));
    EXPECT_EQ(records[1].record["device_number_after"], "VR109");
    EXPECT_EQ(records[1].rosterExtra, nlohmann::json::object()) << "a record without a row";
}

// A roster's file name from an old share, its columns and a record's texts
// need not be UTF-8: each is kept and read back as the bytes it was.
TEST_P(StoreTest, TextsThatAreNoUtf8AreKeptAsTheirBytes) {
    auto store = OpenStore();
    // The key is split into "Stra\xDF" and "e" because \xDFe would be read as a single hex escape
    // swallowing the 'e'.
    RosterEntry row = Row("VR101", "000101", 2,
                          {{"Dienststelle", "Wache-M\xFCnchen"},
                           {"Stra\xDF"
                            "e",
                            "Nord"}});
    row.source = "/share/Wache-M\xFCnchen.csv";
    store->ImportRoster({row});
    const auto rows = store->Rows();
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].source, row.source);
    EXPECT_EQ(rows[0].extra, row.extra);
    nlohmann::json record = RecordFor("2026-12-13T06:00:00.000Z", "VR101", "OK");
    record["profile"] = "/share/Fl\xF6tte.toml";
    record["roster"]["file"] = row.source;
    const auto claimed = store->Claim("VR101", "000101", kStation1);
    ASSERT_TRUE(claimed);
    store->AddRecord(record, Store::RowEnd::Verified, claimed->claimToken);
    // Bare years work as bounds that take in this record's time.
    const auto records = store->Records("2026", "2027");
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].record, record);
    EXPECT_EQ(records[0].rosterExtra, (nlohmann::json{{"Dienststelle", "Wache-M\xFCnchen"},
                                                      {"Stra\xDF"
                                                       "e",
                                                       "Nord"}}));
    EXPECT_EQ(store->FindDevice("VR101")->state, RowState::Verified);
}

TEST_P(StoreTest, RecordsAreNeverChangedOrDeleted) {
    auto store = OpenStore();
    store->AddRecord(RecordFor("2026-12-13T06:00:00.000Z", "VR101", "OK"), Store::RowEnd::Untouched);
    for (const char* statement : {"UPDATE records SET outcome = 'OK'", "DELETE FROM records"}) {
        SCOPED_TRACE(statement);
        // A non-empty return is the error text: the statement was refused.
        EXPECT_NE(ExecuteAsStation(statement), "") << "taken from a station";
        EXPECT_NE(ExecuteAsOwner(statement), "") << "taken from the owner";
    }
    EXPECT_EQ(store->Records("2026", "2027").size(), 1U);
}

TEST_P(StoreTest, InitUpgradesOnceAndRefusesANewerStore) {
    auto store = OpenStore();
    // On a store that is ready already, Init returns the current version.
    EXPECT_EQ(store->Init(), StoreSchema::kVersion) << "made ready already";
    store->Check();
    // Marks the store as written by a newer program; Init and Check must then both throw.
    ASSERT_EQ(ExecuteAsOwner("UPDATE store_schema SET version = 99"), "");
    EXPECT_THROW(store->Init(), std::runtime_error);
    EXPECT_THROW(store->Check(), std::runtime_error);
}

// On every engine: a station connecting to a store a newer program upgraded
// writes nothing to it.
TEST_P(StoreTest, ANewerStoreIsRefusedBeforeAnythingIsWritten) {
    OpenStore();
    ASSERT_EQ(ExecuteAsOwner("UPDATE store_schema SET version = 99"), "");
    try {
        // Either the constructor or the import may throw. The message is checked as a substring.
        Store store(Location());
        store.ImportRoster(kRoster);
        ADD_FAILURE() << "a newer store took a roster";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("the store is of version 99, newer than this program's"),
                  std::string::npos)
            << error.what();
    }
    // Puts the version back so OpenStore can read the store and show that no rows were written.
    ASSERT_EQ(ExecuteAsOwner("UPDATE store_schema SET version = " + std::to_string(StoreSchema::kVersion)),
              "");
    EXPECT_TRUE(OpenStore()->Rows().empty()) << "rows were written to the newer store";
}

// Processes taking rows at once, as stations do: every row goes to exactly one.
TEST_P(StoreTest, ProcessesClaimingAtOnceNeverShareARow) {
    constexpr int kProcesses = 4;
    constexpr int kRows = 40;
    {
        auto store = OpenStore();
        std::vector<RosterEntry> rows;
        for (int i = 0; i < kRows; ++i) {
            const std::string number = std::to_string(100 + i);
            rows.push_back(Row("VR" + number, "000" + number, i + 2));
        }
        store->ImportRoster(rows);
    }
    // Each child claims until none is free and writes every device it took to its own file.
    // Checking good() after close makes a failed write fail the child.
    EXPECT_TRUE(InProcesses(kProcesses, [&](int child) {
        std::ofstream taken(Path("taken-" + std::to_string(child)));
        Store store(Location());
        const Store::Claimant claimant{"station" + std::to_string(child), "op", "VR001-000001"};
        while (const auto row = store.ClaimNext(claimant)) taken << row->deviceNumber << '\n';
        taken.close();
        return taken.good();
    }));
    std::multiset<std::string> taken;
    for (int child = 0; child < kProcesses; ++child) {
        std::ifstream file(Path("taken-" + std::to_string(child)));
        for (std::string device; std::getline(file, device);) taken.insert(device);
    }
    // Forty entries that are all distinct mean every row was taken exactly once, with none missed
    // and none taken twice.
    EXPECT_EQ(taken.size(), static_cast<size_t>(kRows));
    EXPECT_EQ(std::set<std::string>(taken.begin(), taken.end()).size(), static_cast<size_t>(kRows));
}

// Stations starting at once each merge the same roster: none fails, each row is there once.
TEST_P(StoreTest, ProcessesMergingOneRosterAtOnceAllSucceed) {
    constexpr int kProcesses = 4;
    std::vector<RosterEntry> rows;
    for (int i = 0; i < 40; ++i) {
        const std::string number = std::to_string(100 + i);
        rows.push_back(Row("VR" + number, "000" + number, i + 2));
    }
    OpenStore();
    EXPECT_TRUE(InProcesses(kProcesses, [&](int) {
        // An exception in a child makes it exit with status 2, so InProcesses returns false.
        Store(Location()).ImportRoster(rows);
        return true;
    }));
    const auto merged = OpenStore()->Rows();
    ASSERT_EQ(merged.size(), rows.size());
    // The merged rows keep the roster's order.
    for (size_t i = 0; i < merged.size(); ++i) EXPECT_EQ(merged[i].deviceNumber, rows[i].deviceNumber);
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, ::testing::ValuesIn(StoreBackends()),
                         ::testing::PrintToStringParamName());

}  // namespace
