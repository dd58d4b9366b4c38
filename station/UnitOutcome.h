#pragma once

#include <optional>
#include <string>
#include <vector>

#include "provision/ExitStatus.h"

// How one recorder of the shift ended, as the station window shows it and the
// audit record holds it.
struct UnitOutcome {
    enum class Verdict { Done, Failed, CameBack };

    Verdict verdict = Verdict::Failed;
    ExitStatus status = ExitStatus::Done;
    // The numbers the recorder holds now (after a verified run), else as read.
    std::string deviceNumber;
    std::string officerNumber;
    // The roster row's device number the recorder was given; empty without one.
    std::string rosterDevice;
    // The roster row's other columns, in the roster's order.
    std::vector<std::string> rosterExtras;
    std::string reason;
    // What the engine advises doing with a unit that failed; empty when nothing.
    std::string advice;
    // Local time the unit ended, "HH:MM:SS".
    std::string time;
    // The recorder's clock against the reference, in seconds, before and after.
    std::optional<long long> clockBefore;
    std::optional<long long> clockAfter;
};
