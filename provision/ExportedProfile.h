#pragma once

#include <optional>
#include <string>
#include <vector>

#include "provision/Profile.h"

class ItemTexts;
struct Snapshot;

// The shareable settings of a recorder as a profile, and each value left out
// with the reason: a position outside the parameter's range, or a parameter
// the recorder does not support.
struct ExportedProfile {
    std::string text;
    std::vector<std::string> leftOut;  // "gps: 7 is out of range (0 to 1)"

    static ExportedProfile Of(const Snapshot& snapshot, const ItemTexts& texts);
};
