#include "provision/ItemTexts.h"

#include "lang/AnsiCodePage.h"
#include "lang/CLangIni.h"
#include "lang/Utf8Codec.h"

namespace {

// Lower case for comparing item texts: the capitals of ASCII, Latin-1, Greek
// and Cyrillic, the scripts of the language files' item texts.
std::u16string Folded(std::string_view text) {
    std::u16string folded = Utf8Codec::Decode(text);
    for (char16_t& c : folded) {
        const bool latin = (c >= u'A' && c <= u'Z') || (c >= u'\u00C0' && c <= u'\u00DE' && c != u'\u00D7');
        const bool greek = c >= u'\u0391' && c <= u'\u03AB' && c != u'\u03A2';
        const bool cyrillic = c >= u'\u0410' && c <= u'\u042F';
        if (latin || greek || cyrillic) c = static_cast<char16_t>(c + 0x20);
        if (c >= u'\u0400' && c <= u'\u040F') c = static_cast<char16_t>(c + 0x50);
    }
    return folded;
}

}  // namespace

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

ItemTexts ItemTexts::Without(std::string reason) {
    ItemTexts texts;
    texts.m_absence = std::move(reason);
    return texts;
}

std::optional<int> ItemTexts::Position(int row, std::string_view text) const {
    const std::u16string wanted = Folded(text);
    for (const Lists& lists : m_languages) {
        const auto& list = lists[static_cast<size_t>(row)];
        for (size_t position = 0; position < list.size(); ++position) {
            if (Folded(list[position]) == wanted) return static_cast<int>(position);
        }
    }
    return std::nullopt;
}

std::string ItemTexts::Text(int row, int position) const {
    if (m_languages.empty() || position < 0) return {};
    const auto& list = m_languages[m_selected][static_cast<size_t>(row)];
    return static_cast<size_t>(position) < list.size() ? list[static_cast<size_t>(position)] : "";
}
