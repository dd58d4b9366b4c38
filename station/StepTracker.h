#pragma once

#include <cstddef>
#include <string>

class ShiftListener;

// Follows what the engine prints for one unit and tells the listener each step
// as it ends and how many steps the unit takes: open, login and read, then one
// step for each planned change, then read back and compare.
class StepTracker {
public:
    explicit StepTracker(ShiftListener& listener);

    // One printed line, without its line break.
    void Take(const std::string& line);

private:
    bool TakeStep(const std::string& line);
    void TakePlanLine(const std::string& line);
    void Plan(size_t steps);

    ShiftListener& m_listener;
    size_t m_total;
    bool m_inPlan = false;
};
