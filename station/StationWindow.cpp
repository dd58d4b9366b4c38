/*
 * Builds the station window and joins it to the shift loop. The set-up panel's callback starts a
 * shift, which makes a ShiftLoop with this window as its listener; each listener call arrives on
 * the loop's thread and is queued by Post onto the window's thread before it touches a widget.
 * Ending is asked, not forced: EndShift and closing the window ask the loop to stop after the unit
 * at hand, and ShiftEnded marks the shift over, forgets the inputs and closes the window when that
 * was asked. Once the shift has ended, the report is made from the store, then opened by the
 * desktop or printed.
 */
#include "station/StationWindow.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include "provision/Clock.h"
#include "session/PcClock.h"
#include "station/DisplayText.h"
#include "station/ReportFile.h"
#include "station/ReportPrinter.h"
#include "station/RunPanel.h"
#include "station/SetupPanel.h"
#include "station/ShiftInputs.h"
#include "station/ShiftLoop.h"
#include "station/ShiftReportPage.h"
#include "station/ShiftWarnings.h"
#include "station/UnitAdvice.h"
#include "station/VerdictView.h"
#include "store/UtcStamp.h"

StationWindow::StationWindow(std::vector<std::string> languageFiles, QWidget* parent)
    : QMainWindow(parent),
      m_warnings(new QLabel(this)),
      m_panels(new QStackedWidget(this)),
      m_setup(new SetupPanel(
          std::move(languageFiles),
          [this](std::unique_ptr<ShiftInputs> inputs) { StartShift(std::move(inputs)); }, this)),
      m_run(new RunPanel(this)) {
    setWindowTitle(QStringLiteral("Velmora station"));
    // Plain text, so a warning is never read as markup.
    m_warnings->setTextFormat(Qt::PlainText);
    m_warnings->setWordWrap(true);
    m_warnings->setAccessibleName(QStringLiteral("Warnings"));
    m_warnings->setStyleSheet(
        QStringLiteral("QLabel { background: #ffe082; color: #000000; padding: 6px; }"));
    m_warnings->hide();
    m_panels->addWidget(m_setup);
    m_panels->addWidget(m_run);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(m_warnings);
    layout->addWidget(m_panels, 1);
    setCentralWidget(central);
    statusBar()->setAccessibleName(QStringLiteral("Status"));
    // The one button ends a running shift; once it has ended, it goes back to the set-up panel
    // with the password field in focus for the next shift.
    connect(&m_run->EndButton(), &QPushButton::clicked, this, [this] {
        if (ShiftRunning()) {
            EndShift();
        } else {
            m_panels->setCurrentWidget(m_setup);
            m_setup->PasswordField().setFocus();
        }
    });
    connect(&m_run->OpenReportButton(), &QPushButton::clicked, this, [this] { OpenReport(); });
    connect(&m_run->PrintReportButton(), &QPushButton::clicked, this, [this] { PrintReport(); });
    resize(1100, 800);
}

// The loop goes first: it ends after the unit at hand, and nothing it posts
// reaches a window that is gone.
StationWindow::~StationWindow() { m_loop.reset(); }

template <typename Show>
void StationWindow::Post(Show show) {
    // Queued, so the lambda runs on the window's thread and never on the loop's.
    QMetaObject::invokeMethod(this, std::move(show), Qt::QueuedConnection);
}

void StationWindow::StartShift(std::unique_ptr<ShiftInputs> inputs) {
    // The old loop is destroyed first, which waits for its thread, before the inputs it refers to
    // are replaced.
    m_loop.reset();
    m_inputs = std::move(inputs);
    m_ended = false;
    // Stamped before the loop starts, so the report takes in every record of this shift.
    m_shiftBegan = UtcStamp::Now();
    const StoreRoster* roster = m_inputs->ShiftRoster();
    // Without a roster the run panel gets no count of rows.
    m_run->Begin(roster ? std::optional<size_t>(roster->Free()) : std::nullopt, m_inputs->ExtraHeaders());
    setWindowTitle(QStringLiteral("Velmora station — ") + DisplayText::Of(m_inputs->OperatorName()));
    m_panels->setCurrentWidget(m_run);
    m_run->EndButton().setFocus();
    ShowWarnings();
    // The base is private, so the conversion is made here inside the class.
    ShiftListener& listener = *this;
    m_loop = std::make_unique<ShiftLoop>(*m_inputs, listener);
    m_loop->Start();
}

void StationWindow::EndShift() {
    if (!ShiftRunning()) return;
    m_run->ShowStopping();
    Announce(QStringLiteral("Stopping after this recorder."));
    m_loop->RequestEnd();
}

std::optional<ShiftReportPage::Page> StationWindow::ReportPage(HtmlReport::Target target) {
    // Empty before any shift and while one runs: the report is only of a shift that has ended.
    if (!m_inputs || ShiftRunning()) return std::nullopt;
    try {
        return ShiftReportPage::Render(*m_inputs->Request().store, m_shiftBegan, m_inputs->Request().station,
                                       target);
    } catch (const std::exception& error) {
        Announce(QStringLiteral("The shift report cannot be made: ") + DisplayText::Of(error.what()));
        return std::nullopt;
    }
}

void StationWindow::OpenReport() {
    const auto page = ReportPage(HtmlReport::Target::Browser);
    if (!page) return;
    // One file per shift, named by when it began: opened again, it is replaced.
    QString name =
        QStringLiteral("shift-report-") + QString::fromStdString(m_shiftBegan) + QStringLiteral(".html");
    // Colons in the stamp become dashes in the file name.
    name.replace(QLatin1Char(':'), QLatin1Char('-'));
    try {
        const QString path = QString::fromStdString(ReportFile::Write(name.toStdString(), page->html));
        // False when no program took the file; its path is then announced so it can be opened by
        // hand.
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
            Announce(QStringLiteral("The shift report is open."));
        } else {
            Announce(QStringLiteral("No program opened the shift report; it is at ") +
                     DisplayText::Of(path.toStdString()));
        }
    } catch (const std::exception& error) {
        Announce(QStringLiteral("The shift report cannot be written: ") + DisplayText::Of(error.what()));
    }
}

void StationWindow::PrintReport() {
    const auto page = ReportPage(HtmlReport::Target::RichText);
    if (!page) return;
    // Shared, since the dialogs' callbacks run after this call returns and must keep the printer
    // alive.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // The dialogs are opened, not run, so that the window goes on answering.
    if (!QPrinterInfo::availablePrinters().isEmpty()) {
        auto* dialog = new QPrintDialog(printer.get(), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Printing starts only once the dialog is accepted; a cancel prints nothing.
        connect(dialog, &QDialog::accepted, this, [this, page, printer] { PrintTo(*page, *printer); });
        dialog->open();
        return;
    }
    auto* dialog = new QFileDialog(this, QStringLiteral("No printer: save the shift report as PDF"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    // The printer is turned to PDF output only once a path is chosen.
    connect(dialog, &QFileDialog::fileSelected, this, [this, page, printer](const QString& path) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        PrintTo(*page, *printer);
    });
    dialog->open();
}

void StationWindow::PrintTo(const ShiftReportPage::Page& page, QPrinter& printer) {
    Announce(ReportPrinter::Print(page.html, page.codeTexts, printer)
                 ? QStringLiteral("The shift report is printed.")
                 : QStringLiteral("The shift report could not be printed."));
}

void StationWindow::closeEvent(QCloseEvent* event) {
    if (!ShiftRunning()) {
        event->accept();
        return;
    }
    // A unit may be half written: the window closes once it is finished.
    m_closeWhenEnded = true;
    EndShift();
    // The close is refused for now; ShiftEnded closes the window once the loop is done.
    event->ignore();
}

void StationWindow::ShowWarnings() {
    if (!m_inputs) return;
    const auto warnings = ShiftWarnings::List(m_inputs->ShiftProfile(), Clock::PcSynchronised(),
                                              m_run->RowsLeft(), PcClock::Now());
    QString text;
    for (const std::string& warning : warnings)
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("\u26a0 ") +
                QString::fromStdString(warning);
    // When the same warnings are shown already, nothing changes and nothing is spoken, so each
    // unit's end does not repeat them.
    if (text == m_warnings->text() && m_warnings->isVisible() == !text.isEmpty()) return;
    m_warnings->setText(text);
    m_warnings->setVisible(!text.isEmpty());
    if (!text.isEmpty()) Announce(text);
}

// The status bar's name changes with every message, so the screen reader
// speaks it, a repeated one too.
void StationWindow::Announce(const QString& text) {
    statusBar()->showMessage(text);
    statusBar()->setAccessibleName(QString());
    statusBar()->setAccessibleName(text);
}

void StationWindow::WaitingForRecorder() {
    Post([this] {
        m_run->ShowWaiting();
        // Said only while no verdict is held, so the last unit's spoken verdict is not
        // overwritten.
        if (m_run->Verdict().Spoken().isEmpty()) Announce(QStringLiteral("Plug in a recorder."));
    });
}

void StationWindow::UnitStarted(unsigned number) {
    Post([this, number] {
        m_run->ShowUnit(number);
        Announce(QStringLiteral("Recorder %1: working on it.").arg(number));
    });
}

void StationWindow::UnitRead(const std::string& summary) {
    Post([this, summary] { m_run->ShowRead(summary); });
}

void StationWindow::StepsPlanned(size_t total) {
    Post([this, total] { m_run->SetPlanned(total); });
}

void StationWindow::StepFinished(const std::string& step, bool ok, const std::string& detail) {
    Post([this, step, ok, detail] { m_run->AddStep(step, ok, detail); });
}

void StationWindow::UnitFinished(const UnitOutcome& outcome) {
    Post([this, outcome] {
        m_run->ShowOutcome(outcome);
        // The verdict is said last, so that a new warning does not cover it.
        ShowWarnings();
        Announce(m_run->Verdict().Spoken());
    });
}

void StationWindow::WaitingForRemoval() {
    Post([this] { m_run->ShowRemoval(); });
}

void StationWindow::ShiftEnded(bool watchLost) {
    Post([this, watchLost] {
        // Set here on the window's thread, so ShiftRunning turns false only after every earlier
        // message has been shown.
        m_ended = true;
        m_run->ShowEnded(watchLost);
        if (m_inputs) m_inputs->Forget();
        Announce(QStringLiteral("The shift has ended: %1 done, %2 failed.")
                     .arg(m_run->Tally().Done())
                     .arg(m_run->Tally().Failed()));
        // A close refused while the shift ran is carried out now, after the last unit.
        if (m_closeWhenEnded) close();
    });
}
