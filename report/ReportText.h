#pragma once

#include <string>
#include <string_view>

// Text from a record or a roster made safe for the report's formats.
namespace reporttext {

// Control characters (C0, DEL, C1) and bytes that are no UTF-8 shown as
// escapes (\x1b, \u0085), so that no text can act on a terminal or break a line.
std::string Printable(std::string_view text);
// Printable, with & < > " ' as HTML character references.
std::string Html(std::string_view text);
// Printable, as one CSV cell: quoted when it holds a separator, a quote or
// outer spaces; a text starting with = + - @ gets a leading ' so that a
// spreadsheet never takes it for a formula.
std::string CsvText(std::string_view text);

}  // namespace reporttext
