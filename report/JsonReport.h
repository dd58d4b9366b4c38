#pragma once

#include <string>

class ShiftReport;

// The report as one JSON object: the range, a summary (units per final state,
// attempts, time span) and every unit with its attempts. Times are UTC.
class JsonReport {
public:
    static std::string Render(const ShiftReport& report);
};
