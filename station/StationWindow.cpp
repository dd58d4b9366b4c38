#include "station/StationWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

#include "provision/Clock.h"
#include "station/DisplayText.h"
#include "station/RunPanel.h"
#include "station/SetupPanel.h"
#include "station/ShiftInputs.h"
#include "station/ShiftLoop.h"
#include "station/ShiftWarnings.h"
#include "station/UnitAdvice.h"
#include "station/VerdictView.h"

StationWindow::StationWindow(std::vector<std::string> languageFiles, QWidget* parent)
    : QMainWindow(parent),
      m_warnings(new QLabel(this)),
      m_panels(new QStackedWidget(this)),
      m_setup(new SetupPanel(
          std::move(languageFiles),
          [this](std::unique_ptr<ShiftInputs> inputs) { StartShift(std::move(inputs)); }, this)),
      m_run(new RunPanel(this)) {
    setWindowTitle(QStringLiteral("Velmora station"));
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
    connect(&m_run->EndButton(), &QPushButton::clicked, this, [this] {
        if (ShiftRunning()) {
            EndShift();
        } else {
            m_panels->setCurrentWidget(m_setup);
            m_setup->PasswordField().setFocus();
        }
    });
    resize(1100, 800);
}

// The loop goes first: it ends after the unit at hand, and nothing it posts
// reaches a window that is gone.
StationWindow::~StationWindow() { m_loop.reset(); }

template <typename Show>
void StationWindow::Post(Show show) {
    QMetaObject::invokeMethod(this, std::move(show), Qt::QueuedConnection);
}

void StationWindow::StartShift(std::unique_ptr<ShiftInputs> inputs) {
    m_loop.reset();
    m_inputs = std::move(inputs);
    m_ended = false;
    const StoreRoster* roster = m_inputs->ShiftRoster();
    m_run->Begin(roster ? std::optional<size_t>(roster->Free()) : std::nullopt, m_inputs->ExtraHeaders());
    setWindowTitle(QStringLiteral("Velmora station — ") + DisplayText::Of(m_inputs->OperatorName()));
    m_panels->setCurrentWidget(m_run);
    m_run->EndButton().setFocus();
    ShowWarnings();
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

void StationWindow::closeEvent(QCloseEvent* event) {
    if (!ShiftRunning()) {
        event->accept();
        return;
    }
    // A unit may be half written: the window closes once it is finished.
    m_closeWhenEnded = true;
    EndShift();
    event->ignore();
}

void StationWindow::ShowWarnings() {
    if (!m_inputs) return;
    const auto warnings = ShiftWarnings::List(m_inputs->ShiftProfile(), Clock::PcSynchronised(),
                                              m_run->RowsLeft(), time(nullptr));
    QString text;
    for (const std::string& warning : warnings)
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("\u26a0 ") +
                QString::fromStdString(warning);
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
        m_ended = true;
        m_run->ShowEnded(watchLost);
        if (m_inputs) m_inputs->Forget();
        Announce(QStringLiteral("The shift has ended: %1 done, %2 failed.")
                     .arg(m_run->Tally().Done())
                     .arg(m_run->Tally().Failed()));
        if (m_closeWhenEnded) close();
    });
}
