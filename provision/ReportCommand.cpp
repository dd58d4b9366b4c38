/*
 * Implements the report subcommand: AddTo declares its options into its own members, Run parses
 * --since and --until into a range, and the records are read from the audit log or the store. Each
 * source is parsed with AuditRecord::Parse, filtered to the range, counted when unreadable, and
 * collected into a ShiftReport. The report is then rendered as CSV, HTML or JSON on standard
 * output.
 */
#include "provision/ReportCommand.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <ctime>
#include <ostream>
#include <stdexcept>

#include "provision/AuditLog.h"
#include "provision/InputError.h"
#include "provision/StoreCommands.h"
#include "report/AuditRecord.h"
#include "report/CsvReport.h"
#include "report/HtmlReport.h"
#include "report/JsonReport.h"
#include "report/ReportText.h"
#include "report/ReportTime.h"
#include "report/ShiftReport.h"
#include "store/RecordJson.h"

namespace {

constexpr char kTimeHelp[] =
    "a date (2026-12-13), a date and time (2026-12-13T08:30, local time unless it ends in Z or an offset "
    "such as +01:00), today or yesterday";

// Open ends of a range, as the store compares record times: before and after every record.
constexpr char kEarliest[] = "0000";
constexpr char kLatest[] = "9999";

// Milliseconds since the epoch, passed to ShiftReport as the report's present time.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// An empty option is an open end. Day::Start and Day::End decide which end of a bare date is
// taken, so --until 2026-12-13 covers that whole day. The current time is passed for words such as
// today and yesterday.
std::optional<std::int64_t> TypedTime(const std::string& option, const std::string& text,
                                      ReportTime::Day day) {
    if (text.empty()) return std::nullopt;
    const auto ms = ReportTime::ParseTyped(text, std::time(nullptr), day);
    if (!ms) {
        // The text is passed through reporttext::Printable before it goes into the message.
        throw InputError(option + ": \"" + reporttext::Printable(text) + "\" is no time; give " + kTimeHelp);
    }
    return ms;
}

}  // namespace

ReportCommand::ReportCommand(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {}

void ReportCommand::AddTo(CLI::App& app) {
    CLI::App* report = app.add_subcommand(
        "report", "the shift report: one row per recorder with its final state, a summary and labels");
    report->add_option("--since", m_since, std::string("attempts from TIME on: ") + kTimeHelp);
    report->add_option("--until", m_until, "attempts before TIME; a date takes in that whole day");
    // With no --format, m_format stays empty and Run renders CSV.
    report->add_option("--format", m_format, "csv (default), html (a printable A4 page with labels) or json")
        ->check(CLI::IsMember({"csv", "html", "json"}));
    report->add_flag("--from-audit-log", m_fromAuditLog,
                     "read the audit log (--audit) instead of the store (--store)");
}

bool ReportCommand::Chosen(const CLI::App& app) const { return app.got_subcommand("report"); }

// For example, --since today --until yesterday gives since at or after until and is rejected,
// while --since and --until on the same date pass, because until takes that day's end.
ReportRange ReportCommand::Range() const {
    ReportRange range{TypedTime("--since", m_since, ReportTime::Day::Start),
                      TypedTime("--until", m_until, ReportTime::Day::End)};
    if (range.sinceMs && range.untilMs && *range.sinceMs >= *range.untilMs)
        throw InputError("--since must be before --until");
    return range;
}

// Each audit log line is parsed. Lines without a time are counted and reported once; lines outside
// the range are dropped without a word. A log that cannot be read becomes InputError.
ShiftReport ReportCommand::Read(const AuditLog& audit, const ReportRange& range, std::ostream& err) {
    std::vector<ReportRecord> records;
    size_t unreadable = 0;
    try {
        audit.ReadLines([&](const std::string& line) {
            const auto record = AuditRecord::Parse(line);
            if (!record) {
                ++unreadable;
            } else if (range.Contains(record->timeMs)) {
                records.push_back(*record);
            }
        });
    } catch (const std::runtime_error& error) {
        throw InputError(error.what());
    }
    if (unreadable > 0) {
        err << "velmora-provision: " << unreadable << (unreadable == 1 ? " line" : " lines") << " of "
            << reporttext::Printable(audit.Path()) << " left out: no audit record with a time\n";
    }
    return ShiftReport(std::move(records), range, NowMs());
}

// The store is asked for records between the range's UTC texts, or the open ends, and each record
// is checked again against the range in milliseconds. Store failures become InputError.
ShiftReport ReportCommand::ReadStore(const std::string& storeOption, const ReportRange& range,
                                     std::ostream& err) {
    const auto store = StoreCommands::Open(storeOption);
    std::vector<Store::Record> stored;
    try {
        stored = store->Records(range.sinceMs ? ReportTime::UtcText(*range.sinceMs) : kEarliest,
                                range.untilMs ? ReportTime::UtcText(*range.untilMs) : kLatest);
    } catch (const std::exception& error) {
        throw InputError(std::string("the store cannot be read: ") + error.what());
    }
    std::vector<ReportRecord> records;
    size_t unreadable = 0;
    for (const Store::Record& entry : stored) {
        auto record =
            entry.record.is_object() ? AuditRecord::Parse(recordjson::Dump(entry.record)) : std::nullopt;
        if (!record) {
            ++unreadable;
            continue;
        }
        // A record made without the row's columns takes them from the row.
        if (record->extraColumns.empty()) {
            for (const auto& [header, text] : entry.rosterExtra.items()) {
                // Only string values are copied; other values in the row's extra columns are
                // skipped.
                if (text.is_string()) record->extraColumns.emplace_back(header, text.get<std::string>());
            }
        }
        if (range.Contains(record->timeMs)) records.push_back(std::move(*record));
    }
    if (unreadable > 0) {
        err << "velmora-provision: " << unreadable << (unreadable == 1 ? " record" : " records") << " of "
            << reporttext::Printable(store->Location().Describe()) << " left out: no record with a time\n";
    }
    return ShiftReport(std::move(records), range, NowMs());
}

ExitStatus ReportCommand::Run(const std::string& storeOption, const AuditLog& audit) const {
    const ReportRange range = Range();
    const ShiftReport report =
        m_fromAuditLog ? Read(audit, range, m_err) : ReadStore(storeOption, range, m_err);
    if (m_format == "html") {
        m_out << HtmlReport::Render(report);
    } else if (m_format == "json") {
        m_out << JsonReport::Render(report);
    } else {
        m_out << CsvReport::Render(report);
    }
    // Flushed before testing the stream, so a failed write to standard output ends with BadInput
    // instead of Done.
    m_out.flush();
    if (!m_out) throw InputError("the report could not be written to standard output");
    return ExitStatus::Done;
}
