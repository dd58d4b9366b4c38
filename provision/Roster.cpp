/*
 * Parses a roster spreadsheet text into rows of device and officer numbers, gathering every fault
 * in a FaultList instead of stopping at the first. Parse converts the bytes with CsvText::ToUtf8
 * and hands the text to a Reader, which writes straight into the Roster's rows and extra headers.
 * The roster is returned only after faults.ThrowIfAny(). The Reader takes the first non-empty
 * record as the header: it finds the two number columns by case-insensitive name and keeps every
 * other column as an extra. It then checks each later row for the form, length and uniqueness of
 * its numbers and for text beyond the header's width.
 */
#include "provision/Roster.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "provision/CsvReader.h"
#include "provision/CsvText.h"
#include "provision/FaultList.h"
#include "provision/QuotedText.h"
#include "provision/UserFile.h"

namespace {

// The largest size_t marks a number column the header has not named yet; ReadHeader uses it to
// tell a first match from a second one and to report a column that never appeared.
constexpr size_t kNoColumn = static_cast<size_t>(-1);

// ASCII letters and digits only; every byte of a multi-byte UTF-8 character fails, so an accented
// letter makes a number unusable.
bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// ASCII only: other bytes pass unchanged, so SameName compares non-ASCII text byte for byte.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Strips spaces and tabs only; an empty or all-blank text gives an empty view. For "  ab\t", start
// is 2 and the last kept index is 3, so the length is 3 - 2 + 1 = 2 and the result is "ab".
std::string_view Trimmed(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// Case-insensitive over ASCII, so "Device_Number" matches kDeviceHeader; texts of different sizes
// never match.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) return false;
    }
    return true;
}

bool AllDigits(std::string_view text) {
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A number of the wrong length, with the likely cause when digits are missing.
std::string LengthProblem(const std::string& what, const std::string& number, size_t length) {
    const size_t size = number.size();
    std::string problem = what + " " + number + " has " + std::to_string(size) +
                          (size == 1 ? " character" : " characters") + "; the recorder " +
                          (size < length ? "needs " : "holds ") + std::to_string(length);
    // The hint is added only when the number is short and all digits. With a length of 6, "1234"
    // gives "... has 4 characters; the recorder needs 6" plus the hint, while "12AB" gets no hint.
    if (size < length && AllDigits(number)) problem += " \u2014 did a spreadsheet drop the leading zeros?";
    return problem;
}

// A record with no cells, or with only blank cells, counts as empty. Read skips it, so blank lines
// and rows of bare separators are neither header nor row.
bool IsEmptyRecord(const CsvReader::Record& record) {
    for (const CsvReader::Cell& cell : record.cells) {
        if (!Trimmed(cell.text).empty()) return false;
    }
    return true;
}

// "sep=;" on the first line names the separator (Excel writes and reads it).
std::optional<char> SeparatorLine(std::string_view text) {
    // "sep=" may be in any case, and the fifth character is the separator. "sep=;\r\n" and a bare
    // "sep=;" give ';', while "sep=;x" gives none and the text is read as data.
    if (text.size() < 5 || !SameName(text.substr(0, 4), "sep=")) return std::nullopt;
    if (text.size() > 5 && text[5] != '\r' && text[5] != '\n') return std::nullopt;
    return text[4];
}

}  // namespace

// Reads the records: the first non-empty one is the header, every further
// non-empty one a row. Each fault goes to the list and the reading goes on.
class Roster::Reader {
public:
    Reader(Roster& roster, FaultList& faults) : m_roster(roster), m_faults(faults) {}

    void Read(std::string_view text) {
        // The separator line is left out up to its line break, which still counts it as line 1.
        const std::optional<char> separator = SeparatorLine(text);
        // When the text has no line break, find_first_of gives npos and the min clamps it to the
        // size, so the whole text is removed.
        if (separator) text.remove_prefix(std::min(text.size(), text.find_first_of("\r\n")));
        // Line numbering starts at 1 for the first line left in the text, and the CsvReader
        // reports its faults into the same list as the Reader.
        CsvReader reader(text, separator.value_or(CsvReader::GuessSeparator(text)), 1, m_faults);
        CsvReader::Record record;
        bool header = true;
        while (reader.Next(record)) {
            if (IsEmptyRecord(record)) continue;
            if (header) {
                header = false;
                // A header without both number columns ends the reading: no row is checked, but
                // the header's faults are already listed.
                if (!ReadHeader(record)) return;
            } else {
                ReadRow(record);
            }
        }
        // header still being true means the text had no non-empty record at all.
        if (header) m_faults.Add(1, 1, "no first row with the columns device_number and officer_number");
    }

private:
    bool ReadHeader(const CsvReader::Record& record) {
        for (size_t index = 0; index < record.cells.size(); ++index) {
            const CsvReader::Cell& cell = record.cells[index];
            const std::string_view name = Trimmed(cell.text);
            // A cell that names neither column becomes an extra. A repeat of a found name is a
            // fault, and the first index stays in place.
            size_t* column = SameName(name, kDeviceHeader)    ? &m_device
                             : SameName(name, kOfficerHeader) ? &m_officer
                                                              : nullptr;
            if (!column) {
                AddExtraColumn(record.line, cell, index);
            } else if (*column != kNoColumn) {
                m_faults.Add(record.line, cell.column, "a second column " + std::string(name));
            } else {
                *column = index;
            }
        }
        // m_columns is the header's width; ReadRow reports text in any cell past it.
        m_columns = record.cells.size();
        // Each missing column gets its own fault before false is returned, so a header lacking
        // both reports two faults.
        for (const auto& [column, name] : {std::pair{m_device, kDeviceHeader}, {m_officer, kOfficerHeader}}) {
            if (column == kNoColumn) {
                m_faults.Add(record.line, 1,
                             "the first row has no column " + std::string(name) +
                                 " (its columns: " + Columns(record) + ")");
            }
        }
        return m_device != kNoColumn && m_officer != kNoColumn;
    }

    // The records keep a row's other columns by their headers: a second column
    // of a name would take the first one's place. Columns without a header
    // are allowed while they stay empty (a spreadsheet adds them for trailing
    // separators); with two of them, ReadRow refuses text in either.
    void AddExtraColumn(size_t line, const CsvReader::Cell& cell, size_t index) {
        const std::string name(Trimmed(cell.text));
        if (name.empty()) {
            ++m_unnamedColumns;
        } else if (std::find(m_roster.m_extraHeaders.begin(), m_roster.m_extraHeaders.end(), name) !=
                   m_roster.m_extraHeaders.end()) {
            m_faults.Add(line, cell.column, "a second column " + QuotedText::Of(name));
        }
        // Unnamed and duplicate headers are pushed as well, so m_extraColumns[k] and
        // m_roster.m_extraHeaders[k] always describe the same column.
        m_extraColumns.push_back(index);
        m_roster.m_extraHeaders.push_back(name);
    }

    // Lists every header cell quoted and comma separated, for the fault that names a missing
    // column.
    static std::string Columns(const CsvReader::Record& record) {
        std::string names;
        for (const CsvReader::Cell& cell : record.cells) {
            names += (names.empty() ? "" : ", ") + QuotedText::Of(Trimmed(cell.text));
        }
        return names;
    }

    void ReadRow(const CsvReader::Record& record) {
        // Only the first non-blank cell past the header's width is reported for each row.
        for (size_t index = m_columns; index < record.cells.size(); ++index) {
            if (!Trimmed(record.cells[index].text).empty()) {
                m_faults.Add(record.line, record.cells[index].column,
                             "a cell beyond the first row's " + std::to_string(m_columns) + " columns");
                break;
            }
        }
        Row row;
        row.line = record.line;
        // Both numbers are checked even when the first one fails, so one row shows all its faults.
        // The row is kept either way, and the fault list decides the outcome.
        const bool device = Number(record, m_device, kDeviceNumberLength, "device number", row.deviceNumber);
        const bool officer =
            Number(record, m_officer, kOfficerNumberLength, "officer number", row.officerNumber);
        // Uniqueness is checked only for usable numbers, compared in kept form, so "ab12" and
        // "AB12" clash.
        if (device) CheckUnique(m_deviceLines, row.deviceNumber, "device number", record, m_device);
        if (officer) CheckUnique(m_officerLines, row.officerNumber, "officer number", record, m_officer);
        bool unnamedText = false;
        for (size_t k = 0; k < m_extraColumns.size(); ++k) {
            const size_t index = m_extraColumns[k];
            // A row shorter than the header gives empty text for its missing extra columns.
            const std::string_view text =
                index < record.cells.size() ? Trimmed(record.cells[index].text) : "";
            const std::string& header = m_roster.m_extraHeaders[k];
            // Text under an unnamed header is a fault only when the header had more than one
            // unnamed column, and it is reported once per row. With a single unnamed column, its
            // text is kept under the empty header.
            if (header.empty() && !text.empty() && m_unnamedColumns > 1 && !unnamedText) {
                unnamedText = true;
                m_faults.Add(record.line, record.cells[index].column,
                             "text in one of " + std::to_string(m_unnamedColumns) +
                                 " columns without a header; give the column a header");
            }
            row.extras.emplace_back(header, text);
        }
        m_roster.m_rows.push_back(std::move(row));
    }

    // The number in the cell at index, upper case; false (with a fault) when it is unusable.
    bool Number(const CsvReader::Record& record, size_t index, size_t length, const std::string& what,
                std::string& number) {
        const bool present = index < record.cells.size();
        // A cell missing from the row is reported at column 1.
        const size_t column = present ? record.cells[index].column : 1;
        number = present ? KeptNumber(record.cells[index].text) : "";
        std::string problem;
        // The checks run in order (empty, then characters, then length), so each number gets one
        // fault at most.
        if (number.empty()) {
            problem = "no " + what;
        } else if (!OnlyNumberChars(number)) {
            problem = what + " " + QuotedText::Of(number) + " may hold only letters and digits";
        } else if (number.size() != length) {
            problem = LengthProblem(what, number, length);
        }
        if (!problem.empty()) m_faults.Add(record.line, column, problem);
        return problem.empty();
    }

    static bool OnlyNumberChars(std::string_view text) {
        for (const char c : text) {
            if (!IsNumberChar(c)) return false;
        }
        return true;
    }

    void CheckUnique(std::unordered_map<std::string, size_t>& lines, const std::string& number,
                     const std::string& what, const CsvReader::Record& record, size_t index) {
        // emplace keeps the first line seen, so a second and a third copy both name that first
        // line.
        const auto [first, isNew] = lines.emplace(number, record.line);
        if (!isNew) {
            m_faults.Add(record.line, record.cells[index].column,
                         what + " " + number + " is already on line " + std::to_string(first->second));
        }
    }

    Roster& m_roster;
    FaultList& m_faults;
    // Header indexes of the two number columns, or kNoColumn.
    size_t m_device = kNoColumn;
    size_t m_officer = kNoColumn;
    size_t m_columns = 0;
    // Row indexes of the extra columns, aligned with m_roster.m_extraHeaders.
    std::vector<size_t> m_extraColumns;
    size_t m_unnamedColumns = 0;
    // Line of each number seen so far, to name the first of two equal ones.
    std::unordered_map<std::string, size_t> m_deviceLines;
    std::unordered_map<std::string, size_t> m_officerLines;
};

// Callers pass a number through this before FindDevice or a store lookup, because rows keep this
// same trimmed, upper-case form.
std::string Roster::KeptNumber(std::string_view text) {
    std::string number(Trimmed(text));
    for (char& c : number) c = Upper(c);
    return number;
}

// kMaxBytes is passed to UserFile::Read as its limit.
Roster Roster::Load(const std::string& path) { return Parse(UserFile::Read(path, kMaxBytes), path); }

Roster Roster::Parse(std::string_view bytes, const std::string& path) {
    Roster roster;
    roster.m_path = path;
    FaultList faults(path);
    Reader(roster, faults).Read(CsvText::ToUtf8(bytes));
    faults.ThrowIfAny();
    return roster;
}

// A linear search with exact comparison, so the caller must pass the kept form. The pointer points
// into m_rows and stays valid while this roster lives unchanged.
const Roster::Row* Roster::FindDevice(std::string_view deviceNumber) const {
    for (const Row& row : m_rows) {
        if (row.deviceNumber == deviceNumber) return &row;
    }
    return nullptr;
}
