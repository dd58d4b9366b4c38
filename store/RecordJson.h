#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

// Records and the store's JSON as text, whatever bytes their strings hold.
// JSON text is UTF-8, but a name from a file system, the host or an old share
// need not be. Every string, key or value, is written with a reversible escape:
// each byte that is not part of a UTF-8 character becomes the character
// U+EF00 + byte (U+EF80 to U+EFFF, in the private use area), and so does each
// byte of such a character found in the text itself. Reading a record undoes
// the escape and gives back exactly the bytes written; UTF-8 without those
// characters is written as it is. Every record and every JSON text the store
// keeps is written and read through here.
namespace recordjson {

// The escape alone, for a text column the store keeps beside its JSON.
std::string Escaped(std::string_view bytes);
// The bytes an escaped text stands for; text that is no UTF-8 stays as it is.
std::string Original(std::string_view text);

// The JSON text of value with every string escaped: one line, or indented by
// indent spaces a level when indent is 0 or more.
std::string Dump(const nlohmann::json& value, int indent = -1);
std::string Dump(const nlohmann::ordered_json& value, int indent = -1);
// The value text holds, every string as the bytes it stands for; a discarded
// value when the text is no JSON.
nlohmann::json Parse(std::string_view text);
nlohmann::ordered_json ParseOrdered(std::string_view text);

}  // namespace recordjson
