#pragma once

#include <string>

class ShiftReport;

// The report as one printable A4 page in HTML: a summary, a table with one row
// per unit, and the sheet of labels. Self-contained: its style is inline, it
// has no script and fetches nothing. Times are the PC's local time.
class HtmlReport {
public:
    enum class Target {
        // A browser's page: QR codes as inline SVG, laid out by its style.
        Browser,
        // Qt's rich text, which knows neither SVG nor a grid: tables with
        // borders drawn, and each QR code an image "qr:N", N the unit's place
        // among the labels, that the printer adds (LabelSheet::CodeTexts).
        RichText,
    };

    static std::string Render(const ShiftReport& report, Target target = Target::Browser);
};
