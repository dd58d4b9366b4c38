/*
 * Turns a snapshot into a profile. Each parameter that has a getter and a value in range goes into
 * Values at its index, and every other read parameter is listed in leftOut with a reason. The time
 * zone is checked on its own, and Profile::Write produces the text.
 */
#include "provision/ExportedProfile.h"

#include "device/ParamRanges.h"
#include "device/ParamTable.h"
#include "provision/Clock.h"
#include "session/Session.h"

namespace {

std::string OutOfRange(const char* name, uint32_t value, int highest) {
    return std::string(name) + ": " + std::to_string(value) + " is out of range (0 to " +
           std::to_string(highest) + ")";
}

}  // namespace

ExportedProfile ExportedProfile::Of(const Snapshot& snapshot, const ItemTexts& texts) {
    ExportedProfile exported;
    Profile::Values values;
    for (size_t index = 0; index < param::RowCount; ++index) {
        const param::Param& param = param::kParams[index];
        const auto& value = snapshot.values[index];
        // Parameters with no getter are neither exported nor listed.
        if (!param.get) continue;
        if (!value) {
            exported.leftOut.push_back(std::string(param.name) + ": not read from the recorder");
        } else if (param.group == param::Group::Second && *value == param.count) {
            exported.leftOut.push_back(std::string(param.name) + ": not supported by this recorder");
        } else if (*value >= param.count) {
            exported.leftOut.push_back(OutOfRange(param.name, *value, static_cast<int>(param.count) - 1));
        } else {
            values[index] = static_cast<int>(*value);
        }
    }
    const auto& zone = snapshot.values[param::kTimezoneIndex];
    if (!zone) {
        exported.leftOut.push_back("time zone: not read from the recorder");
    } else if (*zone > static_cast<uint32_t>(param::kTimezoneMax)) {
        // The zone is only listed here; the hours passed to Write come from
        // Clock::RecorderZoneHours in every case.
        exported.leftOut.push_back(OutOfRange("time zone", *zone, param::kTimezoneMax));
    }
    exported.text = Profile::Write(values, Clock::RecorderZoneHours(snapshot), texts);
    return exported;
}
