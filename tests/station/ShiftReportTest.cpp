/*
 * UI tests of the end-of-shift report. Two shifts run one after the other in the fixture's station
 * window, each provisioning one unit. The tests then check that the opened or printed report
 * covers only the second shift. SetUp points XDG_RUNTIME_DIR at a private scratch directory, which
 * is where the opened report is expected to land. Printing falls back to saving a PDF, whose text
 * and label code are checked with external tools when they are installed.
 */
#include <sys/stat.h>
#include <QDialog>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPushButton>
#include <QStatusBar>

#include <cstring>
#include <filesystem>

#include "report/LabelSheet.h"
#include "station/RunPanel.h"
#include "station/SetupPanel.h"
#include "station/StationWindow.h"
#include "tests/station/StationFixture.h"

namespace {

// The window announces this prefix followed by the report's path; the test strips it by its length
// to get the path.
constexpr char kReportAt[] = "No program opened the shift report; it is at ";

// Two shifts one after the other, each with one unit: the report of a shift
// is made of the store's records from its beginning on.
class ShiftReportTest : public StationFixture {
protected:
    void SetUp() override {
        StationFixture::SetUp();
        // The directory is created with mode 0700 and then exported as the runtime directory,
        // replacing any inherited value because overwrite is 1.
        std::filesystem::create_directory(Scratch("run"));
        chmod(Scratch("run").c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", Scratch("run").c_str(), 1);
    }

    void TearDown() override {
        // Unset before the base teardown so the scratch path does not reach later tests in the
        // same process.
        unsetenv("XDG_RUNTIME_DIR");
        StationFixture::TearDown();
    }

    RunPanel& Run() { return Window().Run(); }

    // A shift that provisions the unit holding idText and ends.
    void RunShiftOf(const std::string& idText) {
        StartShift();
        ASSERT_FALSE(HasFatalFailure());
        // The report button is checked while the shift is running, to show that it appears only
        // once the shift has ended.
        EXPECT_FALSE(Run().OpenReportButton().isVisible()) << "the report comes once the shift has ended";
        PlugFresh(idText);
        // Waits for exactly one finished unit, then ends the shift and waits until it has really
        // stopped before detaching the recorder.
        ASSERT_TRUE(WaitUntil([&] { return Run().Finished() == 1; }));
        Window().EndShift();
        ASSERT_TRUE(WaitUntil([&] { return !Window().ShiftRunning(); }));
        Control({"detach"});
    }

    void RunTwoShifts() {
        RunShiftOf("VR101-000000");
        // An ASSERT failing inside RunShiftOf only returns from that helper, so the fatal failure
        // is checked here before the second shift starts.
        ASSERT_FALSE(HasFatalFailure());
        Run().EndButton().click();
        RunShiftOf("VR102-000000");
    }

    // The status bar's accessible name holds the latest announcement, which is read here as text.
    QString Announced() { return Window().statusBar()->accessibleName(); }
};

TEST_F(ShiftReportTest, OpensThisShiftsReportFromAPrivateFile) {
    RunTwoShifts();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Run().OpenReportButton().isVisible());
    Run().OpenReportButton().click();
    // The test platform has no program to open files: the window says where the report is.
    ASSERT_TRUE(Announced().startsWith(QString::fromLatin1(kReportAt))) << Announced().toStdString();
    const std::string path = Announced().mid(static_cast<int>(std::strlen(kReportAt))).toStdString();
    EXPECT_EQ(std::filesystem::path(path).parent_path(), Scratch("run") + "/velmora");
    struct stat info {};
    // lstat does not follow symbolic links, so the S_ISREG and 0600 checks apply to the path
    // itself.
    ASSERT_EQ(lstat(path.c_str(), &info), 0) << path;
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    const std::string page = ReadFile(path);
    EXPECT_NE(page.find("<html"), std::string::npos);
    EXPECT_NE(page.find("VR102"), std::string::npos) << "this shift's unit";
    EXPECT_NE(page.find("000102"), std::string::npos);
    EXPECT_NE(page.find("Officer 102"), std::string::npos) << "the roster's other column";
    EXPECT_EQ(page.find("VR101"), std::string::npos) << "the unit of the shift before";
}

TEST_F(ShiftReportTest, PrintsToAPdfFileWhereThereIsNoPrinter) {
    RunTwoShifts();
    ASSERT_FALSE(HasFatalFailure());
    Run().PrintReportButton().click();
    // A print dialog means a real printer is present, and the PDF path cannot be tested on that
    // machine.
    if (Window().findChild<QPrintDialog*>()) GTEST_SKIP() << "this computer has a printer";
    auto* dialog = Window().findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr) << "the window asks where to save the PDF";
    const std::string pdf = Scratch("report.pdf");
    dialog->selectFile(QString::fromStdString(pdf));
    // QFileDialog's accept is protected, so it is called through the public QDialog::accept, which
    // still reaches the file dialog's override.
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(Announced(), QStringLiteral("The shift report is printed."));
    EXPECT_EQ(ReadFile(pdf).substr(0, 5), "%PDF-");
    if (!std::filesystem::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
    const ProgramRun text =
        ProgramRun::Execute({"/usr/bin/pdftotext", pdf, "-"}, Scratch("text.out"), Scratch("text.err"));
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("VR102"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("VR101"), std::string::npos) << text.out;
    // The label's code, drawn as a picture on a page of its own, scans.
    if (!std::filesystem::exists("/usr/bin/zbarimg")) GTEST_SKIP() << "zbar-tools is not installed";
    // Only page 2 is rasterised, at 150 dpi. With -singlefile the output is labels.png, with no
    // page-number suffix.
    const ProgramRun page = ProgramRun::Execute({"/usr/bin/pdftoppm", "-r", "150", "-f", "2", "-l", "2",
                                                 "-singlefile", "-png", pdf, Scratch("labels")},
                                                Scratch("page.out"), Scratch("page.err"));
    ASSERT_EQ(page.status, 0) << page.err;
    const ProgramRun codes = ProgramRun::Execute({"/usr/bin/zbarimg", "--raw", "-q", Scratch("labels.png")},
                                                 Scratch("codes.out"), Scratch("codes.err"));
    // zbarimg --raw prints each decoded code on its own line, hence the trailing newline.
    EXPECT_EQ(codes.out, LabelSheet::CodeText("VR102", "000102") + "\n");
}

}  // namespace
