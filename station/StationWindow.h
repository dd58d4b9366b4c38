#pragma once

#include <QMainWindow>
#include <memory>
#include <optional>
#include <string>

#include "station/ShiftListener.h"
#include "station/ShiftReportPage.h"

class QLabel;
class QPrinter;
class QStackedWidget;
class RunPanel;
class SetupPanel;
class ShiftInputs;
class ShiftLoop;

// The station window: the set-up panel, then the run panel while a shift runs
// on its own thread; a warning bar above both and a status bar that the screen
// reader announces. What the shift loop tells arrives on the loop's thread and
// is shown on the window's.
class StationWindow : public QMainWindow, private ShiftListener {
public:
    explicit StationWindow(std::vector<std::string> languageFiles, QWidget* parent = nullptr);
    ~StationWindow() override;

    SetupPanel& Setup() { return *m_setup; }
    RunPanel& Run() { return *m_run; }
    QLabel& Warnings() { return *m_warnings; }
    // Ends the shift after the unit at hand.
    void EndShift();
    bool ShiftRunning() const { return m_loop != nullptr && !m_ended; }
    // The report of the shift that has ended: written to a private file and
    // opened by the desktop; or printed, as a PDF file where there is no printer.
    void OpenReport();
    void PrintReport();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void StartShift(std::unique_ptr<ShiftInputs> inputs);
    void ShowWarnings();
    void Announce(const QString& text);
    // The report's page; empty, with the reason announced, when the store fails.
    std::optional<ShiftReportPage::Page> ReportPage(HtmlReport::Target target);
    void PrintTo(const ShiftReportPage::Page& page, QPrinter& printer);
    // Runs show on the window's thread, later; dropped once the window is gone.
    template <typename Show>
    void Post(Show show);

    void WaitingForRecorder() override;
    void UnitStarted(unsigned number) override;
    void UnitRead(const std::string& summary) override;
    void StepsPlanned(size_t total) override;
    void StepFinished(const std::string& step, bool ok, const std::string& detail) override;
    void UnitFinished(const UnitOutcome& outcome) override;
    void WaitingForRemoval() override;
    void ShiftEnded(bool watchLost) override;

    QLabel* m_warnings;
    QStackedWidget* m_panels;
    SetupPanel* m_setup;
    RunPanel* m_run;
    std::unique_ptr<ShiftInputs> m_inputs;
    std::unique_ptr<ShiftLoop> m_loop;
    // When the shift began, as records carry times.
    std::string m_shiftBegan;
    bool m_ended = false;
    bool m_closeWhenEnded = false;
};
