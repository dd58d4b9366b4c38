#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/ReportRecord.h"
#include "report/ShiftReport.h"

namespace reportsamples {

// Milliseconds of a UTC time "2026-12-13T07:30:00Z".
std::int64_t Ms(const std::string& utc);
// An attempt at 2026-12-13 hh:mm UTC on the unit with these numbers.
ReportRecord Attempt(const std::string& hhmm, const std::string& device, const std::string& officer, bool ok,
                     const std::string& reason = "");
// A morning shift of eight units: done, done on a retry, failed, one whose
// numbers were never read, roster columns with an officer's name and unit.
std::vector<ReportRecord> MorningShift();
ShiftReport MorningReport();

}  // namespace reportsamples
