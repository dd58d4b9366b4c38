/*
 * Runs the login window and owns the basic settings window. Three flags track progress: present,
 * taken from Attached at init and on device-node changes; opened, set by Connect; and logged in.
 * Login requires the first two, and a device change clears the last two. A successful login stores
 * the trimmed password as the one the settings window checks, refreshes that window from the
 * recorder and switches to it. Choosing a language saves the choice, rereads the texts here and in
 * the settings window, and recreates the advanced window.
 */
#include "ui/CVelmoraDlg.h"

#include "lang/AnsiCodePage.h"
#include "platform/ModalLoops.h"
#include "res/DialogTemplate.h"
#include "session/RecorderLimits.h"
#include "ui/CAboutDlg.h"
#include "ui/CCautionDlg.h"
#include "ui/CMoreSettingDlg.h"
#include "ui/CNormalSettingsDlg.h"
#include "ui/TextRanges.h"

namespace {

using namespace ids::login;

// Modes for ShowMessage: write to the status line, or show a modal prompt.
constexpr int kModeStatusLine = 0;
constexpr int kModePrompt = 1;

// Unicode's White_Space characters, whatever the locale says (the C locale knows
// only ASCII's).
bool IsWhiteSpace(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Trimming the end first means an all-blank text gives begin == end and an empty result. For
// example, u"  ab\t" gives u"ab".
std::u16string Trimmed(const std::u16string& text) {
    size_t end = text.size();
    while (end > 0 && IsWhiteSpace(text[end - 1])) --end;
    size_t begin = 0;
    while (begin < end && IsWhiteSpace(text[begin])) ++begin;
    return text.substr(begin, end - begin);
}

}  // namespace

CVelmoraDlg::CVelmoraDlg() : ChainWindow(kTemplateId) {}

CVelmoraDlg::~CVelmoraDlg() = default;

bool CVelmoraDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    const std::u16string about = AnsiCodePage::ToWide(res::LoadStringResource(ids::kAboutBoxString));
    // The About item is added only when the string resource is non-empty.
    if (!about.empty()) AppendSystemMenuItem(kAboutCommand, about);
    SetIcon(ids::kProgramIcon);
    InitControls();
    RefreshTexts();
    FillLangCombo();
    // The device state is checked last, so its status message comes from the message list
    // RefreshTexts just loaded.
    CheckDeviceState();
    return true;
}

void CVelmoraDlg::InitControls() {
    ComboClearEdit(kLangCombo);
    ComboSetEditReadOnly(kLangCombo);
    LimitText(kPasswordEdit, static_cast<int>(recorder_limits::kPasswordLength));
    SetDlgItemText(kStatusLine, u"");
    m_arrLangName.clear();
    CreateNormalSettingsDlg();
}

void CVelmoraDlg::CreateNormalSettingsDlg() {
    m_pNormalSettingsDlg = std::make_unique<CNormalSettingsDlg>();
    m_pNormalSettingsDlg->SetPasswordHolder(this);
    // The language selection is read first, so the settings window is created with the current
    // language's texts.
    m_lang.ReadLangSel();
    m_pNormalSettingsDlg->SetTexts(m_lang.SelectedText());
    m_pNormalSettingsDlg->Create(this);
    m_pNormalSettingsDlg->ShowWindow(SW_HIDE);
}

void CVelmoraDlg::RefreshTexts() {
    m_arrLangName.clear();
    m_arrMsg.clear();
    m_lang.ReadLangSel();
    // Names go into the list in LangNames order, and FillLangCombo adds them to the box in that
    // same order.
    for (const auto& [index, name] : m_lang.LangNames()) {
        m_arrLangName.push_back(AnsiCodePage::ToWide(name));
    }
    const TextRange ranges[] = {
        TextRange::Title(kTitleText, &m_strTitle),
        TextRange::Controls(kFirstControlText, kLastControlText, kLoginGroup),
        TextRange::List(kFirstMessageText, kLastMessageText, m_arrMsg),
    };
    PlaceTexts(*this, m_lang.SelectedText(), ranges);
}

void CVelmoraDlg::FillLangCombo() {
    ComboResetContent(kLangCombo);
    for (const std::u16string& name : m_arrLangName) ComboAddString(kLangCombo, name);
    m_lang.ReadLangSel();
    ComboSetCurSel(kLangCombo, m_lang.EffectiveLangSel());
}

void CVelmoraDlg::CheckDeviceState() {
    m_bDevicePresent = m_session.Attached();
    ShowMessage(m_bDevicePresent ? kMsgPresent : kMsgAbsent, kModeStatusLine);
}

void CVelmoraDlg::ShowMessage(int index, int mode) {
    const std::u16string& text = Message(index);
    if (mode == kModePrompt) {
        const std::u16string& caption = CautionTitle();
        CCautionDlg prompt;
        prompt.ShowCaution(caption, text, m_lang, false);
        return;
    }
    SetDlgItemText(kStatusLine, text);
}

const std::u16string& CVelmoraDlg::CautionTitle() const { return Message(kMsgCaution); }

void CVelmoraDlg::OnButtonClicked(int id) {
    switch (id) {
    case kConnect:
        OnConnectDevice();
        break;
    case kLogin:
        OnLogin();
        break;
    case kExit:
        PostQuitMessage(0);
        break;
    default:
        break;
    }
}

void CVelmoraDlg::OnConnectDevice() {
    if (!m_bDevicePresent) {
        ShowMessage(kMsgAbsent, kModeStatusLine);
        return;
    }
    // Each Connect overwrites the flag, so a failed reopen clears an earlier success.
    m_bDeviceOpened = m_session.Open() == Session::Result::Done;
    ShowMessage(m_bDeviceOpened ? kMsgOpened : kMsgOpenFailed, kModeStatusLine);
}

void CVelmoraDlg::OnLogin() {
    if (!m_bDevicePresent) {
        ShowMessage(kMsgAbsent, kModeStatusLine);
        return;
    }
    if (!m_bDeviceOpened) {
        ShowMessage(kMsgNotOpened, kModeStatusLine);
        return;
    }
    // Whitespace-only input trims to empty and gets a prompt rather than a status line.
    const std::u16string password = Trimmed(GetDlgItemText(kPasswordEdit));
    if (password.empty()) {
        ShowMessage(kMsgEmptyPassword, kModePrompt);
        return;
    }
    if (m_session.Login(password) != Session::Result::Done) {
        // A failed login clears logged-in but leaves the device opened, so the operator can retry
        // without reconnecting.
        m_bLoggedIn = false;
        ShowMessage(kMsgLoginFailed, kModeStatusLine);
        return;
    }
    // The password is stored only after the recorder accepts it; the settings window's
    // old-password check compares against it.
    m_strPassword = password;
    m_bLoggedIn = true;
    // The settings window is refreshed before it is shown, so it never displays the previous
    // recorder's values.
    m_pNormalSettingsDlg->RefreshFromDevice();
    m_pNormalSettingsDlg->ShowWindow(SW_SHOW);
    ShowWindow(SW_HIDE);
    // The status is set while this window is hidden, so it is already there when the window comes
    // back.
    ShowMessage(kMsgLoggedIn, kModeStatusLine);
}

void CVelmoraDlg::OnSelChange(int id) {
    if (id == kLangCombo) OnCbnSelchangeLang();
}

void CVelmoraDlg::OnCbnSelchangeLang() {
    // The choice is saved first, so the ReadLangSel inside RefreshTexts picks it up.
    m_lang.SaveLangSel(ComboGetCurSel(kLangCombo));
    RefreshTexts();
    SetDlgItemText(kStatusLine, u"");
    m_pNormalSettingsDlg->SetLangIni(m_lang);
    m_pNormalSettingsDlg->RefreshTexts();
    // The advanced window is recreated so that CreateMoreSettingDlg hands it the new language.
    m_pNormalSettingsDlg->DestroyMoreSettingDlg();
    m_pNormalSettingsDlg->CreateMoreSettingDlg();
    m_pNormalSettingsDlg->UpdateWindow();
    UpdateWindow();
}

intptr_t CVelmoraDlg::WindowProc(unsigned message, uintptr_t wParam, intptr_t lParam) {
    // Every WM_DEVICECHANGE returns 1, but only DBT_DEVNODES_CHANGED is acted on; all other
    // messages go to the base class.
    if (message != WM_DEVICECHANGE) return CDialogEx::WindowProc(message, wParam, lParam);
    if (wParam == DBT_DEVNODES_CHANGED) OnDevNodesChanged();
    return 1;
}

void CVelmoraDlg::OnDevNodesChanged() {
    const bool attached = m_session.Attached();
    if (attached) {
        // A recorder that was already known needs nothing. One that newly appears resets opened
        // and logged-in and brings the login window back.
        if (m_bDevicePresent) return;
        if (m_pNormalSettingsDlg) m_pNormalSettingsDlg->ShowWindow(SW_HIDE);
        m_bDevicePresent = true;
        m_bDeviceOpened = false;
        m_bLoggedIn = false;
        ShowWindow(SW_SHOW);
        ShowMessage(kMsgPresent, kModeStatusLine);
        return;
    }
    m_bDeviceOpened = false;
    m_bLoggedIn = false;
    // On detach both flags are cleared every time. The message reads "absent" if no recorder was
    // known and "lost" if one was.
    if (!m_bDevicePresent) {
        ShowMessage(kMsgAbsent, kModeStatusLine);
        return;
    }
    m_bDevicePresent = false;
    if (m_pNormalSettingsDlg) m_pNormalSettingsDlg->ShowWindow(SW_HIDE);
    ShowWindow(SW_SHOW);
    ShowMessage(kMsgLost, kModeStatusLine);
}

void CVelmoraDlg::OnSysCommand(unsigned commandId) {
    if ((commandId & kSysCommandMask) != kAboutCommand) return;
    // The dialog is modal, so this call returns only after it closes.
    CAboutDlg about(m_lang);
    about.DoModal();
}

// An empty language box (a file that lists no language) has no choice to write.
void CVelmoraDlg::SaveComboSelection() {
    const int selection = ComboGetCurSel(kLangCombo);
    if (selection >= 0) m_lang.SaveLangSel(selection);
}

void CVelmoraDlg::OnClose() {
    // The selection is saved before the settings window is destroyed and the base close runs.
    SaveComboSelection();
    DestroyOwned(m_pNormalSettingsDlg);
    CDialogEx::OnClose();
}

void CVelmoraDlg::OnDestroy() { DestroyOwned(m_pNormalSettingsDlg); }
