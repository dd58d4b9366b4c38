#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text on one terminal line as data, never as terminal control: control
// characters (C0, DEL, C1), line and paragraph separators, the characters that
// reorder a line's direction and bytes that are no UTF-8 are shown
// as escapes ("\n", "\x1B", "\x9B" for U+009B or a stray byte, "\u202E");
// every other character stays as it is, so text escaped once is not changed
// by escaping it again.
namespace terminaltext {

std::string Escaped(std::string_view text);

// The columns a UTF-8 text takes in a table or help line: one per character.
size_t Columns(std::string_view text);

}  // namespace terminaltext
