#pragma once

#include <string>
#include <vector>

#include "report/HtmlReport.h"

class ShiftReport;
struct UnitRow;

// The sheet of labels to stick on the units that ended well: device and
// officer numbers in large type beside a QR code of both, in boxes with
// dashed edges to cut along, three to a row, on pages of their own.
class LabelSheet {
public:
    static constexpr int kPerRow = 3;

    // The sheet as an HTML section; empty when no unit ended well.
    static std::string Render(const ShiftReport& report, HtmlReport::Target target);
    // What each label's QR code says, in the labels' order.
    static std::vector<std::string> CodeTexts(const ShiftReport& report);
    // What a unit's QR code says.
    static std::string CodeText(const std::string& deviceNumber, const std::string& officerNumber);

private:
    static std::vector<const UnitRow*> Labelled(const ShiftReport& report);
};
