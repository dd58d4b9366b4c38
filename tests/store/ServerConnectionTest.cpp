#include <gtest/gtest.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "store/Store.h"
#include "store/StoreLocation.h"
#include "store/StoreSchema.h"
#include "store/StoreUnreachable.h"
#include "tests/store/PostgresCluster.h"
#include "tests/support/CaseName.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::PrintTo;

// A database whose name libpq's syntax must quote: a space, a quote, a backslash.
constexpr char kOddDatabase[] = "odd db's \\x";
// The name written for a URI, and for keyword=value pairs.
constexpr char kOddDatabaseInUri[] = "odd%20db's%20%5Cx";
constexpr char kOddDatabaseQuoted[] = "'odd db\\'s \\\\x'";
// The same in the unquoted form, a double quote in it.
constexpr char kQuoteDatabase[] = "say\"hi\"";
constexpr char kQuoteDatabaseUnquoted[] = "say\\\"hi\\\"";

// Percent-encoded, as a URI's host may name the socket's folder.
std::string UriEncoded(const std::string& text) {
    std::string encoded;
    for (const char c : text) {
        if (c == '/') {
            encoded += "%2F";
        } else {
            encoded += c;
        }
    }
    return encoded;
}

struct ConnectionCase {
    const char* name;
    // The text: {host} is the socket's folder ({uri-host} percent-encoded),
    // {role} the role, {db} the database (for the odd names: as the text writes them).
    const char* text;
    const char* database;  // the database it reaches
};

const ConnectionCase kConnections[] = {
    {"UriWithoutQuery", "postgresql://{role}@{uri-host}/{db}", ""},
    {"UriWithPortWithoutQuery", "postgres://{role}@{uri-host}:5432/{db}", ""},
    {"UriWithQuery", "postgresql:///{db}?host={host}&user={role}", ""},
    {"KeywordPairs", "host={host} dbname={db} user={role}", ""},
    {"KeywordPairsQuotedAndSpaced", "host = '{host}'   dbname='{db}' user={role}", ""},
    {"OddNameInAUri", "postgresql://{role}@{uri-host}/{odd-uri}", kOddDatabase},
    {"OddNameQuoted", "host={host} dbname={odd-quoted} user={role}", kOddDatabase},
    {"DoubleQuoteInAName", "host={host} dbname={quote-unquoted} user={role}", kQuoteDatabase},
};

std::string Replaced(std::string text, const std::string& name, const std::string& value) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
        text.replace(at, name.size(), value);
    return text;
}

class ServerConnection : public ::testing::TestWithParam<ConnectionCase> {
protected:
    void SetUp() override {
        m_cluster = PostgresCluster::Shared();
        if (!m_cluster) GTEST_SKIP() << "PostgreSQL cannot be started here: " << PostgresCluster::Failure();
        m_database = m_cluster->CreateDatabase();
        ASSERT_FALSE(m_database.empty()) << "no database could be created in the cluster";
        for (const char* odd : {kOddDatabase, kQuoteDatabase}) {
            std::string quoted = Replaced(odd, "\"", "\"\"");
            m_cluster->Superuser("postgres", "CREATE DATABASE \"" + quoted + "\"");
        }
    }

    std::string Text(const std::string& pattern) const {
        std::string text = Replaced(pattern, "{uri-host}", UriEncoded(m_cluster->SocketFolder()));
        text = Replaced(text, "{host}", m_cluster->SocketFolder());
        text = Replaced(text, "{role}", m_database);
        text = Replaced(text, "{odd-uri}", kOddDatabaseInUri);
        text = Replaced(text, "{odd-quoted}", kOddDatabaseQuoted);
        text = Replaced(text, "{quote-unquoted}", kQuoteDatabaseUnquoted);
        return Replaced(text, "{db}", m_database);
    }

    PostgresCluster* m_cluster = nullptr;
    std::string m_database;
};

// What SOCI is handed reaches libpq as the user wrote it, whatever the form.
TEST_P(ServerConnection, ReachesTheDatabaseTheTextNames) {
    const ConnectionCase& c = GetParam();
    const StoreLocation location = StoreLocation::Parse(Text(c.text));
    soci::session session(*soci::factory_postgresql(), location.Target());
    std::string database;
    std::string role;
    session << "SELECT current_database(), current_user", soci::into(database), soci::into(role);
    EXPECT_EQ(database, *c.database ? c.database : m_database);
    EXPECT_EQ(role, m_database);
}

INSTANTIATE_TEST_SUITE_P(Texts, ServerConnection, ::testing::ValuesIn(kConnections),
                         ::testing::PrintToStringParamName());

// Stations making one fresh store ready at once, each connected before any
// starts: one makes the tables, the others find them made, and all end well.
TEST(StoreInit, StationsMakingOneStoreReadyAtOnceAllEndWell) {
    constexpr int kStations = 6;
    PostgresCluster* cluster = PostgresCluster::Shared();
    if (!cluster) GTEST_SKIP() << "PostgreSQL cannot be started here: " << PostgresCluster::Failure();
    const std::string database = cluster->CreateDatabase();
    ASSERT_FALSE(database.empty()) << "no database could be created in the cluster";
    const StoreLocation location = StoreLocation::Parse(cluster->Uri(database, database));
    const TempFolder gate("velmora-gate");
    ASSERT_TRUE(gate.Made());
    const auto mark = [&](const std::string& name) { std::ofstream(gate.Path() / name).put('\n'); };
    const auto marked = [&](const std::string& name) { return std::filesystem::exists(gate.Path() / name); };
    std::vector<pid_t> stations;
    for (int station = 0; station < kStations; ++station) {
        stations.push_back(ChildProcess::Spawn([&] {
            Store store(location);
            mark("ready-" + std::to_string(station));
            while (!marked("open")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            try {
                store.Init();
                return true;
            } catch (const std::exception& error) {
                std::cerr << "station " << station << ": " << error.what() << '\n';
                return false;
            }
        }));
    }
    const auto allReady = [&] {
        for (int station = 0; station < kStations; ++station) {
            if (!marked("ready-" + std::to_string(station))) return false;
        }
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!allReady() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    mark("open");
    for (const pid_t station : stations) EXPECT_TRUE(ChildProcess::Succeeded(station));
    EXPECT_EQ(Store(location).Init(), StoreSchema::kVersion);
}

// A store on a fresh database of a cluster, made ready by its owner.
class ServerOutage : public ::testing::Test {
protected:
    // Sets up a store in the cluster; false, with the test failed, when it cannot.
    bool MakeStore(PostgresCluster& cluster) {
        m_cluster = &cluster;
        m_database = cluster.CreateDatabase();
        EXPECT_FALSE(m_database.empty()) << "no database could be created in the cluster";
        if (m_database.empty()) return false;
        Store(Location()).Init();
        return true;
    }

    StoreLocation Location() const { return StoreLocation::Parse(m_cluster->Uri(m_database, m_database)); }

    // Ends every connection to the database but psql's own, as an administrator may.
    void TerminateConnections() const {
        ASSERT_EQ(m_cluster->Superuser(
                      m_database, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                                      m_database + "' AND pid <> pg_backend_pid()"),
                  "");
    }

    PostgresCluster* m_cluster = nullptr;
    std::string m_database;
};

TEST_F(ServerOutage, ACheckConnectsAgainAfterTheServerDroppedTheConnection) {
    PostgresCluster* cluster = PostgresCluster::Shared();
    if (!cluster) GTEST_SKIP() << "PostgreSQL cannot be started here: " << PostgresCluster::Failure();
    ASSERT_TRUE(MakeStore(*cluster));
    Store store(Location());
    store.Check();
    TerminateConnections();
    EXPECT_NO_THROW(store.Check());
    EXPECT_NO_THROW(store.ImportRoster({}));
}

// While the server is down the fault says so, not that the store lacks its
// tables; once it is back the same store goes on.
TEST_F(ServerOutage, AServerThatIsDownIsAConnectionFaultUntilItIsBack) {
    std::string failure;
    const std::unique_ptr<PostgresCluster> cluster = PostgresCluster::Start(false, failure);
    if (!cluster) GTEST_SKIP() << "PostgreSQL cannot be started here: " << failure;
    ASSERT_TRUE(MakeStore(*cluster));
    Store store(Location());
    ASSERT_TRUE(cluster->StopServer());
    try {
        store.Check();
        ADD_FAILURE() << "a store whose server is down passed its check";
    } catch (const StoreUnreachable& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("the database server cannot be reached: "))
            << error.what();
        EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos) << error.what();
    }
    EXPECT_THROW(Store{Location()}, StoreUnreachable);
    ASSERT_TRUE(cluster->StartServer());
    EXPECT_NO_THROW(store.Check());
    EXPECT_NO_THROW(store.ImportRoster({}));
}

}  // namespace
