#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// How deep a TOML text nests tables and arrays, found by a scan that skips
// comments and strings without parsing anything. The TOML parser recurses once
// a level, so a text nested thousands deep (a long dotted key, brackets in
// brackets) would exhaust the stack before the parser could refuse it.
// The count is never lower than the parser's own nesting of tables and arrays.
class TomlNesting {
public:
    struct Place {
        size_t line;
        size_t column;
    };

    // The first place where the nesting goes deeper than limit; empty when it never does.
    static std::optional<Place> FirstBeyond(std::string_view text, size_t limit);

private:
    class Scan;
};
