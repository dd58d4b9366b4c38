#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/FinalState.h"
#include "report/ReportRecord.h"

// One recorder of a shift: its attempts in time order and what they add up to.
struct UnitRow {
    std::string deviceNumber;
    std::string officerNumber;
    FinalState state = FinalState::Failed;
    std::vector<ReportRecord> attempts;  // oldest first; never empty

    const ReportRecord& Last() const { return attempts.back(); }
    const ReportRecord& First() const { return attempts.front(); }
};
