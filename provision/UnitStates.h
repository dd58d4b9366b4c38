#pragma once

#include <string>
#include <vector>

#include "provision/RunObserver.h"

// The words for what a unit is left as, and the sums over a station's units.
// A unit ended well when its last attempt left it done or checked (coming back
// afterwards changes nothing).
class UnitStates {
public:
    using UnitHistory = RunObserver::UnitHistory;
    using UnitState = RunObserver::UnitState;

    struct Tally {
        unsigned endedWell = 0;
        unsigned failed = 0;
    };

    static bool Failed(UnitState state);
    static bool EndedWell(const UnitHistory& unit);
    static Tally Count(const std::vector<UnitHistory>& units);
    // "failed, then done on retry"; a unit that ended failed adds its reason.
    static std::string Describe(const UnitHistory& unit);
    // What the operator does with a unit that failed; empty for any other.
    static std::string Advice(UnitState state, bool wrongPassword);
    // The recorder's device number, or a placeholder when none was read.
    static std::string Named(const std::string& recorder);
};
