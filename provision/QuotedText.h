#pragma once

#include <string>
#include <string_view>

// Text from a file another person supplies or from a recorder, put into a
// message: escaped as every terminal line is (terminaltext::Escaped), so that
// it never steers the terminal.
class QuotedText {
public:
    static constexpr size_t kMaxBytes = 40;

    // In double quotes, cut after kMaxBytes at a character's start.
    static std::string Of(std::string_view text);
    // As it stands, but escaped.
    static std::string Escaped(std::string_view text);
};
