/*
 * Converts any bytes to printable, quote-safe text and back. Escape puts a backslash before
 * backslash and double quote, writes every byte outside printable ASCII as \x with two lowercase
 * hex digits, and copies the rest. Unescape turns those three sequences back into bytes and keeps
 * any other backslash as a plain character, so Unescape(Escape(b)) gives back b for any bytes.
 */
#include "recorder/TextEscape.h"

#include <cstdio>

namespace textescape {
namespace {

// Gives the value 0 to 15 of a hex digit in either case, or -1, which callers test with >= 0.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string Escape(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            // Holds backslash, x, two digits and the NUL, so byte 0x0a becomes the four characters
            // \x0a.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        }
    }
    return out;
}

std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end of the text is copied as it is.
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[i + 1];
        if (next == '\\' || next == '"') {
            out += next;
            ++i;
        } else if (next == 'x' && i + 3 < text.size() && HexDigit(text[i + 2]) >= 0 &&
                   HexDigit(text[i + 3]) >= 0) {
            // Upper case is accepted too: \x4A gives 4 * 16 + 10 = 74.
            out += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
            i += 3;
        } else {
            // For an unknown sequence such as \n, only the backslash is copied here; the next loop
            // turn copies the n.
            out += text[i];
        }
    }
    return out;
}

}  // namespace textescape
