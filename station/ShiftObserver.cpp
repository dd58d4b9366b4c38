#include "station/ShiftObserver.h"

#include "station/ShiftListener.h"

ShiftObserver::ShiftObserver(ShiftListener& listener) : m_listener(listener), m_steps(listener) {}

void ShiftObserver::Line(const std::string& text, Tone) { m_steps.Take(text); }

void ShiftObserver::StepStarted(const std::string& step, const std::string& value) {
    m_step = value.empty() ? step : step + ": " + value;
}

// The window shows the step at hand as running already; a long wait adds nothing.
void ShiftObserver::StepWaiting() {}

void ShiftObserver::StepFinished(StepOutcome outcome, const std::string& detail) {
    m_listener.StepFinished(m_step, outcome == StepOutcome::Ok, detail);
    m_steps.StepFinished(detail);
}

void ShiftObserver::UnitVerdict(const Verdict& verdict) { m_advice = verdict.advice; }

// The shift loop tells its own waits and units; a single unit's run has no summary.
void ShiftObserver::StationWaiting(StationWait) {}
void ShiftObserver::UnitStarted(unsigned) {}
void ShiftObserver::StationSummary(const std::vector<UnitHistory>&) {}
