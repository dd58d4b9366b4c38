/*
 * Groups in-range records into units and answers the summary queries. The constructor sorts
 * records by time and then walks them once. A record whose numbers identify it joins the unit
 * already made for that pair; any other record starts a unit of its own. Because units are made
 * during this sorted walk, attempts within a unit are in time order and units are ordered by their
 * earliest attempt. States are set only after every attempt is placed.
 */
#include "report/ShiftReport.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

FinalState StateOf(const std::vector<ReportRecord>& attempts) {
    // Each unit gets its first record when it is made, so attempts is never empty here.
    if (!attempts.back().ok) return FinalState::Failed;
    const bool failedBefore = std::any_of(attempts.begin(), attempts.end() - 1,
                                          [](const ReportRecord& attempt) { return !attempt.ok; });
    return failedBefore ? FinalState::DoneOnRetry : FinalState::Done;
}

}  // namespace

ShiftReport::ShiftReport(std::vector<ReportRecord> records, ReportRange range, std::int64_t generatedMs)
    : m_range(range), m_generatedMs(generatedMs) {
    // stable_sort keeps records that share a time in the order they were given.
    std::stable_sort(records.begin(), records.end(),
                     [](const ReportRecord& a, const ReportRecord& b) { return a.timeMs < b.timeMs; });
    std::map<std::pair<std::string, std::string>, size_t> unitOf;
    for (ReportRecord& record : records) {
        if (record.rosterEvent || !m_range.Contains(record.timeMs)) continue;
        // Only in-range records that are not roster events count as attempts, and only their extra
        // columns add headers.
        ++m_attemptCount;
        AddExtraHeaders(record);
        const std::pair<std::string, std::string> key{record.deviceNumber, record.officerNumber};
        // An unidentified record never enters the map, so no later record can join it, even one
        // with the same empty numbers.
        const bool identified = (!key.first.empty() || !key.second.empty()) && !record.standsAlone;
        const auto known = identified ? unitOf.find(key) : unitOf.end();
        if (known != unitOf.end()) {
            m_units[known->second].attempts.push_back(std::move(record));
            continue;
        }
        if (identified) unitOf.emplace(key, m_units.size());
        UnitRow unit;
        unit.deviceNumber = key.first;
        unit.officerNumber = key.second;
        unit.attempts.push_back(std::move(record));
        m_units.push_back(std::move(unit));
    }
    for (UnitRow& unit : m_units) unit.state = StateOf(unit.attempts);
}

void ShiftReport::AddExtraHeaders(const ReportRecord& record) {
    for (const auto& [header, text] : record.extraColumns) {
        if (std::find(m_extraHeaders.begin(), m_extraHeaders.end(), header) == m_extraHeaders.end())
            m_extraHeaders.push_back(header);
    }
}

std::size_t ShiftReport::Count(FinalState state) const {
    return static_cast<std::size_t>(
        std::count_if(m_units.begin(), m_units.end(),
                      [state](const UnitRow& unit) { return unit.state == state; }));
}

std::optional<std::int64_t> ShiftReport::FirstMs() const {
    if (m_units.empty()) return std::nullopt;
    // Records were sorted before any unit was made, so the front unit holds the earliest attempt.
    return m_units.front().First().timeMs;
}

std::optional<std::int64_t> ShiftReport::LastMs() const {
    std::optional<std::int64_t> last;
    // Units overlap in time, so the latest attempt can belong to any unit, and every unit is
    // scanned.
    for (const UnitRow& unit : m_units)
        last = std::max(last.value_or(unit.Last().timeMs), unit.Last().timeMs);
    return last;
}

std::string ShiftReport::ExtraText(const UnitRow& unit, const std::string& header) {
    // Searching back from the newest attempt gives the latest text. A header that no attempt
    // carries yields "".
    for (auto attempt = unit.attempts.rbegin(); attempt != unit.attempts.rend(); ++attempt) {
        for (const auto& [name, text] : attempt->extraColumns) {
            if (name == header) return text;
        }
    }
    return "";
}
