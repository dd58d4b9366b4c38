#pragma once

#include <string>
#include <utility>
#include <vector>

#include "store/RowState.h"

// A roster row as the store keeps it: its numbers, where it came from, the
// roster file's other columns, and its claim.
struct RosterEntry {
    std::string deviceNumber;
    std::string officerNumber;
    std::string source;  // the roster file it was last loaded from
    long long line = 0;  // its line there
    // The roster file's other columns (an officer's name, say), in the file's
    // order: column name and text.
    std::vector<std::pair<std::string, std::string>> extra;
    RowState state = RowState::Free;
    // The numbers the recorder carried when it claimed the row; empty while free.
    std::string unit;
    std::string changedAt;  // when the state last changed (UTC); empty while free
    std::string station;
    std::string operatorName;
    // The claim's token, which its marks and its record name; empty while free.
    std::string claimToken;
    // The number under which the claiming station holds its lock; empty when
    // the claim was taken before claims had holders.
    std::string holder;
};
