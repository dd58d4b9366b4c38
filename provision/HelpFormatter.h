#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>

// CLI11's help layout with descriptions wrapped at word boundaries, so that
// no line of --help is wider than a terminal's 80 columns.
class HelpFormatter : public CLI::Formatter {
public:
    static constexpr std::size_t kLineWidth = 80;
    static constexpr std::size_t kNameWidth = 28;

    HelpFormatter();

    std::string make_option_desc(const CLI::Option* option) const override;
    std::string make_subcommand(const CLI::App* sub) const override;
    std::string make_description(const CLI::App* app) const override;

    // text with line breaks between words, no line wider than width characters
    // unless a single word is.
    static std::string Wrapped(const std::string& text, std::size_t width);
};
