#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class FaultList;

// Splits UTF-8 CSV text into records of cells, as RFC 4180 reads them with what
// spreadsheets add: a record ends at CRLF, LF or CR; a cell in double quotes may
// hold the separator, line breaks and doubled quotes. Cells and records are
// bounded; what goes past a bound is a fault and is not kept.
class CsvReader {
public:
    static constexpr size_t kMaxCells = 256;
    static constexpr size_t kMaxCellBytes = 4096;

    struct Cell {
        std::string text;
        size_t column = 0;  // in characters, from 1, on the record's first line
    };
    struct Record {
        size_t line = 0;
        std::vector<Cell> cells;
    };

    // firstLine: the number of the text's first line in its file.
    CsvReader(std::string_view text, char separator, size_t firstLine, FaultList& faults);

    // The next record; false at the end of the text.
    bool Next(Record& record);
    // The separator the first non-empty line uses most outside quotes: `,`, `;`
    // or a tab; a comma when it has none.
    static char GuessSeparator(std::string_view text);

private:
    bool AtEnd() const { return m_pos >= m_text.size(); }
    bool AtLineEnd() const { return !AtEnd() && (m_text[m_pos] == '\n' || m_text[m_pos] == '\r'); }
    void Advance();
    void SkipLineEnd();
    void ReadCell(Record& record);
    void ReadQuoted(Cell& cell, bool& tooLong);
    void Append(Cell& cell, char c, bool& tooLong) const;

    std::string_view m_text;
    char m_separator;
    FaultList& m_faults;
    size_t m_pos = 0;
    size_t m_line;
    size_t m_column = 1;
    bool m_tooManyCells = false;  // in the record being read
};
