#include "provision/Roster.h"

#include "provision/InputError.h"
#include "provision/UserFile.h"

namespace {

constexpr std::string_view kHeader = "device_number,officer_number";

bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The next line without its end (LF or CRLF); false at the end of the text.
bool NextLine(std::string_view& text, std::string_view& line) {
    if (text.empty()) return false;
    const size_t end = text.find('\n');
    line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

}  // namespace

Roster Roster::Load(const std::string& path) { return Parse(UserFile::Read(path, kMaxBytes), path); }

Roster Roster::Parse(std::string_view text, const std::string& path) {
    Roster roster;
    roster.m_path = path;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::string_view line;
    if (!NextLine(text, line) || line != kHeader) {
        throw InputError::At(path, 1, 1, "the first line must be \"" + std::string(kHeader) + "\"");
    }
    for (size_t number = 2; NextLine(text, line); ++number) {
        if (!line.empty()) roster.ParseLine(line, number);
    }
    return roster;
}

void Roster::ParseLine(std::string_view line, size_t number) {
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos) {
        throw InputError::At(m_path, number, line.size() + 1, "two fields expected, separated by a comma");
    }
    if (const size_t extra = line.find(',', comma + 1); extra != std::string_view::npos) {
        throw InputError::At(m_path, number, extra + 1, "more than two fields");
    }
    Row row{std::string(line.substr(0, comma)), std::string(line.substr(comma + 1)), number};
    CheckField(row.deviceNumber, kDeviceNumberLength, "device number", number, 1);
    CheckField(row.officerNumber, kOfficerNumberLength, "officer number", number, comma + 2);
    CheckUnique(row, comma + 2);
    m_rows.push_back(std::move(row));
}

void Roster::CheckField(std::string_view value, size_t length, const char* what, size_t line,
                        size_t column) const {
    for (size_t i = 0; i < value.size(); ++i) {
        if (!IsNumberChar(value[i])) {
            throw InputError::At(m_path, line, column + i,
                                 std::string(what) + " may hold only letters and digits");
        }
    }
    if (value.size() != length) {
        throw InputError::At(m_path, line, column,
                             std::string(what) + " must be " + std::to_string(length) + " characters");
    }
}

void Roster::CheckUnique(const Row& row, size_t officerColumn) {
    const auto [device, newDevice] = m_deviceLines.emplace(row.deviceNumber, row.line);
    if (!newDevice) {
        throw InputError::At(m_path, row.line, 1,
                             "device number " + row.deviceNumber + " is already on line " +
                                 std::to_string(device->second));
    }
    const auto [officer, newOfficer] = m_officerLines.emplace(row.officerNumber, row.line);
    if (!newOfficer) {
        throw InputError::At(m_path, row.line, officerColumn,
                             "officer number " + row.officerNumber + " is already on line " +
                                 std::to_string(officer->second));
    }
}

const Roster::Row* Roster::FindDevice(std::string_view deviceNumber) const {
    for (const Row& row : m_rows) {
        if (row.deviceNumber == deviceNumber) return &row;
    }
    return nullptr;
}

const Roster::Row* Roster::NextUnused(const std::set<std::string>& used) const {
    for (const Row& row : m_rows) {
        if (!used.count(row.deviceNumber)) return &row;
    }
    return nullptr;
}
