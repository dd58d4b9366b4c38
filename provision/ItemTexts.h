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

    bool Empty() const { return m_languages.empty(); }
    std::optional<int> Position(int row, std::string_view text) const;
    // The selected language's text of that item; empty when it has none.
    std::string Text(int row, int position) const;

private:
    using Lists = std::array<std::vector<std::string>, param::RowCount>;
    static Lists ListsOf(const CLangIni& lang, size_t language);

    std::vector<Lists> m_languages;
    size_t m_selected = 0;
};
