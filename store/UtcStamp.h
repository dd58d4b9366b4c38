#pragma once

#include <string>

// The time now in UTC with milliseconds, "2026-12-13T06:04:08.123Z": the form
// records and claims carry, which sorts as the times do.
class UtcStamp {
public:
    static std::string Now();
};
