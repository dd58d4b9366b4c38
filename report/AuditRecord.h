#pragma once

#include <optional>
#include <string_view>

#include "report/ReportRecord.h"

// Reads one audit record (the JSON object the provisioning run writes) for the
// report. Fields of the wrong kind count as missing.
class AuditRecord {
public:
    // Empty when the text is no JSON object or has no readable time.
    static std::optional<ReportRecord> Parse(std::string_view json);
};
