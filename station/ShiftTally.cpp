/*
 * Keeps one entry per unit of the shift, found again by its roster device number or else its
 * device number, searched from the newest entry back. Record turns an outcome into a state text
 * and a done or failed flag, then updates the earlier entry when the unit came back or is a retry
 * of a failure, and otherwise appends a new one. Done, Failed and Left count the flags.
 */
#include "station/ShiftTally.h"

#include <algorithm>

namespace {

constexpr char kOk[] = "OK";
constexpr char kOkOnRetry[] = "OK after a retry";
constexpr char kFailed[] = "FAILED";
constexpr char kFailedAgain[] = "FAILED again";
constexpr char kCameBack[] = "came back, already done";

}  // namespace

std::string ShiftTally::KeyOf(const UnitOutcome& outcome) {
    return outcome.rosterDevice.empty() ? outcome.deviceNumber : outcome.rosterDevice;
}

std::optional<size_t> ShiftTally::Find(const std::string& key) const {
    // An outcome with neither number is never matched, so each such unit gets an entry of its own.
    if (key.empty()) return std::nullopt;
    for (size_t index = m_entries.size(); index-- > 0;) {
        if (KeyOf(m_entries[index].outcome) == key) return index;
    }
    return std::nullopt;
}

size_t ShiftTally::Record(const UnitOutcome& outcome) {
    const std::optional<size_t> known = Find(KeyOf(outcome));
    // Only an earlier failure makes a retry: a unit done before and done again gets a second
    // entry.
    const bool retried = known && m_entries[*known].failed;
    Entry entry;
    entry.outcome = outcome;
    switch (outcome.verdict) {
    case UnitOutcome::Verdict::Done:
        entry.state = retried ? kOkOnRetry : kOk;
        entry.done = true;
        break;
    case UnitOutcome::Verdict::Failed:
        entry.state = retried ? kFailedAgain : kFailed;
        entry.failed = true;
        break;
    case UnitOutcome::Verdict::CameBack:
        entry.state = kCameBack;
        entry.done = true;
        break;
    }
    // A done unit coming back keeps what its own run found.
    if (known && outcome.verdict == UnitOutcome::Verdict::CameBack) {
        // Only the state text changes; the earlier entry's outcome and flags stay as they were.
        m_entries[*known].state = kCameBack;
        return *known;
    }
    // A retry updates its own entry.
    if (retried) {
        m_entries[*known] = entry;
        return *known;
    }
    m_entries.push_back(entry);
    return m_entries.size() - 1;
}

size_t ShiftTally::Done() const {
    return static_cast<size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.done; }));
}

size_t ShiftTally::Failed() const {
    return static_cast<size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.failed; }));
}

std::optional<size_t> ShiftTally::Left(std::optional<size_t> rosterRows) const {
    if (!rosterRows) return std::nullopt;
    // Clamped at zero: with 3 rows and 5 units done, 0 are left rather than a wrapped-around
    // count.
    return *rosterRows - std::min(*rosterRows, Done());
}
