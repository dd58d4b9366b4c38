/*
 * Cleans text for the report's outputs in layers. Printable replaces control characters, and bytes
 * that are not well-formed UTF-8, with visible escapes. Html and CsvText each start from
 * Printable's result and then add their own escaping. Because Printable escapes line breaks, no
 * later output holds a raw newline taken from the input.
 */
#include "report/ReportText.h"

#include <cstdio>

namespace reporttext {

namespace {

std::string Escaped(const char* format, unsigned value) {
    // Eight bytes hold the longest escape written here, six characters plus the terminator.
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The length of the UTF-8 sequence at text[at], 0 when it is none.
size_t SequenceLength(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // Leads 0xC0 and 0xC1, any lead from 0xF5 up, and stray continuation bytes never start a valid
    // sequence.
    const size_t length = lead < 0x80                   ? 1
                          : lead >= 0xC2 && lead < 0xE0 ? 2
                          : lead >= 0xE0 && lead < 0xF0 ? 3
                          : lead >= 0xF0 && lead < 0xF5 ? 4
                                                        : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t next = 1; next < length; ++next) {
        if ((static_cast<unsigned char>(text[at + next]) & 0xC0) != 0x80) return 0;
    }
    // For a one-byte character this reads the lead again. The checks below look only at leads from
    // 0xE0 up, and those always have a second byte.
    const auto second = static_cast<unsigned char>(text[at + 1 < text.size() ? at + 1 : at]);
    // Overlong forms and surrogates, and code points past U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
        return 0;
    }
    return length;
}

}  // namespace

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const size_t length = SequenceLength(text, at);
        // A byte that starts no valid sequence becomes \xNN on its own, and the scan resumes at
        // the very next byte, so one bad byte cannot swallow the characters after it.
        if (length == 0 || byte < 0x20 || byte == 0x7F) {
            out += Escaped("\\x%02x", byte);
            ++at;
            continue;
        }
        const auto second = static_cast<unsigned char>(length == 2 ? text[at + 1] : 0);
        if (byte == 0xC2 && second >= 0x80 && second < 0xA0) {
            out += Escaped("\\u%04x", second);
        } else {
            out.append(text, at, length);
        }
        at += length;
    }
    return out;
}

std::string Html(std::string_view text) {
    std::string out;
    for (const char c : Printable(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string CsvText(std::string_view text) {
    std::string cell = Printable(text);
    // Example: -5, "x" becomes '-5, "x". That holds a comma, so it is written as "'-5, ""x""".
    if (!cell.empty() && (cell[0] == '=' || cell[0] == '+' || cell[0] == '-' || cell[0] == '@'))
        cell.insert(0, 1, '\'');
    const bool quoted = cell.find_first_of(",;\"") != std::string::npos ||
                        (!cell.empty() && (cell.front() == ' ' || cell.back() == ' '));
    if (!quoted) return cell;
    std::string out = "\"";
    for (const char c : cell) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

}  // namespace reporttext
