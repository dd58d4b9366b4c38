#pragma once

#include <iosfwd>
#include <string>

#include "provision/ExitStatus.h"
#include "report/ReportRange.h"

namespace CLI {
class App;
}
class AuditLog;
class ShiftReport;

// velmora-provision report: the shift report of the records in a time range,
// read from the store (or, when told, from the audit log), as CSV, JSON or a
// printable HTML page, on standard output.
class ReportCommand {
public:
    ReportCommand(std::ostream& out, std::ostream& err);

    // Adds the subcommand and its options to the command line.
    void AddTo(CLI::App& app);
    bool Chosen(const CLI::App& app) const;
    // Prints the report of the store --store names (storeOption), or of the
    // audit log with --from-audit-log; throws InputError for a TIME that is
    // none or a store or log that cannot be read.
    ExitStatus Run(const std::string& storeOption, const AuditLog& audit) const;

private:
    ReportRange Range() const;
    // The report of the attempts in range, with a warning for the lines of the log that are no records.
    static ShiftReport Read(const AuditLog& audit, const ReportRange& range, std::ostream& err);
    // The same of the store's records, with a warning for those that are no records.
    static ShiftReport ReadStore(const std::string& storeOption, const ReportRange& range, std::ostream& err);

    std::ostream& m_out;
    std::ostream& m_err;
    std::string m_since;
    std::string m_until;
    std::string m_format = "csv";
    bool m_fromAuditLog = false;
};
