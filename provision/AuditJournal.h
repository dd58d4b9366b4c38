#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// Sends an audit record to the systemd journal with structured fields, so that
// sites collect the records of many stations with the log shipping they run.
class AuditJournal {
public:
    // Where a running journal takes records.
    static constexpr char kSocket[] = "/run/systemd/journal/socket";

    // True when socket is there and is a socket: a journal is running to take records.
    static bool Running(const std::string& socket = kSocket);
    // The journal fields of a record, each "NAME=value".
    static std::vector<std::string> Fields(const nlohmann::json& record);
    // False when the journal did not take it.
    static bool Send(const nlohmann::json& record);
};
