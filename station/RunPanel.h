#pragma once

#include <QWidget>
#include <optional>

#include "station/ShiftTally.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class UnitTable;
class VerdictView;

// The shift at work: what to do now in large type, the unit at hand with each
// step and a progress bar, its verdict, this shift's units and the counts.
class RunPanel : public QWidget {
public:
    explicit RunPanel(QWidget* parent = nullptr);

    // rosterRows: empty without a roster; extraHeaders: the roster's other columns.
    void Begin(std::optional<size_t> rosterRows, const std::vector<std::string>& extraHeaders);
    void ShowWaiting();
    void ShowUnit(unsigned number);
    void ShowRead(const std::string& summary);
    void SetPlanned(size_t total);
    void AddStep(const std::string& step, bool ok, const std::string& detail);
    void ShowOutcome(const UnitOutcome& outcome);
    void ShowRemoval();
    void ShowStopping();
    void ShowEnded(bool watchLost);

    const ShiftTally& Tally() const { return m_tally; }
    // Units that got a verdict in this shift, retries and returns included.
    unsigned Finished() const { return m_finished; }
    std::optional<size_t> RowsLeft() const { return m_tally.Left(m_rosterRows); }
    QLabel& Prompt() { return *m_prompt; }
    QLabel& Counts() { return *m_counts; }
    QListWidget& Steps() { return *m_steps; }
    QProgressBar& Progress() { return *m_progress; }
    VerdictView& Verdict() { return *m_verdict; }
    UnitTable& Table() { return *m_table; }
    // Ends the shift while it runs; back to the set-up once it has ended.
    QPushButton& EndButton() { return *m_end; }
    // The shift's report, once the shift has ended.
    QPushButton& OpenReportButton() { return *m_openReport; }
    QPushButton& PrintReportButton() { return *m_printReport; }

private:
    void ShowCounts();
    void SetEndButton(const QString& text);
    void SetReportButtons(bool shown);

    ShiftTally m_tally;
    unsigned m_finished = 0;
    std::optional<size_t> m_rosterRows;
    QLabel* m_prompt;
    QLabel* m_unit;
    QListWidget* m_steps;
    QProgressBar* m_progress;
    VerdictView* m_verdict;
    UnitTable* m_table;
    QLabel* m_counts;
    QPushButton* m_end;
    QPushButton* m_openReport;
    QPushButton* m_printReport;
};
