#pragma once

#include <string>
#include <string_view>

// A database library's message as the station shows it.
class DatabaseMessage {
public:
    // On one line: libpq ends its lines with line breaks and indents its hints.
    static std::string OneLine(std::string_view message);
};
