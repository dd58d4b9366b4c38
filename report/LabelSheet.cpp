/*
 * Produces the label section of the HTML report in either target form, and the QR texts that the
 * rich-text printer needs. Labelled picks the units, and Render and CodeTexts both walk its list,
 * so the Nth code text belongs to the image "qr:N" that RichTextLabel writes. The browser form
 * embeds each code as SVG from QrCode::Svg, which can throw std::runtime_error. The rich-text form
 * leaves the pictures to the printer.
 */
#include "report/LabelSheet.h"

#include "report/QrCode.h"
#include "report/ReportText.h"
#include "report/ShiftReport.h"

namespace {

using reporttext::Html;

constexpr char kHeading[] = "<h2>Labels</h2>\n";
constexpr char kCut[] = "<p class=\"cut\">Cut along the dashed lines and stick each label on its unit.</p>\n";

std::string BrowserLabel(const UnitRow& unit) {
    return "<div class=\"label\">" +
           QrCode::Svg(LabelSheet::CodeText(unit.deviceNumber, unit.officerNumber)) +
           "<div class=\"label-numbers\"><span class=\"caption\">Device</span><span class=\"device\">" +
           Html(unit.deviceNumber) + "</span><span class=\"caption\">Officer</span><span class=\"officer\">" +
           Html(unit.officerNumber) + "</span></div></div>\n";
}

// A cell of the rich-text sheet: the code's picture beside the numbers.
std::string RichTextLabel(const UnitRow& unit, size_t index) {
    // index is the label's place in Labelled's list, which is the same place its text has in
    // CodeTexts.
    return "<td width=\"33%\"><table cellpadding=\"2\"><tr><td><img src=\"qr:" + std::to_string(index) +
           "\" width=\"80\" height=\"80\"></td><td><span style=\"font-size: 7pt\">DEVICE</span><br>"
           "<span style=\"font-size: 17pt; font-weight: bold\">" +
           Html(unit.deviceNumber) +
           "</span><br><span style=\"font-size: 7pt\">OFFICER</span><br>"
           "<span style=\"font-size: 15pt; font-weight: bold\">" +
           Html(unit.officerNumber) + "</span></td></tr></table></td>";
}

// A row opens at every kPerRow-th label and closes after the row's last cell or after the final
// label. With four labels, indexes 0 to 2 fill the first row, and index 3 alone opens and closes
// the second.
std::string RichTextSheet(const std::vector<const UnitRow*>& units) {
    std::string rows;
    for (size_t index = 0; index < units.size(); ++index) {
        if (index % LabelSheet::kPerRow == 0) rows += "<tr>";
        rows += RichTextLabel(*units[index], index);
        if (index % LabelSheet::kPerRow == LabelSheet::kPerRow - 1 || index + 1 == units.size())
            rows += "</tr>\n";
    }
    return "<table border=\"1\" style=\"border-style: dashed\" cellspacing=\"0\" cellpadding=\"6\" "
           "width=\"100%\">\n" +
           rows + "</table>\n";
}

}  // namespace

// Keeps, in the report's unit order, the units whose final state is not Failed and that have a
// device number. A unit known only by an officer number gets no label.
std::vector<const UnitRow*> LabelSheet::Labelled(const ShiftReport& report) {
    std::vector<const UnitRow*> units;
    for (const UnitRow& unit : report.Units()) {
        if (unit.state != FinalState::Failed && !unit.deviceNumber.empty()) units.push_back(&unit);
    }
    return units;
}

// Two lines, device then officer. An empty officer number leaves "Officer " with nothing after it.
std::string LabelSheet::CodeText(const std::string& deviceNumber, const std::string& officerNumber) {
    return "Device " + deviceNumber + "\nOfficer " + officerNumber;
}

std::vector<std::string> LabelSheet::CodeTexts(const ShiftReport& report) {
    std::vector<std::string> texts;
    for (const UnitRow* unit : Labelled(report))
        texts.push_back(CodeText(unit->deviceNumber, unit->officerNumber));
    return texts;
}

std::string LabelSheet::Render(const ShiftReport& report, HtmlReport::Target target) {
    const std::vector<const UnitRow*> units = Labelled(report);
    // With no labelled unit, the heading and the cut note are left out as well.
    if (units.empty()) return "";
    if (target == HtmlReport::Target::RichText) {
        return "<h2 style=\"page-break-before: always\">Labels</h2>\n" + std::string(kCut) +
               RichTextSheet(units);
    }
    std::string labels;
    for (const UnitRow* unit : units) labels += BrowserLabel(*unit);
    return "<section class=\"labels\">\n" + std::string(kHeading) + kCut + "<div class=\"label-grid\">\n" +
           labels + "</div>\n</section>\n";
}
