/*
 * Gives the chain windows their language setters, banner subclassing, Enter and Escape filtering,
 * and caution prompts fed from the message list.
 */
#include "ui/ChainWindow.h"

#include "ui/CCautionDlg.h"
#include "ui/TextRanges.h"

ChainWindow::ChainWindow(int templateId) : CDialogEx(templateId), m_lang(CLangIni::Load()) {}

void ChainWindow::SetLangIni(const CLangIni& lang) {
    m_lang = lang;
    m_mapText = m_lang.SelectedText();
}

void ChainWindow::SetTexts(const TextMap& texts) { m_mapText = texts; }

void ChainWindow::DoDataExchange() { SubclassDlgItem(CLogo::kControlId, m_logo); }

bool ChainWindow::PreTranslateMessage(const MSG& msg) {
    const bool enterOrEscape =
        msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE);
    // True marks an Enter or Escape keydown as handled, so the base dialog never acts on it.
    return enterOrEscape || CDialogEx::PreTranslateMessage(msg);
}

const std::u16string& ChainWindow::Message(int entry) const {
    // A negative entry wraps to a huge size_t, so ListEntry throws as it does for an index past
    // the end.
    return ListEntry(m_arrMsg, static_cast<size_t>(entry));
}

void ChainWindow::Report(CCautionDlg& prompt, int entry) {
    prompt.ShowCaution(CautionTitle(), Message(entry), m_lang, false);
}

bool ChainWindow::Ask(CCautionDlg& prompt, const std::u16string& question) {
    return prompt.ShowCaution(CautionTitle(), question, m_lang, true);
}
