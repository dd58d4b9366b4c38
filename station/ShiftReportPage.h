#pragma once

#include <string>

class Store;

// This shift's report as a printable HTML page: the store's records of this
// station from the shift's beginning on, one row per unit, with the labels.
class ShiftReportPage {
public:
    // began: the shift's start as records carry times (UtcStamp).
    static std::string Render(Store& store, const std::string& began, const std::string& station);
};
