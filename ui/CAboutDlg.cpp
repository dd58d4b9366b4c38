#include "ui/CAboutDlg.h"

#include "lang/AnsiCodePage.h"
#include "platform/DesktopServices.h"

namespace {

struct TextPlace {
    int text;
    int control;
    bool link;
};

using namespace ids::about;

constexpr TextPlace kPlaces[] = {
    {.text = kCompanyNameText, .control = kCompanyName, .link = false},
    {.text = kWebAddressText, .control = kWebLink, .link = true},
    {.text = kMailAddressText, .control = kMailLink, .link = true},
    {.text = kCompanyLabelText, .control = kCompanyLabel, .link = false},
    {.text = kWebLabelText, .control = kWebLabel, .link = false},
    {.text = kMailLabelText, .control = kMailLabel, .link = false},
};

}  // namespace

CAboutDlg::CAboutDlg(const CLangIni& lang) : CDialogEx(kTemplateId), m_lang(lang) {
    // Built, it checks the language file as every window does (a missing file
    // ends the run there), and shows the opener's language as the opener holds it.
    CLangIni::CheckFile();
}

bool CAboutDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    const TextMap texts = m_lang.SelectedText();
    for (const TextPlace& place : kPlaces) {
        const auto it = texts.find(place.text);
        if (it == texts.end()) continue;
        const std::u16string text = AnsiCodePage::ToWide(it->second);
        SetDlgItemText(place.control, place.link ? u"<a>" + text + u"</a>" : text);
    }
    return true;
}

void CAboutDlg::OnLinkClicked(int id, const std::u16string& target) {
    if (id == kWebLink) DesktopServices::OpenWebAddress(target);
    if (id == kMailLink) DesktopServices::OpenMailAddress(target);
}
