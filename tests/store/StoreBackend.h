#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "store/Store.h"
#include "tests/support/CaseName.h"

// A database the store tests run on: SQLite in a temporary folder, or a fresh
// database in a throwaway PostgreSQL cluster.
struct StoreBackend {
    const char* name;
    StoreLocation::Kind kind;
};

// Named by `name` in test names and messages.
using testsupport::PrintTo;

std::vector<StoreBackend> StoreBackends();

// A fresh, empty store of the backend per test, removed afterwards. A
// PostgreSQL test skips, saying why, where no cluster can be started.
class StoreBackendTest : public ::testing::TestWithParam<StoreBackend> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Where the station connects: on PostgreSQL as the station's role.
    StoreLocation Location() const;
    // A store on Location(), made ready as `store init` makes it.
    std::unique_ptr<Store> OpenStore() const;
    // A file in the test's temporary folder.
    std::string Path(const std::string& name) const { return m_folder + "/" + name; }

    // Runs a statement as the station, or as the database's owner; the
    // database's refusal, empty when it ran.
    std::string ExecuteAsStation(const std::string& statement) const;
    std::string ExecuteAsOwner(const std::string& statement) const;

private:
    std::string Execute(const std::string& connection, const std::string& statement) const;

    std::string m_folder;
    std::string m_database;
};
