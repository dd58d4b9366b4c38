#pragma once

#include <nlohmann/json.hpp>

#include <string>

// The fields every record starts with: when, on which computer and account,
// at which station and by whom.
class RecordHeader {
public:
    // station and operatorName empty: the host name and the account's name.
    static nlohmann::json Begin(const std::string& station, const std::string& operatorName);
    // This computer's name, the station's unless another is given.
    static std::string HostName();
};
