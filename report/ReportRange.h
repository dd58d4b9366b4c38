#pragma once

#include <cstdint>
#include <optional>

// The part of time a report covers, in milliseconds since 1970 UTC: from since
// (included) to until (left out); an open end when empty.
struct ReportRange {
    std::optional<std::int64_t> sinceMs;
    std::optional<std::int64_t> untilMs;

    bool Contains(std::int64_t ms) const {
        return (!sinceMs || ms >= *sinceMs) && (!untilMs || ms < *untilMs);
    }
};
