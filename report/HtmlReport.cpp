/*
 * Renders the shift report as one HTML page: a print style sheet, a line on the time range, a row
 * of counts, the unit table and LabelSheet's labels. With the RichText target, the summary and
 * table carry their borders as inline attributes instead of relying on the sheet. Record texts go
 * through Html, while numbers and formatted times are inserted directly.
 */
#include "report/HtmlReport.h"

#include <utility>
#include <vector>

#include "report/LabelSheet.h"
#include "report/ReportText.h"
#include "report/ReportTime.h"
#include "report/ShiftReport.h"

namespace {

using reporttext::Html;

// The body is 186 mm wide, A4's 210 mm less two 12 mm margins, which fits three 60 mm labels plus
// two 3 mm gaps. The thead display repeats the header on every printed page, tr break-inside keeps
// each unit on one page, and .labels starts the labels on a new page.
constexpr char kStyle[] = R"(
@page { size: A4; margin: 12mm; }
* { box-sizing: border-box; }
body { font: 8.5pt "Liberation Sans", Arial, sans-serif; color: #000; margin: 0; }
@media screen { body { width: 186mm; margin: 8mm auto; } }
h1 { font-size: 16pt; margin: 0 0 1mm; }
h2 { font-size: 12pt; margin: 0 0 1mm; }
p.cut { margin: 0 0 3mm; }
p.range { margin: 0 0 3mm; }
.summary { display: flex; gap: 3mm; margin: 0 0 4mm; }
.summary div { border: 0.3mm solid #000; padding: 1.5mm 3mm; }
.summary b { display: block; font-size: 14pt; }
table.units { width: 100%; border-collapse: collapse; }
table.units thead { display: table-header-group; }
table.units th { text-align: left; border-bottom: 0.5mm solid #000; padding: 1mm; }
table.units td { border-bottom: 0.2mm solid #888; padding: 1mm; vertical-align: top; overflow-wrap: break-word; }
table.units tr { break-inside: avoid; }
.numbers { font-weight: bold; font-size: 10pt; white-space: nowrap; }
.nowrap { white-space: nowrap; }
.state-failed .state { font-weight: bold; text-transform: uppercase; }
.reason { display: block; font-size: 7.5pt; }
.empty { font-style: italic; }
.labels { break-before: page; }
.label-grid { display: grid; grid-template-columns: repeat(3, 60mm); gap: 3mm; }
.label { display: flex; align-items: center; gap: 2mm; height: 34mm; padding: 2mm;
         border: 0.3mm dashed #000; break-inside: avoid; }
.label svg.qr { width: 26mm; height: 26mm; flex: none; }
.label-numbers { display: flex; flex-direction: column; min-width: 0; overflow-wrap: anywhere; }
.caption { font-size: 7pt; text-transform: uppercase; }
.device { font-size: 17pt; font-weight: bold; line-height: 1.1; }
.officer { font-size: 15pt; font-weight: bold; line-height: 1.1; }
)";

// Only positive values get a plus sign; negatives keep their minus: 5 gives +5 s, 0 gives 0 s, -3
// gives -3 s.
std::string Signed(long long number) { return (number > 0 ? "+" : "") + std::to_string(number) + " s"; }

std::string ClockText(const ReportRecord& record) {
    // Without a before value the cell stays empty, even when an after value exists.
    if (!record.clockBeforeSeconds) return "";
    std::string text = Signed(*record.clockBeforeSeconds);
    // For example "+5 s → 0 s".
    if (record.clockAfterSeconds) text += " \u2192 " + Signed(*record.clockAfterSeconds);
    return text;
}

// Cell does not escape: html must already be markup-safe.
std::string Cell(const std::string& html, const char* kind = nullptr) {
    return std::string("<td") + (kind ? std::string(" class=\"") + kind + "\"" : "") + ">" + html + "</td>";
}

std::string RangeText(const ShiftReport& report) {
    const auto& range = report.Range();
    std::string text = "Attempts";
    if (range.sinceMs) text += " from " + ReportTime::LocalText(*range.sinceMs);
    if (range.untilMs) text += " until " + ReportTime::LocalText(*range.untilMs);
    // Only when neither bound is set does the range read as every shift recorded.
    if (!range.sinceMs && !range.untilMs) text += " of every shift recorded";
    if (report.FirstMs()) {
        text += "; the first at " + ReportTime::LocalText(*report.FirstMs()) + ", the last at " +
                ReportTime::LocalText(*report.LastMs());
    }
    return text + ". Made " + ReportTime::LocalText(report.GeneratedMs()) + ".";
}

std::string SummaryBox(const std::string& caption, size_t count) {
    return "<div><b>" + std::to_string(count) + "</b>" + caption + "</div>";
}

// The counts and their captions: units, each final state, attempts.
std::vector<std::pair<std::string, size_t>> Counts(const ShiftReport& report) {
    // The order is fixed: units, then each final state in kAll order, then attempts.
    std::vector<std::pair<std::string, size_t>> counts{{"units", report.Units().size()}};
    for (const FinalState state : finalstate::kAll)
        counts.emplace_back(std::string(finalstate::Words(state)), report.Count(state));
    counts.emplace_back("attempts", report.AttemptCount());
    return counts;
}

std::string Summary(const ShiftReport& report, HtmlReport::Target target) {
    if (target == HtmlReport::Target::RichText) {
        std::string cells;
        for (const auto& [caption, count] : Counts(report)) {
            cells += "<td><span style=\"font-size: 14pt; font-weight: bold\">" + std::to_string(count) +
                     "</span><br>" + caption + "</td>";
        }
        return "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><tr>" + cells +
               "</tr></table>\n<p></p>\n";
    }
    std::string boxes;
    for (const auto& [caption, count] : Counts(report)) boxes += SummaryBox(caption, count);
    return "<section class=\"summary\">" + boxes + "</section>\n";
}

std::string HeaderRow(const ShiftReport& report) {
    std::string row = "<tr><th>Device</th><th>Officer</th>";
    for (const std::string& header : report.ExtraHeaders()) row += "<th>" + Html(header) + "</th>";
    return row +
           "<th>State</th><th>Tries</th><th>Firmware</th><th>Clock</th><th>Operator</th><th>Station</th>"
           "<th>Last try</th></tr>";
}

std::string UnitRowHtml(const ShiftReport& report, const UnitRow& unit) {
    const ReportRecord& last = unit.Last();
    // A unit with neither number gets one cell spanning both columns instead of two empty ones.
    const bool identified = !unit.deviceNumber.empty() || !unit.officerNumber.empty();
    // The row class state-<key> is what .state-failed in the style sheet matches to bold and
    // capitalise a failed state.
    std::string row = "<tr class=\"state-" + std::string(finalstate::Key(unit.state)) + "\">";
    row += identified ? Cell(Html(unit.deviceNumber), "numbers") + Cell(Html(unit.officerNumber), "numbers")
                      : "<td colspan=\"2\" class=\"empty\">numbers not read</td>";
    for (const std::string& header : report.ExtraHeaders())
        row += Cell(Html(ShiftReport::ExtraText(unit, header)));
    std::string state = "<span class=\"state\">" + Html(finalstate::Words(unit.state)) + "</span>";
    // The reason is shown under the state only when the last attempt failed.
    if (!last.ok) state += "<span class=\"reason\">" + Html(last.reason) + "</span>";
    row += Cell(state) + Cell(std::to_string(unit.attempts.size())) + Cell(Html(last.firmware)) +
           Cell(ClockText(last), "nowrap") + Cell(Html(last.operatorName)) + Cell(Html(last.station)) +
           Cell(ReportTime::LocalText(last.timeMs), "nowrap");
    return row + "</tr>\n";
}

std::string UnitTable(const ShiftReport& report, HtmlReport::Target target) {
    // With no units, a single sentence replaces the whole table, header included.
    if (report.Units().empty()) return "<p class=\"empty\">No recorder was provisioned in this time.</p>\n";
    // Rich text draws no cell border of a style sheet's: the table's own attributes do.
    const char* drawn = target == HtmlReport::Target::RichText
                            ? " border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\""
                            : "";
    std::string table = "<table class=\"units\"" + std::string(drawn) + ">\n<thead>" + HeaderRow(report) +
                        "</thead>\n<tbody>\n";
    for (const UnitRow& unit : report.Units()) table += UnitRowHtml(report, unit);
    return table + "</tbody>\n</table>\n";
}

}  // namespace

// The parts appear in order: range, summary, unit table, then the label sheet, which gets the same
// target.
std::string HtmlReport::Render(const ShiftReport& report, Target target) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Shift report</title>\n"
           "<style>" +
           std::string(kStyle) + "</style>\n</head>\n<body>\n<h1>Shift report</h1>\n<p class=\"range\">" +
           RangeText(report) + "</p>\n" + Summary(report, target) + UnitTable(report, target) +
           LabelSheet::Render(report, target) + "</body>\n</html>\n";
}
