#pragma once

#include <cstddef>
#include <string>

#include "station/UnitOutcome.h"

// What the shift loop tells the window, called on the loop's own thread in
// this order for each unit: waiting, started, planned and steps, finished,
// then waiting for its removal when it is still plugged in.
class ShiftListener {
public:
    virtual ~ShiftListener() = default;

    virtual void WaitingForRecorder() = 0;
    virtual void UnitStarted(unsigned number) = 0;
    // The recorder's numbers, firmware and clock as read, in the engine's words.
    virtual void UnitRead(const std::string& summary) = 0;
    // The number of steps the unit at hand takes in all, as far as known.
    virtual void StepsPlanned(size_t total) = 0;
    virtual void StepFinished(const std::string& step, bool ok, const std::string& detail) = 0;
    virtual void UnitFinished(const UnitOutcome& outcome) = 0;
    virtual void WaitingForRemoval() = 0;
    // watchLost: device changes could no longer be watched.
    virtual void ShiftEnded(bool watchLost) = 0;
};
