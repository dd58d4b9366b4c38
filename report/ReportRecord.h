#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One provisioning attempt on one recorder, as the shift report needs it, or
// a record of what was done to the roster alone (a claim released).
struct ReportRecord {
    // A roster column other than the two numbers: its header and its text.
    using Column = std::pair<std::string, std::string>;

    std::int64_t timeMs = 0;  // when the attempt started, milliseconds since 1970 UTC
    // The numbers the unit carries after the attempt, else those it was to get
    // from its roster row, else those it came with; empty when none was read.
    std::string deviceNumber;
    std::string officerNumber;
    bool ok = false;
    std::string reason;  // why it failed
    std::string firmware;
    std::optional<long long> clockBeforeSeconds;  // the recorder's clock against the reference, as found
    std::optional<long long> clockAfterSeconds;   // the same after the attempt
    std::string operatorName;
    std::string station;
    std::vector<Column> extraColumns;
    // A record of the roster's ("event": "release"), of no recorder: no unit's attempt.
    bool rosterEvent = false;
};
