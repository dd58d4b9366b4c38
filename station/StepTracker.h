#pragma once

#include <cstddef>
#include <string>

class ShiftListener;

// Counts the steps one unit takes from what the engine says of it, and tells
// the listener: open, login and read, then one step for each planned change,
// then read back and compare. Passes on the line that says what was read.
class StepTracker {
public:
    explicit StepTracker(ShiftListener& listener);

    // One of the engine's lines.
    void Take(const std::string& line);
    // A step ended; detail says why when it failed.
    void StepFinished(const std::string& detail);

private:
    void TakePlanLine(const std::string& line);
    void Plan(size_t steps);

    ShiftListener& m_listener;
    size_t m_total;
    bool m_inPlan = false;
};
