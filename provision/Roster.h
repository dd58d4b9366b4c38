#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The roster (CSV with the header "device_number,officer_number"): the numbers
// each recorder is given. Loading checks every row; a fault is an InputError
// with file, line and column.
class Roster {
public:
    static constexpr size_t kMaxBytes = 4 * 1024 * 1024;
    // The lengths the recorder's ID text holds, as the basic settings window asks them.
    static constexpr size_t kDeviceNumberLength = 5;
    static constexpr size_t kOfficerNumberLength = 6;

    struct Row {
        std::string deviceNumber;
        std::string officerNumber;
        size_t line = 0;
    };

    static Roster Load(const std::string& path);
    static Roster Parse(std::string_view text, const std::string& path);

    const std::string& Path() const { return m_path; }
    const std::vector<Row>& Rows() const { return m_rows; }
    const Row* FindDevice(std::string_view deviceNumber) const;
    // The first row whose device number is not in used.
    const Row* NextUnused(const std::set<std::string>& used) const;

private:
    void ParseLine(std::string_view line, size_t number);
    void CheckField(std::string_view value, size_t length, const char* what, size_t line,
                    size_t column) const;
    void CheckUnique(const Row& row, size_t officerColumn);

    std::string m_path;
    std::vector<Row> m_rows;
    // Line of each number seen so far, to name the first of two equal ones.
    std::unordered_map<std::string, size_t> m_deviceLines;
    std::unordered_map<std::string, size_t> m_officerLines;
};
