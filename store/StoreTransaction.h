#pragma once

namespace soci {
class session;
}

// A write transaction on the store, rolled back unless committed. On SQLite it
// takes the write lock at its start (BEGIN IMMEDIATE), so that of two stations
// reading the free rows only one goes on, and the other waits for its commit.
class StoreTransaction {
public:
    StoreTransaction(soci::session& session, bool immediate);
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    void Commit();

private:
    soci::session& m_session;
    bool m_open = true;
};
