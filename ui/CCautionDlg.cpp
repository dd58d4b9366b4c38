/*
 * A modal prompt whose texts come from the caller: ShowCaution takes OK and Cancel captions from
 * the given language, stores title and message, and runs the dialog; OnInitDialog then sets the
 * texts and places the buttons.
 */
#include "ui/CCautionDlg.h"

#include "lang/AnsiCodePage.h"
#include "platform/ImproperArgument.h"

namespace {

constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 30;
constexpr int kButtonRise = 50;  // top of the buttons above the client bottom
constexpr int kPairWidth = 250;
constexpr int kCancelOffset = 150;  // Cancel's left edge right of OK's

}  // namespace

// Starts with the loaded language; ShowCaution replaces it with the caller's.
CCautionDlg::CCautionDlg() : CDialogEx(kTemplateId), m_lang(CLangIni::Load()) {}

void CCautionDlg::SetLangIni(const CLangIni& lang) {
    m_lang = lang;
    m_mapText = m_lang.SelectedText();
}

bool CCautionDlg::ShowCaution(const std::u16string& strTitle, const std::u16string& strMessage,
                              const CLangIni& lang, bool bShowCancel) {
    SetLangIni(lang);
    LoadButtonText();
    m_strTitle = strTitle;
    m_strMessage = strMessage;
    m_bShowCancel = bShowCancel;
    return DoModal() == IDOK;
}

void CCautionDlg::LoadButtonText() {
    m_arrButtonText.clear();
    // Texts are pushed in the map's iteration order and the loop stops at the Cancel text, so
    // index 0 is OK and 1 is Cancel only when OK's entry comes first.
    for (const auto& [index, text] : m_mapText) {
        if (index == ids::caution::kOkText) m_arrButtonText.push_back(AnsiCodePage::ToWide(text));
        if (index == ids::caution::kCancelText) {
            m_arrButtonText.push_back(AnsiCodePage::ToWide(text));
            break;
        }
    }
}

bool CCautionDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    SetIcon(ids::kProgramIcon);
    LayoutButtons(m_bShowCancel);
    return true;
}

void CCautionDlg::LayoutButtons(bool showCancel) {
    SetWindowText(m_strTitle);
    SetDlgItemText(ids::caution::kMessage, m_strMessage);
    // A language without both button texts is an improper argument: the prompt
    // then opens with both buttons as the template has them, captions and places.
    if (m_arrButtonText.size() < 2) throw ImproperArgument("the language lacks a button text");
    SetDlgItemText(IDOK, m_arrButtonText[0]);
    SetDlgItemText(IDCANCEL, m_arrButtonText[1]);
    ShowDlgItem(IDOK, true);
    const Rect client = GetClientRect();
    // Buttons sit 50 above the client bottom and are 30 high, leaving 20 below them.
    const int top = client.bottom - kButtonRise;
    if (!showCancel) {
        ShowDlgItem(IDCANCEL, false);
        // OK alone is centred; e.g. client width 400 gives x = (400 - 100) / 2 = 150.
        const int x = (client.Width() - kButtonWidth) / 2;
        MoveDlgItem(IDOK, {x, top, x + kButtonWidth, top + kButtonHeight}, true);
        return;
    }
    ShowDlgItem(IDCANCEL, true);
    // The pair spans 250 with Cancel 150 right of OK, leaving a 50 gap; e.g. width 400 puts OK at
    // 75 and Cancel at 225.
    const int x0 = (client.Width() - kPairWidth) / 2;
    MoveDlgItem(IDOK, {x0, top, x0 + kButtonWidth, top + kButtonHeight}, true);
    const int x1 = x0 + kCancelOffset;
    MoveDlgItem(IDCANCEL, {x1, top, x1 + kButtonWidth, top + kButtonHeight}, true);
}
