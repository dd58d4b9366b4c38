/*
 * Builds the CSV text of a ShiftReport. The byte-order mark comes first, then a header row of the
 * two number columns, the report's extra headers and the fixed column names, then one row per
 * unit. Each row takes the first-attempt time from the unit's first attempt and every other column
 * from its last. Text cells go through CsvText; counts, clock numbers and times are written as
 * they are produced.
 */
#include "report/CsvReport.h"

#include <vector>

#include "report/ReportText.h"
#include "report/ReportTime.h"
#include "report/ShiftReport.h"

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kLineEnd[] = "\r\n";

// A missing number gives an empty cell, not 0.
std::string NumberCell(const std::optional<long long>& number) {
    return number ? std::to_string(*number) : "";
}

void AddRow(std::string& out, const std::vector<std::string>& cells) {
    // Cells are separated by commas with no leading comma, and every row ends with CRLF.
    for (size_t index = 0; index < cells.size(); ++index) out += (index ? "," : "") + cells[index];
    out += kLineEnd;
}

}  // namespace

std::string CsvReport::Render(const ShiftReport& report) {
    using reporttext::CsvText;
    std::string out = kByteOrderMark;
    std::vector<std::string> header{"device_number", "officer_number"};
    for (const std::string& extra : report.ExtraHeaders()) header.push_back(CsvText(extra));
    for (const char* name : {"state", "attempts", "firmware", "clock_before_s", "clock_after_s", "operator",
                             "station", "first_attempt", "last_attempt", "reason"}) {
        header.push_back(name);
    }
    AddRow(out, header);
    for (const UnitRow& unit : report.Units()) {
        const ReportRecord& last = unit.Last();
        std::vector<std::string> cells{CsvText(unit.deviceNumber), CsvText(unit.officerNumber)};
        for (const std::string& extra : report.ExtraHeaders())
            cells.push_back(CsvText(ShiftReport::ExtraText(unit, extra)));
        cells.insert(cells.end(),
                     {CsvText(finalstate::Words(unit.state)), std::to_string(unit.attempts.size()),
                      CsvText(last.firmware), NumberCell(last.clockBeforeSeconds),
                      NumberCell(last.clockAfterSeconds), CsvText(last.operatorName), CsvText(last.station),
                      ReportTime::LocalText(unit.First().timeMs), ReportTime::LocalText(last.timeMs),
                      CsvText(last.ok ? "" : last.reason)});
        AddRow(out, cells);
    }
    return out;
}
