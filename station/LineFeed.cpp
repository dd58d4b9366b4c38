/*
 * No put area is ever set, so every character arrives in overflow. There it is added to the
 * current line, and the line goes to the callback at each newline, at Finish, or when it grows too
 * long.
 */
#include "station/LineFeed.h"

void LineFeed::Finish() {
    // Text that ends with a newline leaves nothing pending, so no extra empty line is handed over.
    if (m_line.empty()) return;
    m_take(m_line);
    m_line.clear();
}

LineFeed::int_type LineFeed::overflow(int_type ch) {
    // An EOF passed in is answered with a value other than EOF, which reports success.
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    if (c == '\n') {
        // An empty line between two newlines is still handed over, as an empty string.
        m_take(m_line);
        m_line.clear();
        return ch;
    }
    m_line.push_back(c);
    // A 70000-byte line goes out as one piece of 65536 bytes, followed by one of 4464 bytes at its
    // newline.
    if (m_line.size() >= kMaxLineBytes) Finish();
    return ch;
}
