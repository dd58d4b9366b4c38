#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// Times as the shift report reads and shows them, in milliseconds since 1970 UTC.
class ReportTime {
public:
    // Which moment a whole day stands for: its first, or the first of the next
    // day (so that an end given as a date takes in that whole day).
    enum class Day { Start, End };

    // A TIME an operator types: "today", "yesterday", a date 2026-12-13, or a
    // date and time 2026-12-13T08:30, 2026-12-13 08:30:15, each in the PC's
    // local time unless it ends in Z or an offset (+01:00, -0500). Empty when
    // it is none of these or no such day or time exists.
    static std::optional<std::int64_t> ParseTyped(std::string_view text, std::time_t now, Day day);
    // A time written into a record: a date and time with Z or an offset.
    static std::optional<std::int64_t> ParseRecorded(std::string_view text);
    // "2026-12-13 08:30" in the PC's local time.
    static std::string LocalText(std::int64_t ms);
    // "2026-12-13T07:30:00.000Z".
    static std::string UtcText(std::int64_t ms);
};
