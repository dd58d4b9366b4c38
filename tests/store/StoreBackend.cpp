/*
 * A parameterised fixture that runs each store test on a SQLite file or on a fresh PostgreSQL
 * database. SetUp makes a temporary folder for both backends. On PostgreSQL it also creates a
 * database owned by a role of the same name, makes the store ready as that owner and grants the
 * shared station role. Tests then connect as the station through Location and OpenStore, and act
 * as the owner through ExecuteAsOwner. TearDown removes only the folder; a database stays in the
 * shared cluster until the cluster is removed at exit.
 */
#include "tests/store/StoreBackend.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>
#include <stdlib.h>

#include <filesystem>

#include "tests/store/PostgresCluster.h"

namespace {

// The station's role in each test database.
constexpr char kStationRole[] = "station";

}  // namespace

std::vector<StoreBackend> StoreBackends() {
    // The names "Sqlite" and "Postgresql" become the suffixes of the test names.
    return {{"Sqlite", StoreLocation::Kind::Sqlite}, {"Postgresql", StoreLocation::Kind::Postgresql}};
}

void StoreBackendTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    if (GetParam().kind == StoreLocation::Kind::Sqlite) return;
    PostgresCluster* cluster = PostgresCluster::Shared();
    if (!cluster) GTEST_SKIP() << "PostgreSQL cannot be started here: " << PostgresCluster::Failure();
    m_database = cluster->CreateDatabase();
    ASSERT_FALSE(m_database.empty()) << "no database could be created in the cluster";
    // The role exists once per cluster; each database grants it anew.
    cluster->Superuser("postgres", std::string("CREATE ROLE ") + kStationRole + " LOGIN");
    Store owner(StoreLocation::Parse(cluster->Uri(m_database, m_database)));
    owner.Init();
    owner.GrantStation(kStationRole);
}

void StoreBackendTest::TearDown() {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

StoreLocation StoreBackendTest::Location() const {
    if (GetParam().kind == StoreLocation::Kind::Sqlite)
        return StoreLocation::Parse("sqlite:" + Path("station.db"));
    // Shared() is not null here, since SetUp skipped the test otherwise.
    return StoreLocation::Parse(PostgresCluster::Shared()->Uri(m_database, kStationRole));
}

std::unique_ptr<Store> StoreBackendTest::OpenStore() const {
    auto store = std::make_unique<Store>(Location());
    // A station's role cannot make tables: the owner made them ready in SetUp.
    if (GetParam().kind == StoreLocation::Kind::Sqlite) store->Init();
    return store;
}

std::string StoreBackendTest::Execute(const std::string& connection, const std::string& statement) const {
    try {
        const bool sqlite = GetParam().kind == StoreLocation::Kind::Sqlite;
        // Each call opens a fresh connection, which closes at the end of the block; soci errors
        // become the returned text.
        soci::session session(sqlite ? *soci::factory_sqlite3() : *soci::factory_postgresql(), connection);
        session << statement;
        return "";
    } catch (const soci::soci_error& error) {
        return error.what();
    }
}

std::string StoreBackendTest::ExecuteAsStation(const std::string& statement) const {
    // SQLite has no roles, so the station and the owner run on the same file alike.
    if (GetParam().kind == StoreLocation::Kind::Sqlite) return Execute("db=" + Path("station.db"), statement);
    return Execute(Location().Target(), statement);
}

std::string StoreBackendTest::ExecuteAsOwner(const std::string& statement) const {
    if (GetParam().kind == StoreLocation::Kind::Sqlite) return Execute("db=" + Path("station.db"), statement);
    return Execute(PostgresCluster::Shared()->Uri(m_database, m_database), statement);
}
