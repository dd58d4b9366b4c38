/*
 * Overrides three CLI11 formatter hooks. Option and subcommand descriptions are wrapped to the
 * width left after the name column, and the app description to the full line width. Wrapped does
 * the greedy breaking, counting terminal columns rather than bytes.
 */
#include "provision/HelpFormatter.h"

#include <sstream>

#include "provision/TerminalText.h"

HelpFormatter::HelpFormatter() { column_width(kNameWidth); }

std::string HelpFormatter::make_option_desc(const CLI::Option* option) const {
    return Wrapped(CLI::Formatter::make_option_desc(option), kLineWidth - kNameWidth);
}

std::string HelpFormatter::make_subcommand(const CLI::App* sub) const {
    std::stringstream out;
    // CLI11's own layout puts the name in a column kNameWidth wide and the wrapped description
    // beside it.
    CLI::detail::format_help(out, sub->get_display_name(true),
                             Wrapped(sub->get_description(), kLineWidth - kNameWidth), kNameWidth);
    return out.str();
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
    const std::string description = CLI::Formatter::make_description(app);
    // An empty description stays empty, so no blank line is added.
    return description.empty() ? description : Wrapped(description, kLineWidth) + "\n";
}

std::string HelpFormatter::Wrapped(const std::string& text, std::size_t width) {
    std::istringstream words(text);
    std::string wrapped;
    std::size_t lineColumns = 0;
    // Reading word by word merges all whitespace, line breaks included, into single spaces or
    // breaks.
    for (std::string word; words >> word;) {
        // Greedy: with width 10, "aaaa bbbb cc" breaks before "cc", since 9 + 1 + 2 is 12. A word
        // wider than the limit still gets a line of its own.
        if (lineColumns > 0 && lineColumns + 1 + terminaltext::Columns(word) > width) {
            wrapped += '\n';
            lineColumns = 0;
        } else if (lineColumns > 0) {
            wrapped += ' ';
            ++lineColumns;
        }
        wrapped += word;
        lineColumns += terminaltext::Columns(word);
    }
    return wrapped;
}
