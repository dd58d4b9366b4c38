#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace date {
class time_zone;
}

// A zone of the tz database (/usr/share/zoneinfo, read through date/tz): its
// UTC offset at a moment and when that offset changes. The process's own zone
// (TZ) is never touched.
class TimeZone {
public:
    // A change of the zone's UTC offset.
    struct Change {
        time_t when;
        long offsetBefore;  // seconds east of UTC
        long offsetAfter;
    };

    // Empty with problem set when the name is no zone of the database.
    static std::optional<TimeZone> Find(const std::string& name, std::string& problem);

    const std::string& Name() const { return m_name; }
    long OffsetSeconds(time_t when) const;
    // The first change after from and up to until; empty when none.
    std::optional<Change> NextChange(time_t from, time_t until) const;
    // The last change after since and up to when; empty when none.
    std::optional<Change> LastChange(time_t since, time_t when) const;

private:
    TimeZone(std::string name, const date::time_zone* zone) : m_name(std::move(name)), m_zone(zone) {}

    std::string m_name;
    const date::time_zone* m_zone;
};
