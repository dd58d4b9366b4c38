/*
 * Builds the sample records the report tests share. One helper turns a UTC text into milliseconds,
 * and another fills one attempt with fixed firmware, clock, operator and station values. The
 * morning shift lists nine attempts on eight units, and the morning report wraps them into a
 * report over an eight-hour range.
 */
#include "tests/report/ReportSamples.h"

#include "report/ReportTime.h"

namespace reportsamples {

// A time the parser refuses becomes -1 rather than an empty value, so a malformed sample time
// shows up as a wrong moment in the tests.
std::int64_t Ms(const std::string& utc) { return ReportTime::ParseRecorded(utc).value_or(-1); }

ReportRecord Attempt(const std::string& hhmm, const std::string& device, const std::string& officer, bool ok,
                     const std::string& reason) {
    ReportRecord record;
    record.timeMs = Ms("2026-12-13T" + hhmm + ":00Z");
    record.deviceNumber = device;
    record.officerNumber = officer;
    record.ok = ok;
    record.reason = reason;
    record.firmware = "VR-1.0.1 2024-05-17";
    record.clockBeforeSeconds = -3;
    // Only a successful attempt gets a clock after provisioning. Failed ones leave it unset, which
    // the formats show as empty or null.
    if (ok) record.clockAfterSeconds = 0;
    record.operatorName = "Dana Whitfield";
    record.station = "desk-2";
    return record;
}

std::vector<ReportRecord> MorningShift() {
    struct Unit {
        const char* hhmm;
        const char* device;
        const char* officer;
        const char* name;
        const char* team;
        bool ok;
        const char* reason;
    };
    // The second unit's numbers appear twice, a failure and then a success, which is why nine
    // attempts make eight units.
    const Unit units[] = {
        {"06:02", "VR101", "000101", "Ada Okafor", "North", true, ""},
        {"06:05", "VR102", "000102", "Ben Lindqvist", "North", false, "write gps: the recorder was lost"},
        {"06:07", "VR103", "000103", "Chloe <b>O'Brien</b> & Söhne", "South", true, ""},
        {"06:09", "VR102", "000102", "Ben Lindqvist", "North", true, ""},
        {"06:12", "VR104", "000104", "=HYPERLINK(\"x\")", "South", false,
         "read back differs: gps is 0 (Off), not 1 (On)"},
        {"06:15", "", "", "", "", false, "login: the recorder refused it"},
        {"06:18", "VR105", "000105", "Eli Moreau", "East", true, ""},
        {"06:21", "VR106", "000106", "Farah Haddad", "East", true, ""},
        {"06:24", "VR107", "000107", "Gus Petrov", "West", true, ""},
    };
    std::vector<ReportRecord> records;
    for (const Unit& unit : units) {
        ReportRecord record = Attempt(unit.hhmm, unit.device, unit.officer, unit.ok, unit.reason);
        // Roster columns are set only when a name is given, so the attempt with no numbers carries
        // none.
        if (unit.name[0] != '\0') record.extraColumns = {{"name", unit.name}, {"team", unit.team}};
        records.push_back(record);
    }
    return records;
}

// The range runs from 06:00 to 14:00 UTC and covers all nine attempts.
ShiftReport MorningReport() {
    return ShiftReport(MorningShift(), {Ms("2026-12-13T06:00:00Z"), Ms("2026-12-13T14:00:00Z")},
                       Ms("2026-12-13T14:05:00Z"));
}

}  // namespace reportsamples
