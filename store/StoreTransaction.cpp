#include "store/StoreTransaction.h"

#include <soci/soci.h>

StoreTransaction::StoreTransaction(soci::session& session, bool immediate) : m_session(session) {
    m_session << (immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

StoreTransaction::~StoreTransaction() {
    if (!m_open) return;
    try {
        m_session << "ROLLBACK";
    } catch (const std::exception&) {
        // The connection is gone; the database drops the transaction itself.
    }
}

void StoreTransaction::Commit() {
    m_session << "COMMIT";
    m_open = false;
}
