/*
 * Runs roster release. It looks up the row by the kept form of the number, refuses any row that is
 * not Claimed, and prints whose claim it is. Without confirmation it only says what to check and
 * returns BadInput, leaving the store unchanged. With confirmation, Record builds the audit record
 * and has the store release the claim with it, then sends it to the journal when asked and appends
 * it to the audit log. A failed append turns the result into Refused, because the store has
 * already freed the row.
 */
#include "provision/RosterRelease.h"

#include <ostream>

#include "provision/AuditJournal.h"
#include "provision/AuditLog.h"
#include "provision/InputError.h"
#include "provision/RecordHeader.h"
#include "provision/Roster.h"
#include "provision/TerminalText.h"
#include "store/Store.h"

namespace {

// Every stored or typed text passes through this before it reaches the terminal.
std::string Shown(const std::string& text) { return terminaltext::Escaped(text); }

// Joins the two numbers with a hyphen: "D1" and "O2" give "D1-O2".
std::string Numbers(const RosterEntry& row) { return row.deviceNumber + "-" + row.officerNumber; }

}  // namespace

ExitStatus RosterRelease::Run(const Request& request) {
    // The kept form lets " ab12 " find the row stored as AB12.
    const std::string number = Roster::KeptNumber(request.deviceNumber);
    const auto row = m_store.FindDevice(number);
    const std::string device = Shown(number);
    if (!row) throw InputError("the store has no roster row " + device);
    // Free and the other non-Claimed states are refused with different messages: a free row has
    // nothing to release, and any other state means a recorder holds the numbers.
    if (row->state == RowState::Free)
        throw InputError("row " + device + " is free: there is no claim to release");
    if (row->state != RowState::Claimed) {
        throw InputError("row " + device + " is " + std::string(RowStates::Name(row->state)) +
                         ": the recorder " + Shown(row->unit) +
                         " holds its numbers, so it is never released");
    }
    m_out << Claim(*row) << '\n';
    // Unconfirmed runs stop here with BadInput, after printing the claim and the command to
    // confirm.
    if (!request.confirmed) {
        m_out
            << "Its numbers " << Shown(Numbers(*row))
            << " may have reached that recorder before its station stopped. Plug the recorder in and run "
               "velmora-provision show: when it carries them, the row is its own and stays claimed. When it "
               "does not, free the row with:\n  velmora-provision roster release "
            << device << " --yes\n";
        return ExitStatus::BadInput;
    }
    const std::string lost = Record(*row, request);
    // A non-empty text means the store freed the row but the audit log did not take the record.
    if (!lost.empty()) {
        m_out << "Row " << device << " is free again; the release is in the store only: " << Shown(lost)
              << '\n';
        return ExitStatus::Refused;
    }
    m_out << "Row " << device << " is free again; the release is recorded.\n";
    return ExitStatus::Done;
}

std::string RosterRelease::Claim(const RosterEntry& row) {
    return "Row " + Shown(row.deviceNumber) + " (officer " + Shown(row.officerNumber) +
           ") was claimed by station " + Shown(row.station) + ", operator " + Shown(row.operatorName) +
           ", at " + Shown(row.changedAt) + ", for the recorder then carrying " + Shown(row.unit) + ".";
}

// The store first: it frees the row and keeps the record in one transaction.
std::string RosterRelease::Record(const RosterEntry& row, const Request& request) {
    // The record carries the released claim's station, operator, unit and time, so the log shows
    // whose claim was undone.
    nlohmann::json record = RecordHeader::Begin(request.station, request.operatorName);
    record["event"] = "release";
    record["device_number"] = row.deviceNumber;
    record["officer_number"] = row.officerNumber;
    record["roster"] = {{"file", row.source},
                        {"line", row.line},
                        {"device_number", row.deviceNumber},
                        {"officer_number", row.officerNumber}};
    record["released_claim"] = {{"station", row.station},
                                {"operator", row.operatorName},
                                {"unit", row.unit},
                                {"since", row.changedAt}};
    record["verdict"] = "RELEASED";
    // Changed and Live throw before the journal or the audit log sees the record, so neither
    // records a release that did not happen.
    switch (m_store.ReleaseClaim(row, record)) {
    case Store::Release::Released:
        break;
    case Store::Release::Changed:
        throw InputError("row " + Shown(row.deviceNumber) + " changed meanwhile; nothing was released");
    case Store::Release::Live:
        throw InputError("station " + Shown(row.station) + " is still running and holds the claim on row " +
                         Shown(row.deviceNumber) +
                         "; a claim is released only once its station has stopped. Nothing was released");
    }
    // A journal that refuses the record only adds a warning on err; it never changes the result.
    if (request.journal && !AuditJournal::Send(record))
        m_err << "velmora-provision: the journal did not take the audit record\n";
    // Any exception from Append becomes the returned text, which Run reports with Refused.
    try {
        m_audit.Append(record);
    } catch (const std::exception& error) {
        return std::string("the audit record could not be written: ") + error.what();
    }
    return "";
}
