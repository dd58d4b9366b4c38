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
    // The numbers the unit carries after the attempt as far as the record
    // tells: its roster row's once it took them (or may have), else those read
    // back, else those it came with; empty when none was read.
    std::string deviceNumber;
    std::string officerNumber;
    // The numbers tie the attempt to no other: it had a roster row whose
    // numbers never reached the recorder, which carries the factory's numbers
    // that fresh units share.
    bool standsAlone = false;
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
