/*
 * Places a window's table texts by range: each entry goes to the first range holding its index,
 * then to the title, a control, a list or a string.
 */
#include "ui/TextRanges.h"

#include "lang/AnsiCodePage.h"
#include "platform/CDialogEx.h"
#include "platform/ImproperArgument.h"

namespace {

const TextRange* RangeOf(std::span<const TextRange> ranges, int index) {
    for (const TextRange& range : ranges) {
        // The first matching range wins, so overlapping ranges resolve by their order in the span.
        if (index >= range.first && index <= range.last) return &range;
    }
    return nullptr;
}

}  // namespace

TextRange TextRange::Title(int index, std::u16string* copy) {
    return {.first = index, .last = index, .target = Target::Title, .text = copy};
}

TextRange TextRange::Controls(int first, int last, int firstControl) {
    return {.first = first, .last = last, .target = Target::Controls, .firstControl = firstControl};
}

TextRange TextRange::List(int first, int last, std::vector<std::u16string>& list) {
    return {.first = first, .last = last, .target = Target::List, .list = &list};
}

TextRange TextRange::Text(int index, std::u16string& text) {
    return {.first = index, .last = index, .target = Target::Text, .text = &text};
}

void PlaceTexts(CDialogEx& dialog, const TextMap& texts, std::span<const TextRange> ranges) {
    for (const auto& [index, ansi] : texts) {
        const TextRange* range = RangeOf(ranges, index);
        // An index that no range claims is skipped before its text is converted.
        if (range == nullptr) continue;
        std::u16string text = AnsiCodePage::ToWide(ansi);
        switch (range->target) {
        case TextRange::Target::Title:
            dialog.SetWindowText(text);
            if (range->text != nullptr) *range->text = std::move(text);
            break;
        case TextRange::Target::Controls:
            // The control id is offset by the text's place in the range: with first 10 and
            // firstControl 1001, text 12 goes to control 1003.
            dialog.SetDlgItemText(range->firstControl + index - range->first, text);
            break;
        case TextRange::Target::List:
            // Texts are appended in the table's iteration order, and nothing clears the list
            // first, so a second call appends them again.
            range->list->push_back(std::move(text));
            break;
        case TextRange::Target::Text:
            *range->text = std::move(text);
            break;
        }
    }
}

const std::u16string& ListEntry(const std::vector<std::u16string>& list, size_t index) {
    if (index >= list.size()) throw ImproperArgument("the language lacks a text of the list");
    return list[index];
}
