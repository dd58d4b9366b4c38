#include "report/AuditRecord.h"

#include <nlohmann/json.hpp>

#include <tuple>

#include "report/ReportTime.h"
#include "store/RecordJson.h"

namespace {

using Json = nlohmann::ordered_json;

std::string Text(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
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

// The numbers a unit is known by: those its roster row gives it, else those
// it was left with, else those it came with.
void ReadNumbers(const Json& record, ReportRecord& out) {
    const Json& roster = Roster(record);
    for (const auto& [object, device, officer] :
         {std::tuple{&roster, "device_number", "officer_number"},
          std::tuple{&record, "device_number_after", "officer_number_after"},
          std::tuple{&record, "device_number", "officer_number"}}) {
        out.deviceNumber = Text(*object, device);
        out.officerNumber = Text(*object, officer);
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
