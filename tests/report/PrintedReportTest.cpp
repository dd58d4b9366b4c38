#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

#include "report/HtmlReport.h"
#include "report/LabelSheet.h"
#include "tests/report/ReportSamples.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempWorkDir.h"

// The HTML report printed by headless Chromium to PDF and drawn to PNG, and
// the result read back with poppler's tools (and zbar's, for the QR codes).
namespace {

std::string FirstInstalled(std::initializer_list<const char*> paths) {
    for (const char* path : paths) {
        if (access(path, X_OK) == 0) return path;
    }
    return "";
}

class PrintedReportTest : public TempWorkDir {
protected:
    void SetUp() override {
        TempWorkDir::SetUp();
        m_chromium = FirstInstalled({"/usr/bin/chromium-headless-shell", "/usr/bin/chromium"});
        m_folder = std::filesystem::current_path().string();
        WriteFile("report.html", HtmlReport::Render(reportsamples::MorningReport()));
    }

    // A program run to its end, stopped after two minutes should it hang.
    ProgramRun Run(std::vector<std::string> words) const {
        words.insert(words.begin(), {"/usr/bin/timeout", "120"});
        return ProgramRun::Execute(words, m_folder + "/out.txt", m_folder + "/err.txt");
    }

    // Chromium on the report, without a sandbox (tests may run as root) and
    // with every host name unresolvable: the page must need no network.
    ProgramRun Chromium(std::initializer_list<std::string> output) const {
        std::vector<std::string> words{m_chromium,
                                       "--headless",
                                       "--no-sandbox",
                                       "--disable-gpu",
                                       "--no-first-run",
                                       "--disable-background-networking",
                                       "--host-resolver-rules=MAP * ~NOTFOUND",
                                       "--user-data-dir=" + m_folder + "/profile"};
        words.insert(words.end(), output);
        words.push_back("file://" + m_folder + "/report.html");
        return Run(words);
    }

    // Both printed pages side by side, for people to look at:
    // <build>/screenshots/shift-report.png.
    void SavePicture() const {
        if (FirstInstalled({"/usr/bin/pdftoppm"}).empty() || FirstInstalled({"/usr/bin/convert"}).empty())
            return;
        const std::string folder = std::string(VELMORA_BUILD_DIR) + "/screenshots";
        std::filesystem::create_directories(folder);
        ASSERT_EQ(Run({"/usr/bin/pdftoppm", "-r", "80", "-png", "report.pdf", "page"}).status, 0);
        const ProgramRun join =
            Run({"/usr/bin/convert", "page-1.png", "page-2.png", "-bordercolor", "#8a8a8a", "-border",
                 "12x12", "+append", "+repage", folder + "/shift-report.png"});
        EXPECT_EQ(join.status, 0) << join.err;
    }

    std::string m_chromium;
    std::string m_folder;
};

TEST_F(PrintedReportTest, PrintsOnA4WithEveryUnitsNumbers) {
    if (m_chromium.empty()) GTEST_SKIP() << "Chromium is not installed (chromium-headless-shell or chromium)";
    if (FirstInstalled({"/usr/bin/pdfinfo"}).empty()) GTEST_SKIP() << "poppler-utils is not installed";
    const ProgramRun print =
        Chromium({"--no-pdf-header-footer", "--print-to-pdf=" + m_folder + "/report.pdf"});
    ASSERT_EQ(print.status, 0) << print.err;

    const ProgramRun info = Run({"/usr/bin/pdfinfo", "report.pdf"});
    std::smatch size;
    ASSERT_TRUE(std::regex_search(info.out, size, std::regex(R"(Page size: +([0-9.]+) x ([0-9.]+) pts)")))
        << info.out;
    // A4 is 595.28 x 841.89 points; Chromium rounds to whole device pixels.
    EXPECT_NEAR(std::stod(size[1]), 595.28, 1.0);
    EXPECT_NEAR(std::stod(size[2]), 841.89, 1.0);
    EXPECT_NE(info.out.find("Pages:           2"), std::string::npos)
        << "the table, then the labels: " << info.out;

    const std::string text = Run({"/usr/bin/pdftotext", "-layout", "report.pdf", "-"}).out;
    for (const ReportRecord& attempt : reportsamples::MorningShift()) {
        EXPECT_NE(text.find(attempt.deviceNumber), std::string::npos) << attempt.deviceNumber;
        EXPECT_NE(text.find(attempt.officerNumber), std::string::npos) << attempt.officerNumber;
    }
    EXPECT_NE(text.find("failed, then done on retry"), std::string::npos) << text;
    EXPECT_NE(text.find("<b>O'Brien</b>"), std::string::npos) << text;
    SavePicture();
}

TEST_F(PrintedReportTest, LabelsCarryQrCodesThatScan) {
    if (m_chromium.empty()) GTEST_SKIP() << "Chromium is not installed (chromium-headless-shell or chromium)";
    if (FirstInstalled({"/usr/bin/pdftoppm"}).empty()) GTEST_SKIP() << "poppler-utils is not installed";
    if (FirstInstalled({"/usr/bin/zbarimg"}).empty()) GTEST_SKIP() << "zbar-tools is not installed";
    ASSERT_EQ(Chromium({"--no-pdf-header-footer", "--print-to-pdf=" + m_folder + "/report.pdf"}).status, 0);
    // The labels' page at a printer's resolution.
    ASSERT_EQ(Run({"/usr/bin/pdftoppm", "-r", "150", "-f", "2", "-l", "2", "-singlefile", "-png",
                   "report.pdf", "labels"})
                  .status,
              0);
    const std::string codes = Run({"/usr/bin/zbarimg", "--raw", "-q", "labels.png"}).out;
    for (const char* unit : {"101", "102", "103", "105", "106", "107"}) {
        EXPECT_NE(codes.find(LabelSheet::CodeText(std::string("VR") + unit, std::string("000") + unit)),
                  std::string::npos)
            << unit << " in:\n"
            << codes;
    }
    EXPECT_EQ(codes.find("VR104"), std::string::npos) << "a failed unit gets no label";
}

TEST_F(PrintedReportTest, DrawsAPageThatIsNotBlank) {
    if (m_chromium.empty()) GTEST_SKIP() << "Chromium is not installed (chromium-headless-shell or chromium)";
    if (FirstInstalled({"/usr/bin/identify"}).empty()) GTEST_SKIP() << "ImageMagick is not installed";
    // An A4 page's width at 96 pixels to the inch.
    const ProgramRun draw =
        Chromium({"--hide-scrollbars", "--window-size=794,1123", "--screenshot=" + m_folder + "/report.png"});
    ASSERT_EQ(draw.status, 0) << draw.err;
    const ProgramRun colours = Run({"/usr/bin/identify", "-format", "%w %h %k", "report.png"});
    std::smatch numbers;
    ASSERT_TRUE(std::regex_match(colours.out, numbers, std::regex(R"((\d+) (\d+) (\d+))"))) << colours.out;
    EXPECT_EQ(numbers[1], "794");
    // Black text and rules on white, smoothed: many shades; a blank page has one.
    EXPECT_GT(std::stoi(numbers[3]), 16) << colours.out;
}

}  // namespace
