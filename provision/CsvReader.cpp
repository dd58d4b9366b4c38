/*
 * Reads CSV records one at a time from a view of the text, so the text must outlive the reader.
 * Next calls ReadCell until a line end or the end of the text, then SkipLineEnd. Position, line
 * and column move only through Advance and SkipLineEnd. Columns count UTF-8 characters because
 * continuation bytes are skipped. Faults are added to the shared FaultList, not thrown, so reading
 * goes on past them.
 */
#include "provision/CsvReader.h"

#include <algorithm>
#include <array>

#include "provision/FaultList.h"

namespace {

constexpr std::array<char, 3> kSeparators = {',', ';', '\t'};

// Bytes of the form 10xxxxxx continue a multi-byte character and do not start a new column.
bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

CsvReader::CsvReader(std::string_view text, char separator, size_t firstLine, FaultList& faults)
    : m_text(text), m_separator(separator), m_faults(faults), m_line(firstLine) {}

char CsvReader::GuessSeparator(std::string_view text) {
    const size_t start = text.find_first_not_of("\r\n");
    // Text that is only line breaks, or empty, gets a comma.
    if (start == std::string_view::npos) return kSeparators[0];
    std::array<size_t, kSeparators.size()> counts{};
    bool quoted = false;
    for (size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        // A doubled quote toggles twice, which leaves the state as it was. Line breaks inside
        // quotes do not end the first line.
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        const auto* found = std::find(kSeparators.begin(), kSeparators.end(), c);
        if (found != kSeparators.end()) ++counts[static_cast<size_t>(found - kSeparators.begin())];
    }
    // max_element returns the first of equal counts, so ties follow the order comma, semicolon,
    // tab: "a;b,c" counts 1, 1, 0 and gives a comma.
    const auto most = std::max_element(counts.begin(), counts.end());
    return kSeparators[static_cast<size_t>(most - counts.begin())];
}

bool CsvReader::Next(Record& record) {
    // A final line break leaves the position at the end, so "a,b\n" yields one record. A blank
    // line in the middle yields a record with one empty cell.
    if (AtEnd()) return false;
    record.line = m_line;
    record.cells.clear();
    // Reset for each record, so the too-many-cells fault is told only once per record.
    m_tooManyCells = false;
    for (;;) {
        ReadCell(record);
        // A separator at the end still opens a cell: "a," gives the cells "a" and "".
        if (AtEnd() || AtLineEnd()) break;
        Advance();  // the separator
    }
    SkipLineEnd();
    return true;
}

void CsvReader::Advance() {
    if (!IsUtf8Continuation(m_text[m_pos])) ++m_column;
    ++m_pos;
}

// CRLF, LF or CR: one line break.
void CsvReader::SkipLineEnd() {
    if (!AtLineEnd()) return;
    // CRLF is taken as one break, and a lone CR or LF as one break too.
    if (m_text[m_pos] == '\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n') ++m_pos;
    ++m_pos;
    ++m_line;
    m_column = 1;
}

void CsvReader::ReadCell(Record& record) {
    Cell cell;
    cell.column = m_column;
    bool tooLong = false;
    // Only a quote at the cell's very start opens a quoted cell; a quote later in the cell is kept
    // as text.
    if (!AtEnd() && m_text[m_pos] == '"') ReadQuoted(cell, tooLong);
    // Unquoted text, and what follows a closing quote, is kept as it stands.
    while (!AtEnd() && !AtLineEnd() && m_text[m_pos] != m_separator) {
        Append(cell, m_text[m_pos], tooLong);
        Advance();
    }
    if (tooLong) {
        // The fault is told once per cell, at the cell's first column, and the cell keeps its
        // first kMaxCellBytes bytes.
        m_faults.Add(record.line, cell.column,
                     "a cell longer than " + std::to_string(kMaxCellBytes) + " bytes");
    }
    // Cells past the limit are still read, so that reading picks up at the right place, but they
    // are dropped.
    if (record.cells.size() < kMaxCells) {
        record.cells.push_back(std::move(cell));
    } else if (!m_tooManyCells) {
        m_tooManyCells = true;
        m_faults.Add(record.line, cell.column, "more than " + std::to_string(kMaxCells) + " cells in a row");
    }
}

void CsvReader::ReadQuoted(Cell& cell, bool& tooLong) {
    // The opening place is kept so the unclosed-quote fault points at the quote, not at the end of
    // the text.
    const size_t line = m_line;
    const size_t column = m_column;
    Advance();  // the opening quote
    for (;;) {
        if (AtEnd()) {
            m_faults.Add(line, column, "a quote opened here is never closed");
            return;
        }
        const char c = m_text[m_pos];
        if (AtLineEnd()) {
            // Every kind of break inside quotes is stored as a single '\n'. SkipLineEnd still
            // counts the line, so later line numbers match the file.
            Append(cell, '\n', tooLong);
            SkipLineEnd();
        } else if (c != '"') {
            Append(cell, c, tooLong);
            Advance();
        } else if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '"') {
            Append(cell, '"', tooLong);
            Advance();
            Advance();
        } else {
            Advance();  // the closing quote
            return;
        }
    }
}

void CsvReader::Append(Cell& cell, char c, bool& tooLong) const {
    // Once the cell is full, later characters only set tooLong.
    if (cell.text.size() < kMaxCellBytes) {
        cell.text += c;
    } else {
        tooLong = true;
    }
}
