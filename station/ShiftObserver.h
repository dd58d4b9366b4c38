#pragma once

#include <string>

#include "provision/RunObserver.h"
#include "station/StepTracker.h"

class ShiftListener;

// What the engine tells of the unit at hand, passed on to the shift's listener:
// each step as it ends, the steps the unit takes in all, what was read, and
// what the engine advises for a unit that failed. The station's own waits and
// units are told by the shift loop, so those events are left out here.
class ShiftObserver : public RunObserver {
public:
    explicit ShiftObserver(ShiftListener& listener);

    // What the engine advised for the unit; empty when nothing.
    const std::string& Advice() const { return m_advice; }

    void Line(const std::string& text, Tone tone) override;
    void StepStarted(const std::string& step, const std::string& value) override;
    void StepWaiting() override;
    void StepFinished(StepOutcome outcome, const std::string& detail) override;
    void UnitVerdict(const Verdict& verdict) override;
    void StationWaiting(StationWait wait) override;
    void UnitStarted(unsigned ordinal) override;
    void StationSummary(const std::vector<UnitHistory>& units) override;

private:
    ShiftListener& m_listener;
    StepTracker m_steps;
    std::string m_step;
    std::string m_advice;
};
