#pragma once

#include <string>

class ShiftReport;

// The sheet of labels to stick on the units that ended well: device and
// officer numbers in large type beside a QR code of both, in boxes with
// dashed edges to cut along, three to a row, on pages of their own.
class LabelSheet {
public:
    // The sheet as an HTML section; empty when no unit ended well.
    static std::string Render(const ShiftReport& report);
    // What a unit's QR code says.
    static std::string CodeText(const std::string& deviceNumber, const std::string& officerNumber);
};
