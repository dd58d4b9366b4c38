#include "provision/TomlNesting.h"

#include <vector>

// One pass over the text. A table header sets the depth its keys start from,
// two levels a part, as any part may name an array of tables (the array and
// its last table); each dot of a key goes one deeper; an array or inline table
// given as a value goes one deeper than its key. Dots in values (numbers,
// times) are no levels.
class TomlNesting::Scan {
public:
    explicit Scan(std::string_view text) : m_text(text) {}

    std::optional<Place> FirstBeyond(size_t limit) {
        while (m_pos < m_text.size()) {
            Step();
            if (Depth() > limit) return Place{m_line, m_pos - m_lineStart};
        }
        return std::nullopt;
    }

private:
    size_t Depth() const { return m_inHeader ? 2 * m_headerParts : m_base + m_keyDots; }

    void Step() {
        const char c = m_text[m_pos];
        if (c == '#') {
            while (m_pos < m_text.size() && m_text[m_pos] != '\n') ++m_pos;
            return;
        }
        if (c == '"' || c == '\'') {
            SkipString(c);
            m_lineEmpty = false;
            return;
        }
        Structure(c);
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') m_lineEmpty = false;
        ++m_pos;
    }

    void Structure(char c) {
        switch (c) {
        case '\n':
            if (m_inHeader) Close();  // a header never goes past its line
            NewLine(m_pos + 1);
            if (m_open.empty()) EndKey(false);
            m_lineEmpty = true;
            break;
        case '[':
            if (m_open.empty() && m_lineEmpty) {
                m_inHeader = true;
                m_headerParts = 1;
            } else if (!m_inHeader) {
                Open(true);
            }
            break;
        case '{':
            Open(false);
            break;
        case ']':
        case '}':
            Close();
            break;
        case '.':
            if (m_inHeader) {
                ++m_headerParts;
            } else if (!m_inValue) {
                ++m_keyDots;
            }
            break;
        case '=':
            m_inValue = true;
            break;
        case ',':
            EndKey(m_inArray.empty() ? false : m_inArray.back());
            break;
        default:
            break;
        }
    }

    // A container given as a value (or an array's element) sits one deeper than its key.
    void Open(bool array) {
        m_open.push_back(m_base);
        m_inArray.push_back(array);
        m_base += m_keyDots + 1;
        EndKey(array);
    }

    void Close() {
        if (m_inHeader) {
            m_inHeader = false;
            m_base = 2 * m_headerParts;
            EndKey(false);
            return;
        }
        if (m_open.empty()) return;
        m_base = m_open.back();
        m_open.pop_back();
        m_inArray.pop_back();
        m_inValue = true;
        m_keyDots = 0;
    }

    // What follows holds no key dots: an array's elements are values.
    void EndKey(bool valueFollows) {
        m_keyDots = 0;
        m_inValue = valueFollows;
    }

    void NewLine(size_t start) {
        ++m_line;
        m_lineStart = start;
    }

    bool TripleAt(size_t pos, char quote) const {
        return m_text.substr(pos, 3) == std::string_view(quote == '"' ? "\"\"\"" : "'''");
    }

    // Past the string at m_pos. A one-line string also ends at a line break,
    // where the parser will refuse it; a multi-line one ends at three quotes
    // and takes up to two more as its own.
    void SkipString(char quote) {
        const bool multiLine = TripleAt(m_pos, quote);
        m_pos += multiLine ? 3 : 1;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '\\' && quote == '"') {
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n') NewLine(m_pos + 2);
                m_pos += 2;
            } else if (c == '\n') {
                if (!multiLine) return;
                NewLine(++m_pos);
            } else if (c != quote) {
                ++m_pos;
            } else if (!multiLine) {
                ++m_pos;
                return;
            } else if (TripleAt(m_pos, quote)) {
                m_pos += 3;
                for (int extra = 0; extra < 2 && m_pos < m_text.size() && m_text[m_pos] == quote; ++extra)
                    ++m_pos;
                return;
            } else {
                ++m_pos;
            }
        }
    }

    std::string_view m_text;
    size_t m_pos = 0;
    size_t m_line = 1;
    size_t m_lineStart = 0;
    bool m_lineEmpty = true;  // nothing but blanks so far on this line
    bool m_inHeader = false;
    size_t m_headerParts = 0;    // of the header being read
    size_t m_base = 0;           // the depth of the table or container being filled
    size_t m_keyDots = 0;        // dots of the key being read
    bool m_inValue = false;      // past the key's `=`, or in an array
    std::vector<size_t> m_open;  // the enclosing bases of the open containers
    std::vector<bool> m_inArray;
};

std::optional<TomlNesting::Place> TomlNesting::FirstBeyond(std::string_view text, size_t limit) {
    return Scan(text).FirstBeyond(limit);
}
