/*
 * The shift screen: a large prompt, the recorder at hand with its progress bar and its list of
 * steps, a verdict view beside them, a table of the shift's recorders, and counts beside the
 * report and end buttons. Begin resets all of it for a new shift. For each recorder, the code
 * expects ShowUnit first, then ShowRead and SetPlanned, an AddStep for each step, ShowOutcome and
 * ShowRemoval. ShowEnded turns the end button into a way back and shows the report buttons. The
 * results are kept in m_tally; after each outcome, the changed table row and the counts are drawn
 * from it.
 */
#include "station/RunPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "station/DisplayText.h"
#include "station/LargeType.h"
#include "station/UnitTable.h"
#include "station/VerdictView.h"

namespace {

QLabel* PlainLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    // Plain text keeps recorder and file texts from being read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // The screen reader reads the label's text as its name; this says what it is.
    label->setAccessibleDescription(name);
    return label;
}

}  // namespace

RunPanel::RunPanel(QWidget* parent)
    : QWidget(parent),
      m_prompt(PlainLabel(this, QStringLiteral("What to do now"))),
      m_unit(PlainLabel(this, QStringLiteral("Recorder at hand"))),
      m_steps(new QListWidget(this)),
      m_progress(new QProgressBar(this)),
      m_verdict(new VerdictView(this)),
      m_table(new UnitTable(this)),
      m_counts(PlainLabel(this, QStringLiteral("Counts"))),
      m_end(new QPushButton(this)),
      m_openReport(new QPushButton(QStringLiteral("&Open the shift report"), this)),
      m_printReport(new QPushButton(QStringLiteral("&Print the shift report"), this)) {
    // The prompt is 2.5 times the desktop size and bold; the unit and counts labels are 1.8 / 1.5
    // = 1.2 times.
    LargeType::Apply(*m_prompt, LargeType::kPrompt, true);
    LargeType::Apply(*m_unit, LargeType::kReason / 1.5);
    LargeType::Apply(*m_counts, LargeType::kReason / 1.5, true);
    m_steps->setAccessibleName(QStringLiteral("Steps"));
    m_progress->setAccessibleName(QStringLiteral("Progress"));
    auto* unitColumn = new QVBoxLayout;
    unitColumn->addWidget(m_unit);
    unitColumn->addWidget(m_progress);
    unitColumn->addWidget(m_steps, 1);
    auto* unitRow = new QHBoxLayout;
    unitRow->addLayout(unitColumn, 1);
    unitRow->addWidget(m_verdict, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_counts, 1);
    for (QPushButton* report : {m_openReport, m_printReport}) {
        // The accessible name is the label without its mnemonic marker: "&Open the shift report"
        // gives "Open the shift report".
        report->setAccessibleName(report->text().remove(QLatin1Char('&')));
        bottom->addWidget(report);
    }
    bottom->addWidget(m_end);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addLayout(unitRow, 2);
    layout->addWidget(m_table, 1);
    layout->addLayout(bottom);
}

void RunPanel::Begin(std::optional<size_t> rosterRows, const std::vector<std::string>& extraHeaders) {
    // Every figure of a previous shift is dropped, so the counts start from zero.
    m_tally = ShiftTally();
    m_finished = 0;
    m_rosterRows = rosterRows;
    m_table->Reset(extraHeaders);
    m_verdict->Clear();
    m_steps->clear();
    m_unit->clear();
    m_progress->setValue(0);
    SetEndButton(QStringLiteral("&End the shift after this recorder"));
    // The report buttons stay hidden until ShowEnded.
    SetReportButtons(false);
    ShowCounts();
    ShowWaiting();
}

void RunPanel::ShowWaiting() { m_prompt->setText(QStringLiteral("Plug in a recorder.")); }

void RunPanel::ShowUnit(unsigned number) {
    m_prompt->setText(QStringLiteral("Working on it: leave it plugged in."));
    m_unit->setText(QStringLiteral("Recorder %1 of this shift").arg(number));
    m_steps->clear();
    m_progress->setValue(0);
    m_verdict->Clear();
}

void RunPanel::ShowRead(const std::string& summary) {
    // Keeps the text before the first colon and puts the summary after it: "Recorder 3 of this
    // shift" becomes "Recorder 3 of this shift: " followed by the summary, and a second call
    // replaces the summary.
    m_unit->setText(m_unit->text().section(QLatin1Char(':'), 0, 0) + QStringLiteral(": ") +
                    DisplayText::Of(summary));
}

// SetPlanned must come before AddStep, or the steps fill a bar with the default maximum.
void RunPanel::SetPlanned(size_t total) { m_progress->setMaximum(static_cast<int>(total)); }

void RunPanel::AddStep(const std::string& step, bool ok, const std::string& detail) {
    // Each step starts with a check mark or a cross; the detail follows a dash, and both texts
    // pass through DisplayText.
    QString text = (ok ? QStringLiteral("\u2714 ") : QStringLiteral("\u2718 ")) + DisplayText::Of(step);
    if (!detail.empty()) text += QStringLiteral(" — ") + DisplayText::Of(detail);
    m_steps->addItem(text);
    m_steps->scrollToBottom();
    // The value is held at the maximum, so steps beyond the plan leave the bar full instead of
    // overflowing it.
    m_progress->setValue(std::min(m_progress->value() + 1, m_progress->maximum()));
}

void RunPanel::ShowOutcome(const UnitOutcome& outcome) {
    ++m_finished;
    // The row that Record answers is the only table row redrawn.
    const size_t row = m_tally.Record(outcome);
    m_table->ShowEntry(m_tally.Entries()[row], row);
    // A Done verdict fills the bar even when fewer steps arrived than were planned.
    if (outcome.verdict == UnitOutcome::Verdict::Done) m_progress->setValue(m_progress->maximum());
    m_verdict->Show(outcome);
    ShowCounts();
}

void RunPanel::ShowRemoval() { m_prompt->setText(QStringLiteral("Unplug it.")); }

void RunPanel::ShowStopping() {
    // The button stays disabled until SetEndButton enables it again, from ShowEnded or Begin.
    m_end->setEnabled(false);
    m_prompt->setText(QStringLiteral("Stopping after this recorder."));
}

void RunPanel::ShowEnded(bool watchLost) {
    SetEndButton(QStringLiteral("Back to the set-&up"));
    SetReportButtons(true);
    m_prompt->setText(watchLost ? QStringLiteral("Recorders can no longer be noticed: the shift has ended.")
                                : QStringLiteral("The shift has ended."));
}

void RunPanel::SetEndButton(const QString& text) {
    m_end->setText(text);
    // The accessible name drops the mnemonic "&" so that the screen reader speaks the plain text.
    m_end->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    m_end->setEnabled(true);
}

void RunPanel::SetReportButtons(bool shown) {
    m_openReport->setVisible(shown);
    m_printReport->setVisible(shown);
}

void RunPanel::ShowCounts() {
    const std::optional<size_t> left = RowsLeft();
    m_counts->setText(QStringLiteral("Done: %1   Failed: %2   Left: %3")
                          .arg(m_tally.Done())
                          .arg(m_tally.Failed())
                          .arg(left ? QString::number(*left) : QStringLiteral("–")));
}
