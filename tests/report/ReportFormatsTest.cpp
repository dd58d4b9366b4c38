/*
 * Checks the three renderings of one shift report against fixed expected text: CSV rows with their
 * quoting and formula guard, JSON with its summary and per-attempt detail, and HTML in both its
 * browser form and the rich-text form with numbered code images. Every test but the last renders
 * the shared morning sample, so counts such as eight units, nine attempts and six labels all come
 * from that sample. Two small helpers count substrings and split CRLF lines.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "report/CsvReport.h"
#include "report/HtmlReport.h"
#include "report/JsonReport.h"
#include "report/LabelSheet.h"
#include "store/RecordJson.h"
#include "tests/report/ReportSamples.h"

// The suite runs with TZ=Europe/Berlin: 06:05 UTC is 07:05 local.
namespace {

// Counts non-overlapping matches, because the search resumes past each whole match: "aa" is found
// twice in "aaaa", not three times.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Splits on CRLF only. A trailing piece with no CRLF after it is dropped, and a bare LF stays
// inside its line.
std::vector<std::string> CsvLines(const std::string& csv) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < csv.size();) {
        const size_t end = csv.find("\r\n", start);
        if (end == std::string::npos) break;
        lines.push_back(csv.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(CsvReportTest, OneRowPerUnitWithItsRosterColumns) {
    const std::string csv = CsvReport::Render(reportsamples::MorningReport());
    // The UTF-8 byte order mark leads the file and is stripped before the lines are split.
    ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    const std::vector<std::string> lines = CsvLines(csv.substr(3));
    // A header plus one row per unit: eight units come from nine attempts, since the retried
    // unit's two attempts share a row.
    ASSERT_EQ(lines.size(), 9U) << csv;
    // Nine LFs against nine CRLF-split lines means no LF appears except as part of a line end.
    EXPECT_EQ(Occurrences(csv, "\n"), 9U) << "every line ends in CRLF";
    EXPECT_EQ(lines[0],
              "device_number,officer_number,name,team,state,attempts,firmware,clock_before_s,clock_after_s,"
              "operator,station,first_attempt,last_attempt,reason");
    // The state text holds a comma, so it is quoted. The times are local, the two attempts four
    // minutes apart, and the reason is empty because the last attempt succeeded.
    EXPECT_EQ(lines[2],
              "VR102,000102,Ben Lindqvist,North,\"failed, then done on retry\",2,VR-1.0.1 2024-05-17,-3,0,"
              "Dana Whitfield,desk-2,2026-12-13 07:05,2026-12-13 07:09,");
    // The roster name starts with '=', so it gets a leading apostrophe, and its inner quotes are
    // doubled inside the field's quotes. The failed attempt leaves clock_after_s empty.
    EXPECT_EQ(
        lines[4],
        "VR104,000104,\"'=HYPERLINK(\"\"x\"\")\",South,failed,1,VR-1.0.1 2024-05-17,-3,,Dana Whitfield,desk-2,"
        "2026-12-13 07:12,2026-12-13 07:12,\"read back differs: gps is 0 (Off), not 1 (On)\"");
    // The attempt that read no numbers has empty number and roster columns but still its state,
    // times and reason.
    EXPECT_EQ(lines[5],
              ",,,,failed,1,VR-1.0.1 2024-05-17,-3,,Dana Whitfield,desk-2,2026-12-13 07:15,2026-12-13 07:15,"
              "login: the recorder refused it");
}

// Range bounds and attempt times come out in UTC with milliseconds, unlike the CSV's local
// minutes. units[1] is the retried unit, and it holds both of its attempts in time order.
TEST(JsonReportTest, SummaryAndEveryAttempt) {
    const auto json = nlohmann::json::parse(JsonReport::Render(reportsamples::MorningReport()));
    EXPECT_EQ(json["range"]["since"], "2026-12-13T06:00:00.000Z");
    EXPECT_EQ(json["range"]["until"], "2026-12-13T14:00:00.000Z");
    const auto& summary = json["summary"];
    EXPECT_EQ(summary["units"], 8);
    EXPECT_EQ(summary["attempts"], 9);
    EXPECT_EQ(summary["states"], nlohmann::json({{"done", 5}, {"done-on-retry", 1}, {"failed", 2}}));
    EXPECT_EQ(summary["first_attempt"], "2026-12-13T06:02:00.000Z");
    EXPECT_EQ(summary["last_attempt"], "2026-12-13T06:24:00.000Z");
    const auto& retried = json["units"][1];
    EXPECT_EQ(retried["device_number"], "VR102");
    EXPECT_EQ(retried["state"], "done-on-retry");
    EXPECT_EQ(retried["state_text"], "failed, then done on retry");
    EXPECT_EQ(retried["extra"], nlohmann::json({{"name", "Ben Lindqvist"}, {"team", "North"}}));
    ASSERT_EQ(retried["attempts"].size(), 2U);
    EXPECT_EQ(retried["attempts"][0]["result"], "failed");
    EXPECT_EQ(retried["attempts"][0]["reason"], "write gps: the recorder was lost");
    EXPECT_EQ(retried["attempts"][1]["result"], "ok");
    // The fifth unit failed, so its clock after provisioning was never set and is written as null.
    EXPECT_EQ(json["units"][4]["clock_after_s"], nullptr);
}

// JSON as records are written: the bytes kept with the escape that gives them back.
TEST(JsonReportTest, TextThatIsNoUtf8IsKeptAsItsBytes) {
    // A standard JSON parser reads the escaped firmware as some other valid text, while
    // recordjson::Parse turns the escape back into the single original byte.
    ReportRecord record = reportsamples::Attempt("06:00", "VR101", "000101", true);
    record.firmware = "VR\xff";
    const std::string text = JsonReport::Render(ShiftReport({record}, {}, 0));
    EXPECT_EQ(nlohmann::json::parse(text)["units"][0]["firmware"], "VR\xEE\xBF\xBF");
    EXPECT_EQ(recordjson::Parse(text)["units"][0]["firmware"], "VR\xff");
}

TEST(HtmlReportTest, APrintablePageThatFetchesNothing) {
    const std::string html = HtmlReport::Render(reportsamples::MorningReport());
    EXPECT_NE(html.find("@page { size: A4;"), std::string::npos);
    // Adjacent string literals join, so the last needle is the full event-handler attribute.
    for (const char* fetchesOrRuns :
         {"<script", "http:", "https:", "src=", "url(", "@import", "<link", "<img", "<iframe", "<object",
          "on"
          "error="}) {
        EXPECT_EQ(html.find(fetchesOrRuns), std::string::npos) << fetchesOrRuns;
    }
    // The roster's text is shown, never taken as markup.
    EXPECT_NE(html.find("Chloe &lt;b&gt;O&#39;Brien&lt;/b&gt; &amp; Söhne"), std::string::npos);
    // One table row per unit, whatever its state.
    EXPECT_EQ(Occurrences(html, "<tr class=\"state-"), 8U);
    EXPECT_NE(html.find("numbers not read"), std::string::npos);
    EXPECT_NE(html.find("read back differs: gps is 0 (Off), not 1 (On)"), std::string::npos);
    // The clock offsets before and after, -3 and 0 seconds in the sample, are joined by an arrow.
    EXPECT_NE(html.find("-3 s \u2192 0 s"), std::string::npos);
}

TEST(HtmlReportTest, LabelsOnlyForUnitsThatEndedWell) {
    const std::string html = HtmlReport::Render(reportsamples::MorningReport());
    // Five units done at once and one done on retry get labels. The two failed units get none.
    EXPECT_EQ(Occurrences(html, "<div class=\"label\">"), 6U);
    EXPECT_EQ(Occurrences(html, "<svg class=\"qr\""), 6U);
    EXPECT_NE(html.find("<span class=\"device\">VR102</span>"), std::string::npos);
    EXPECT_EQ(html.find("<span class=\"device\">VR104</span>"), std::string::npos);
}

// For Qt's rich text, which draws neither SVG nor a style sheet's grid: each
// label's code is an image the printer adds, named by its place among the
// labels, and the tables draw their own borders, three labels to a row.
TEST(HtmlReportTest, RichTextNamesOneCodeImagePerLabel) {
    const ShiftReport report = reportsamples::MorningReport();
    const std::string html = HtmlReport::Render(report, HtmlReport::Target::RichText);
    // CodeTexts lists the codes in label order, so index 1 is the second unit that ended well. The
    // image names qr:0 to qr:5 must each appear once, and none may appear past the last.
    const std::vector<std::string> codes = LabelSheet::CodeTexts(report);
    ASSERT_EQ(codes.size(), 6U);
    EXPECT_EQ(codes[1], LabelSheet::CodeText("VR102", "000102"));
    for (size_t index = 0; index < codes.size(); ++index)
        EXPECT_EQ(Occurrences(html, "<img src=\"qr:" + std::to_string(index) + "\""), 1U) << index;
    EXPECT_EQ(html.find("qr:6"), std::string::npos);
    EXPECT_EQ(html.find("<svg"), std::string::npos);
    EXPECT_EQ(Occurrences(html, "<tr class=\"state-"), 8U);
    EXPECT_NE(html.find("<table class=\"units\" border=\"1\""), std::string::npos);
    // Six labels at three to a row make two rows, each opened by a cell a third of the table wide.
    EXPECT_EQ(Occurrences(html, "<tr><td width=\"33%\">"), 2U) << "six labels, three to a row";
    EXPECT_NE(html.find("page-break-before: always\">Labels"), std::string::npos);
}

TEST(HtmlReportTest, AnEmptyShiftSaysSoAndHasNoLabels) {
    // With no records and no range, the page shows its empty-shift sentence in place of units, and
    // the labels section is left out.
    const std::string html = HtmlReport::Render(ShiftReport({}, {}, 0));
    EXPECT_NE(html.find("No recorder was provisioned in this time."), std::string::npos);
    EXPECT_EQ(html.find("class=\"labels\""), std::string::npos);
}

}  // namespace
