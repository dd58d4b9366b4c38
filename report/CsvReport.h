#pragma once

#include <string>

class ShiftReport;

// The report as CSV for a spreadsheet: UTF-8 with a byte-order mark (so that
// spreadsheets read it as UTF-8), a header row, one row per unit, CRLF line
// ends. Times are the PC's local time.
class CsvReport {
public:
    static std::string Render(const ShiftReport& report);
};
