#pragma once

#include <iosfwd>
#include <string>

#include "provision/ExitStatus.h"

class AuditLog;
class Store;
struct RosterEntry;

// roster release: frees a row a station claimed and never saw stored on a
// recorder, as a station that stopped mid-way leaves it. Its numbers may have
// reached that recorder all the same, so without confirmation the command only
// says whose claim it is and what to check; with it, the row is freed and the
// release recorded in the store, the audit log and, when asked, the journal.
class RosterRelease {
public:
    struct Request {
        std::string deviceNumber;
        bool confirmed = false;
        std::string station;       // empty: the host name
        std::string operatorName;  // empty: the account's name
        bool journal = false;
    };

    RosterRelease(Store& store, const AuditLog& audit, std::ostream& out, std::ostream& err)
        : m_store(store), m_audit(audit), m_out(out), m_err(err) {}

    // Throws InputError when the store has no such row or it is not claimed.
    // Refused when the store took the release and the audit log did not.
    ExitStatus Run(const Request& request);

private:
    static std::string Claim(const RosterEntry& row);
    // Frees the row with its record; answers what could not be written, else "".
    std::string Record(const RosterEntry& row, const Request& request);

    Store& m_store;
    const AuditLog& m_audit;
    std::ostream& m_out;
    std::ostream& m_err;
};
