#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/ParamRanges.h"

class CLangIni;

// The item texts of the recording parameters, in every language of a language
// file, as UTF-8. A profile may name a value by its text in any language; what
// the program prints uses the language the file selects. A position is the
// item's place in its list, as the advanced settings window numbers its boxes.
class ItemTexts {
public:
    ItemTexts() = default;
    explicit ItemTexts(const CLangIni& lang);
    // No texts, for the reason given (shown where a text was asked for).
    static ItemTexts Without(std::string reason);

    bool Empty() const { return m_languages.empty(); }
    // Why there are no texts.
    const std::string& Absence() const { return m_absence; }
    // The position of the item with that text in any language, ignoring case.
    std::optional<int> Position(int row, std::string_view text) const;
    // The selected language's text of that item; empty when it has none.
    std::string Text(int row, int position) const;

private:
    using Lists = std::array<std::vector<std::string>, param::RowCount>;
    static Lists ListsOf(const CLangIni& lang, size_t language);

    std::vector<Lists> m_languages;
    size_t m_selected = 0;
    std::string m_absence = "no language file was read";
};
