/*
 * Wraps a date::tz time zone found by its database name. It gives the UTC offset at a time_t and
 * searches the zone's periods forward or backward for the nearest change of that offset within a
 * range.
 */
#include "provision/TimeZone.h"

#include <date/tz.h>

#include <chrono>

namespace {

using Seconds = date::sys_seconds;

Seconds At(time_t when) { return Seconds(std::chrono::seconds(when)); }

time_t Stamp(Seconds when) { return static_cast<time_t>(when.time_since_epoch().count()); }

}  // namespace

std::optional<TimeZone> TimeZone::Find(const std::string& name, std::string& problem) {
    try {
        // Only names the database lists: no path, no leap-second table, no rule file.
        return TimeZone(name, date::locate_zone(name));
    } catch (const std::exception&) {
        // Any exception from locate_zone becomes this problem text and an empty result.
        problem = "\"" + name + "\" is no time zone (an IANA name such as \"Europe/Berlin\")";
        return std::nullopt;
    }
}

long TimeZone::OffsetSeconds(time_t when) const {
    return static_cast<long>(m_zone->get_info(At(when)).offset.count());
}

std::optional<TimeZone::Change> TimeZone::NextChange(time_t from, time_t until) const {
    Seconds at = At(from);
    const long offset = OffsetSeconds(from);
    // Periods may end with only the abbreviation or the summer flag changed.
    for (;;) {
        const date::sys_info period = m_zone->get_info(at);
        // No offset change up to until; a period ending exactly at until is still examined.
        if (period.end > At(until)) return std::nullopt;
        const long next = static_cast<long>(m_zone->get_info(period.end).offset.count());
        // Only a change of offset counts; periods that differ only in abbreviation or summer flag
        // are stepped over.
        if (next != offset) return Change{Stamp(period.end), offset, next};
        at = period.end;
    }
}

std::optional<TimeZone::Change> TimeZone::LastChange(time_t since, time_t when) const {
    const long offset = OffsetSeconds(when);
    Seconds at = At(when);
    for (;;) {
        const date::sys_info period = m_zone->get_info(at);
        // Going backward, a period beginning at or before since ends the search. Each step moves
        // to one second before the period's start.
        if (period.begin <= At(since)) return std::nullopt;
        const long earlier =
            static_cast<long>(m_zone->get_info(period.begin - std::chrono::seconds(1)).offset.count());
        if (earlier != offset) return Change{Stamp(period.begin), earlier, offset};
        at = period.begin - std::chrono::seconds(1);
    }
}
