#pragma once

#include <string>

class ShiftReport;

// The report as one printable A4 page in HTML: a summary, a table with one row
// per unit, and the sheet of labels. Self-contained: its style is inline, its
// QR codes are inline SVG, it has no script and fetches nothing. Times are the
// PC's local time.
class HtmlReport {
public:
    static std::string Render(const ShiftReport& report);
};
