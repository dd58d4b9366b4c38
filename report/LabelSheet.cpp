#include "report/LabelSheet.h"

#include "report/QrCode.h"
#include "report/ReportText.h"
#include "report/ShiftReport.h"

namespace {

std::string Label(const UnitRow& unit) {
    using reporttext::Html;
    return "<div class=\"label\">" +
           QrCode::Svg(LabelSheet::CodeText(unit.deviceNumber, unit.officerNumber)) +
           "<div class=\"label-numbers\"><span class=\"caption\">Device</span><span class=\"device\">" +
           Html(unit.deviceNumber) + "</span><span class=\"caption\">Officer</span><span class=\"officer\">" +
           Html(unit.officerNumber) + "</span></div></div>\n";
}

}  // namespace

std::string LabelSheet::CodeText(const std::string& deviceNumber, const std::string& officerNumber) {
    return "Device " + deviceNumber + "\nOfficer " + officerNumber;
}

std::string LabelSheet::Render(const ShiftReport& report) {
    std::string labels;
    for (const UnitRow& unit : report.Units()) {
        if (unit.state != FinalState::Failed && !unit.deviceNumber.empty()) labels += Label(unit);
    }
    if (labels.empty()) return "";
    return "<section class=\"labels\">\n<h2>Labels</h2>\n<p class=\"cut\">Cut along the dashed lines and stick each label on its unit.</p>\n<div class=\"label-grid\">\n" +
           labels + "</div>\n</section>\n";
}
