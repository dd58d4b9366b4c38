#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "session/RecorderLimits.h"

// The roster: the numbers each recorder is given, from a spreadsheet saved as
// CSV or as Unicode text. The columns device_number and officer_number are
// found by their header, in any order and case; the other columns are kept
// with each row. Loading checks every row and lists every fault at once, each
// with file, line and column.
class Roster {
public:
    static constexpr size_t kMaxBytes = 4 * 1024 * 1024;
    // The lengths the recorder's ID text holds, as the basic settings window asks them.
    static constexpr size_t kDeviceNumberLength = recorder_limits::kDeviceNumberLength;
    static constexpr size_t kOfficerNumberLength = recorder_limits::kOfficerNumberLength;
    static constexpr std::string_view kDeviceHeader = "device_number";
    static constexpr std::string_view kOfficerHeader = "officer_number";

    // A row's other columns in the file's order: (header, text).
    using Extras = std::vector<std::pair<std::string, std::string>>;

    struct Row {
        std::string deviceNumber;   // upper case
        std::string officerNumber;  // upper case
        size_t line = 0;
        Extras extras;
    };

    static Roster Load(const std::string& path);
    static Roster Parse(std::string_view bytes, const std::string& path);
    // A number as rows keep it: without the spaces around it, upper case.
    static std::string KeptNumber(std::string_view text);

    const std::string& Path() const { return m_path; }
    const std::vector<Row>& Rows() const { return m_rows; }
    // The headers of the other columns, in the file's order.
    const std::vector<std::string>& ExtraHeaders() const { return m_extraHeaders; }
    const Row* FindDevice(std::string_view deviceNumber) const;

private:
    class Reader;

    std::string m_path;
    std::vector<Row> m_rows;
    std::vector<std::string> m_extraHeaders;
};
