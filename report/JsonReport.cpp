/*
 * Builds the JSON form of a shift report with nlohmann's ordered_json, so keys come out in the
 * order written here: range, generated time, summary, then one object per unit in ShiftReport's
 * unit order. Each unit object takes firmware, clocks, operator and station from its last attempt
 * and lists every attempt below them. Every time passes through ReportTime::UtcText, and an absent
 * optional becomes JSON null rather than a missing key.
 */
#include "report/JsonReport.h"

#include <nlohmann/json.hpp>

#include "report/ReportTime.h"
#include "report/ShiftReport.h"
#include "store/RecordJson.h"

namespace {

using Json = nlohmann::ordered_json;

// An open end of the range, or a report with no attempts, gives null, so readers always find the
// key.
Json TimeOrNull(const std::optional<std::int64_t>& ms) {
    return ms ? Json(ReportTime::UtcText(*ms)) : Json(nullptr);
}

Json NumberOrNull(const std::optional<long long>& number) { return number ? Json(*number) : Json(nullptr); }

// There is one count per entry of finalstate::kAll, so a state that no unit reached still appears,
// with 0.
Json Summary(const ShiftReport& report) {
    Json states = Json::object();
    for (const FinalState state : finalstate::kAll)
        states[std::string(finalstate::Key(state))] = report.Count(state);
    return {{"units", report.Units().size()},
            {"attempts", report.AttemptCount()},
            {"states", states},
            {"first_attempt", TimeOrNull(report.FirstMs())},
            {"last_attempt", TimeOrNull(report.LastMs())}};
}

Json Unit(const ShiftReport& report, const UnitRow& unit) {
    Json extra = Json::object();
    // Every unit gets every header seen anywhere in the report, with an empty string when none of
    // its attempts carries that header.
    for (const std::string& header : report.ExtraHeaders())
        extra[header] = ShiftReport::ExtraText(unit, header);
    Json attempts = Json::array();
    for (const ReportRecord& attempt : unit.attempts) {
        attempts.push_back({{"time", ReportTime::UtcText(attempt.timeMs)},
                            {"result", attempt.ok ? "ok" : "failed"},
                            {"reason", attempt.reason},
                            {"operator", attempt.operatorName},
                            {"station", attempt.station}});
    }
    const ReportRecord& last = unit.Last();
    return {{"device_number", unit.deviceNumber},
            {"officer_number", unit.officerNumber},
            {"state", finalstate::Key(unit.state)},
            {"state_text", finalstate::Words(unit.state)},
            {"extra", extra},
            {"firmware", last.firmware},
            {"clock_before_s", NumberOrNull(last.clockBeforeSeconds)},
            {"clock_after_s", NumberOrNull(last.clockAfterSeconds)},
            {"operator", last.operatorName},
            {"station", last.station},
            {"first_attempt", ReportTime::UtcText(unit.First().timeMs)},
            {"last_attempt", ReportTime::UtcText(last.timeMs)},
            {"attempts", attempts}};
}

}  // namespace

std::string JsonReport::Render(const ShiftReport& report) {
    Json units = Json::array();
    for (const UnitRow& unit : report.Units()) units.push_back(Unit(report, unit));
    const Json object = {{"range",
                          {{"since", TimeOrNull(report.Range().sinceMs)},
                           {"until", TimeOrNull(report.Range().untilMs)}}},
                         {"generated", ReportTime::UtcText(report.GeneratedMs())},
                         {"summary", Summary(report)},
                         {"units", units}};
    // The trailing newline makes the output end as a complete text line.
    return recordjson::Dump(object, 2) + "\n";
}
