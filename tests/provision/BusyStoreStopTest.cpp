#include <signal.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "store/Store.h"
#include "tests/provision/ProvisionFixture.h"
#include "tests/store/PostgresCluster.h"
#include "tests/support/BackgroundProgram.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

constexpr char kProfile[] = "[parameters]\nresolution = 2\n[clock]\ntime_zone = 1\n";
constexpr char kRoster[] = "device_number,officer_number\nVR001,000101\nVR002,000102\n";
// The station's role in the test database.
constexpr char kStationRole[] = "station";

enum class Backend { Sqlite, Postgresql };

// Another connection's write transaction, open while it lives: the store's
// writers wait for it (SQLite as long as its busy wait, PostgreSQL without
// end), its readers do not.
class BusyStore {
public:
    BusyStore(Backend backend, const std::string& connection)
        : m_session(backend == Backend::Sqlite ? *soci::factory_sqlite3() : *soci::factory_postgresql(),
                    connection) {
        if (backend == Backend::Sqlite) {
            m_session << "BEGIN IMMEDIATE";
        } else {
            m_session << "BEGIN";
            m_session << "LOCK TABLE roster_rows IN EXCLUSIVE MODE";
        }
    }
    ~BusyStore() { m_session << "ROLLBACK"; }
    BusyStore(const BusyStore&) = delete;
    BusyStore& operator=(const BusyStore&) = delete;

private:
    soci::session m_session;
};

struct BusyCase {
    const char* name;
    Backend backend;
    // The recorder call made slow (or hung) so that the test takes the store in time.
    const char* slowCall;
    const char* slowMs;
    // The line after which the store is taken; empty: before the program starts.
    const char* busyFrom;
    // The line after which the operator presses Ctrl-C twice.
    const char* stopAt;
    // The step the record names as abandoned; empty: no recorder was touched, no record.
    const char* abandonedIn;
    const char* said;
    // The recorder's journal entries of calls that change it (with the one that hangs).
    size_t writes;
    // The first row's state once the store is free again.
    const char* rowState;
};

constexpr char kWriteDone[] = "  write resolution = 2 (1280x720 60fps) ... ok";

const BusyCase kCases[] = {
    {"SqliteRosterMerge", Backend::Sqlite, nullptr, nullptr, "", "Audit log: ", "", "", 0, "free"},
    {"SqliteRowClaim", Backend::Sqlite, "get_firmware_version", "1500", "Roster ", "Recorder VR001-000001,",
     "take a roster row",
     "ABANDONED: recorder VR001 during take a roster row; the store did not take the record: the run was "
     "waiting for it\n",
     0, "free"},
    {"SqliteRecordOfAHungRecorder", Backend::Sqlite, "set_Timezone_info", "60000", kWriteDone, kWriteDone,
     "write timezone",
     "ABANDONED: recorder VR001 during write timezone; the store did not take the record: ", 2, "claimed"},
    {"PostgresqlRosterMerge", Backend::Postgresql, nullptr, nullptr, "", "Audit log: ", "", "", 0, "free"},
    {"PostgresqlRowClaim", Backend::Postgresql, "get_firmware_version", "1500", "Roster ",
     "Recorder VR001-000001,", "take a roster row",
     "ABANDONED: recorder VR001 during take a roster row; the store did not take the record: the run was "
     "waiting for it\n",
     0, "free"},
    {"PostgresqlRecordOfAHungRecorder", Backend::Postgresql, "set_Timezone_info", "60000", kWriteDone,
     kWriteDone, "write timezone",
     "ABANDONED: recorder VR001 during write timezone; the store did not take the record: ", 2, "claimed"},
};

// A second Ctrl-C while velmora-provision waits for a store another
// connection holds busy ends it at once, and no recorder is touched after it.
class BusyStoreStopTest : public ProvisionFixture, public ::testing::WithParamInterface<BusyCase> {
protected:
    void SetUp() override {
        ProvisionFixture::SetUp();
        Write("p.toml", kProfile);
        Write("r.csv", kRoster);
        if (GetParam().backend == Backend::Sqlite) {
            m_store = "sqlite:" + StorePath();
            m_busyConnection = "db=" + StorePath();
        } else {
            PostgresCluster* cluster = PostgresCluster::Shared();
            if (!cluster) GTEST_SKIP() << "PostgreSQL cannot be started here: " << PostgresCluster::Failure();
            const std::string database = cluster->CreateDatabase();
            ASSERT_FALSE(database.empty()) << "no database could be created in the cluster";
            // The role exists once per cluster; each database grants it anew.
            cluster->Superuser("postgres", std::string("CREATE ROLE ") + kStationRole + " LOGIN");
            Store owner(StoreLocation::Parse(cluster->Uri(database, database)));
            owner.Init();
            owner.GrantStation(kStationRole);
            m_store = cluster->Uri(database, kStationRole);
            m_busyConnection = cluster->Uri(database, database);
        }
        // The store is made, with its roster, before the program starts.
        const Run import = Program({"--store", m_store, "roster", "import", Scratch("r.csv")});
        ASSERT_EQ(import.status, 0) << import.err;
    }

    std::unique_ptr<BusyStore> TakeStore() const {
        return std::make_unique<BusyStore>(GetParam().backend, m_busyConnection);
    }

    std::string m_store;
    std::string m_busyConnection;
};

TEST_P(BusyStoreStopTest, ASecondStopEndsTheWaitAtOnce) {
    const BusyCase& c = GetParam();
    if (c.slowCall) Control({"delay", c.slowCall, c.slowMs});
    std::unique_ptr<BusyStore> busy;
    if (std::string(c.busyFrom).empty()) busy = TakeStore();
    BackgroundProgram program(ProgramWords({"--store", m_store, "apply", Scratch("p.toml"), "--roster",
                                            Scratch("r.csv")}),
                              Scratch("out"), Scratch("err"));
    ASSERT_TRUE(program.Started());
    if (!busy) {
        ASSERT_TRUE(program.WaitFor(c.busyFrom)) << program.Out() << program.Err();
        busy = TakeStore();
    }
    ASSERT_TRUE(program.WaitFor(c.stopAt)) << program.Out() << program.Err();
    program.Signal(SIGINT);
    ASSERT_TRUE(program.WaitFor("Stopping after this recorder.")) << program.Out();
    program.Signal(SIGINT);
    EXPECT_EQ(program.Finish(), 5) << program.Out() << program.Err();
    const std::string out = program.Out();
    EXPECT_NE(out.find(c.said, out.find("Stopping now.\n")), std::string::npos) << out;

    EXPECT_EQ(State().idText, "VR001-000001") << "the recorder never took a row's numbers";
    size_t writes = 0;
    for (const std::string& entry : JournalEntries()) writes += entry.rfind("set_", 0) == 0 ? 1U : 0U;
    EXPECT_EQ(writes, c.writes) << "no call changes the recorder after the stop";
    const auto records = AuditRecords();
    if (std::string(c.abandonedIn).empty()) {
        EXPECT_TRUE(records.empty()) << "no recorder was touched";
    } else {
        ASSERT_EQ(records.size(), 1U);
        EXPECT_EQ(records[0]["verdict"], "ABANDONED");
        EXPECT_EQ(records[0]["abandoned_in_step"], c.abandonedIn);
        EXPECT_EQ(records[0]["exit_status"], 5);
    }
    busy.reset();
    const Run list = Program({"--store", m_store, "roster", "list", "--json"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(nlohmann::json::parse(list.out).at(0)["state"], c.rowState) << list.out;
}

INSTANTIATE_TEST_SUITE_P(Waits, BusyStoreStopTest, ::testing::ValuesIn(kCases),
                         ::testing::PrintToStringParamName());

}  // namespace
