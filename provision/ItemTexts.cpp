#include "provision/ItemTexts.h"

#include "lang/AnsiCodePage.h"
#include "lang/CLangIni.h"
#include "lang/Utf8Codec.h"

ItemTexts::ItemTexts(const CLangIni& lang) {
    for (size_t language = 0; language < lang.LangTexts().size(); ++language) {
        m_languages.push_back(ListsOf(lang, language));
    }
    const int selected = lang.EffectiveLangSel();
    m_selected = selected < 0 ? 0 : static_cast<size_t>(selected);
}

ItemTexts::Lists ItemTexts::ListsOf(const CLangIni& lang, size_t language) {
    Lists lists;
    // The texts of a row in index order, as many as the row's item count: the
    // same items the advanced settings window puts in its box.
    for (const auto& [index, ansi] : lang.LangTexts()[language]) {
        for (int row = 0; row < param::RowCount; ++row) {
            const param::Range& range = param::kRanges[row];
            auto& list = lists[static_cast<size_t>(row)];
            if (index < range.firstText || index > range.lastText) continue;
            if (list.size() < static_cast<size_t>(lang.ItemCount(row))) {
                list.push_back(Utf8Codec::Encode(AnsiCodePage::ToWide(ansi)));
            }
        }
    }
    return lists;
}

std::optional<int> ItemTexts::Position(int row, std::string_view text) const {
    for (const Lists& lists : m_languages) {
        const auto& list = lists[static_cast<size_t>(row)];
        for (size_t position = 0; position < list.size(); ++position) {
            if (list[position] == text) return static_cast<int>(position);
        }
    }
    return std::nullopt;
}

std::string ItemTexts::Text(int row, int position) const {
    if (m_languages.empty() || position < 0) return {};
    const auto& list = m_languages[m_selected][static_cast<size_t>(row)];
    return static_cast<size_t>(position) < list.size() ? list[static_cast<size_t>(position)] : "";
}
