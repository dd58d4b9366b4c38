#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// Sends an audit record to the systemd journal with structured fields, so that
// sites collect the records of many stations with the log shipping they run.
class AuditJournal {
public:
    // The journal fields of a record, each "NAME=value".
    static std::vector<std::string> Fields(const nlohmann::json& record);
    // False when the journal did not take it.
    static bool Send(const nlohmann::json& record);
};
