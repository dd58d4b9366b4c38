#include "report/AuditRecord.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

#include "report/ReportTime.h"
#include "store/RecordJson.h"

namespace {

using Json = nlohmann::ordered_json;

std::string Text(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool Flag(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

std::optional<long long> Number(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<long long>();
}

const Json& Roster(const Json& record) {
    static const Json kNone = Json::object();
    const auto found = record.find("roster");
    return found != record.end() && found->is_object() ? *found : kNone;
}

// The recorder was lost, or abandoned, while it was given its row's numbers:
// it may have taken them.
bool MayHaveTakenTheRowsNumbers(const Json& record) {
    const auto steps = record.find("steps");
    if (steps == record.end() || !steps->is_array()) return false;
    return std::any_of(steps->begin(), steps->end(), [](const Json& step) {
        const std::string result = step.is_object() ? Text(step, "result") : "";
        return Text(step, "step") == "store numbers" && (result == "lost" || result == "abandoned");
    });
}

// The numbers that tell which recorder an attempt was on. A roster row's
// numbers reach one recorder only: a recorder that took them, or may have, is
// known by them. Any other is known by the numbers it was left with, else
// those it came with; with a roster row those are the factory's, which fresh
// units share, so they tie the attempt to no other.
void ReadNumbers(const Json& record, ReportRecord& out) {
    const Json& roster = Roster(record);
    const bool hasRow = !Text(roster, "device_number").empty();
    if (hasRow && (Flag(roster, "stored") || MayHaveTakenTheRowsNumbers(record))) {
        out.deviceNumber = Text(roster, "device_number");
        out.officerNumber = Text(roster, "officer_number");
        return;
    }
    out.standsAlone = hasRow;
    for (const auto& [device, officer] : {std::pair{"device_number_after", "officer_number_after"},
                                          std::pair{"device_number", "officer_number"}}) {
        out.deviceNumber = Text(record, device);
        out.officerNumber = Text(record, officer);
        if (!out.deviceNumber.empty() || !out.officerNumber.empty()) return;
    }
}

void AddColumn(const Json& header, const Json& text, ReportRecord& out) {
    if (header.is_string() && text.is_string()) out.extraColumns.emplace_back(header, text);
}

// The roster row's other columns in the row's order: pairs [header, text], as
// the run writes them, or an object of header to text.
void ReadExtraColumns(const Json& record, ReportRecord& out) {
    const Json& roster = Roster(record);
    const auto columns = roster.find("columns");
    if (columns == roster.end()) return;
    if (columns->is_object()) {
        for (const auto& [header, text] : columns->items()) AddColumn(header, text, out);
        return;
    }
    if (!columns->is_array()) return;
    for (const Json& pair : *columns) {
        if (pair.is_array() && pair.size() == 2) AddColumn(pair[0], pair[1], out);
    }
}

}  // namespace

std::optional<ReportRecord> AuditRecord::Parse(std::string_view json) {
    const Json record = recordjson::ParseOrdered(json);
    if (!record.is_object()) return std::nullopt;
    const auto time = ReportTime::ParseRecorded(Text(record, "time"));
    if (!time) return std::nullopt;
    ReportRecord out;
    out.timeMs = *time;
    ReadNumbers(record, out);
    out.ok = Text(record, "verdict") == "OK";
    out.reason = Text(record, "reason");
    out.firmware = Text(record, "firmware");
    out.clockBeforeSeconds = Number(record, "clock_difference_before_s");
    out.clockAfterSeconds = Number(record, "clock_difference_after_s");
    out.operatorName = Text(record, "operator");
    if (out.operatorName.empty()) out.operatorName = Text(record, "user");
    out.station = Text(record, "station");
    if (out.station.empty()) out.station = Text(record, "host");
    ReadExtraColumns(record, out);
    out.rosterEvent = record.contains("event");
    return out;
}
