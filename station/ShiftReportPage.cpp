/*
 * Builds this shift's report page from the store: records from the shift's start on whose station
 * field matches are parsed into report records, given the roster row's columns where they lack
 * their own, and handed to ShiftReport with a range open at the end. HtmlReport renders the page
 * for the chosen target, and LabelSheet gives the texts of its QR codes.
 */
#include "station/ShiftReportPage.h"

#include <chrono>
#include <utility>
#include <vector>

#include "report/AuditRecord.h"
#include "report/HtmlReport.h"
#include "report/LabelSheet.h"
#include "report/ReportTime.h"
#include "report/ShiftReport.h"
#include "store/RecordJson.h"
#include "store/Store.h"

namespace {

// After any record's time: the records up to now.
constexpr char kOpenEnd[] = "9999";

// Milliseconds since the epoch by the system clock, handed to the report as the present time.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool OfStation(const nlohmann::json& record, const std::string& station) {
    if (!record.is_object()) return false;
    const auto found = record.find("station");
    return found != record.end() && found->is_string() && found->get<std::string>() == station;
}

}  // namespace

ShiftReportPage::Page ShiftReportPage::Render(Store& store, const std::string& began,
                                              const std::string& station, HtmlReport::Target target) {
    std::vector<ReportRecord> records;
    for (const Store::Record& stored : store.Records(began, kOpenEnd)) {
        if (!OfStation(stored.record, station)) continue;
        // The stored JSON is dumped and parsed again as an audit record; one that does not parse
        // is left out rather than failing the report.
        auto record = AuditRecord::Parse(recordjson::Dump(stored.record));
        if (!record) continue;
        // A record made without the row's columns takes them from the row.
        if (record->extraColumns.empty()) {
            for (const auto& [header, text] : stored.rosterExtra.items()) {
                if (text.is_string()) record->extraColumns.emplace_back(header, text.get<std::string>());
            }
        }
        records.push_back(std::move(*record));
    }
    // No end to the range: the report runs up to now.
    const ReportRange range{ReportTime::ParseRecorded(began), std::nullopt};
    const ShiftReport report(std::move(records), range, NowMs());
    return {HtmlReport::Render(report, target), LabelSheet::CodeTexts(report)};
}
