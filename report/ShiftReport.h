#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/ReportRange.h"
#include "report/UnitRow.h"

// A shift's attempts grouped into units, one row per unit, with its summary.
// A unit is a recorder, known by the pair of numbers it carries; an attempt
// that read no numbers (a refused login), or whose recorder never took its
// roster row's numbers (ReportRecord::standsAlone), is a unit of its own, since
// nothing ties it to another. The last attempt decides a unit's state; every
// attempt is kept.
class ShiftReport {
public:
    // Attempts outside range are left out; generatedMs is when the report is made.
    ShiftReport(std::vector<ReportRecord> records, ReportRange range, std::int64_t generatedMs);

    // In the order their first attempts were made.
    const std::vector<UnitRow>& Units() const { return m_units; }
    std::size_t Count(FinalState state) const;
    std::size_t AttemptCount() const { return m_attemptCount; }
    // The first and last attempt's times; empty without attempts.
    std::optional<std::int64_t> FirstMs() const;
    std::optional<std::int64_t> LastMs() const;
    const ReportRange& Range() const { return m_range; }
    std::int64_t GeneratedMs() const { return m_generatedMs; }
    // The roster's extra column headers, in the order they are first met.
    const std::vector<std::string>& ExtraHeaders() const { return m_extraHeaders; }
    // A unit's text for an extra column: from its latest attempt that has it.
    static std::string ExtraText(const UnitRow& unit, const std::string& header);

private:
    void AddExtraHeaders(const ReportRecord& record);

    ReportRange m_range;
    std::int64_t m_generatedMs;
    std::vector<UnitRow> m_units;
    std::vector<std::string> m_extraHeaders;
    std::size_t m_attemptCount = 0;
};
