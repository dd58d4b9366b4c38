/*
 * Escaped walks the text one decoded UTF-8 sequence at a time. An invalid byte becomes "\xNN" and
 * decoding moves on by one byte, a control or direction character becomes an escape, and every
 * other character is copied as its original bytes. Columns counts the bytes that are not UTF-8
 * continuation bytes, so every character takes one column.
 */
#include "provision/TerminalText.h"

#include <cstdint>
#include <cstdio>

namespace {

// A UTF-8 sequence decoded: its code point and length; length 0 when the bytes
// at hand are no valid sequence (overlong, surrogate, beyond U+10FFFF, cut short).
struct Decoded {
    char32_t point = 0;
    size_t length = 0;
};

Decoded Decode(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
    const uint8_t lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    size_t length = 0;
    char32_t point = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, point = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, point = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, point = lead & 0x07u, least = 0x10000;
    } else {
        return {};
    }
    // A sequence cut short by the end of the text is invalid.
    if (at + length > text.size()) return {};
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {};
        point = (point << 6) | (byte(i) & 0x3Fu);
    }
    // least rejects overlong forms: for example, C0 80 decodes to 0, below 0x80, and is refused.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return {};
    return {point, length};
}

bool IsControl(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x2028 || point == 0x2029 ||
           (point >= 0x200E && point <= 0x200F) || (point >= 0x202A && point <= 0x202E) ||
           (point >= 0x2066 && point <= 0x2069);
}

std::string Hex(const char* format, unsigned value) {
    char text[12];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Escape(char32_t point) {
    switch (point) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        break;
    }
    return point <= 0xFF ? Hex("\\x%02X", static_cast<unsigned>(point))
                         : Hex("\\u%04X", static_cast<unsigned>(point));
}

}  // namespace

namespace terminaltext {

std::string Escaped(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const Decoded decoded = Decode(text, at);
        if (decoded.length == 0) {
            // Only the one bad byte is escaped; decoding resumes at the next byte, so the valid
            // characters after it are kept.
            shown += Hex("\\x%02X", static_cast<uint8_t>(text[at]));
            ++at;
            continue;
        }
        if (IsControl(decoded.point)) {
            shown += Escape(decoded.point);
        } else {
            shown.append(text.substr(at, decoded.length));
        }
        at += decoded.length;
    }
    return shown;
}

size_t Columns(std::string_view text) {
    size_t columns = 0;
    // Counts lead and ASCII bytes, so a wide character still counts as one column.
    for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return columns;
}

}  // namespace terminaltext
