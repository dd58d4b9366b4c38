/*
 * Runs the basic settings window. Each button builds one CCautionDlg and passes it to a handler,
 * which checks its input where it has any, makes a single session call and reports the outcome by
 * message index. This window owns the advanced window, which is created hidden at init.
 * OnOpenSetting shows it once it has taken this window's texts and read the recorder, and it hands
 * the screen back through ComeBack. Password changes are checked against the PasswordHolder's
 * password, which is updated after a successful change.
 */
#include "ui/CNormalSettingsDlg.h"

#include <cstdio>
#include <ctime>

#include "lang/AnsiCodePage.h"
#include "session/PcClock.h"
#include "session/RecorderLimits.h"
#include "session/RecorderText.h"
#include "ui/CCautionDlg.h"
#include "ui/CMoreSettingDlg.h"
#include "ui/PasswordHolder.h"
#include "ui/TextRanges.h"

namespace {

using namespace ids::normal;

using recorder_limits::kDeviceNumberLength;
using recorder_limits::kOfficerNumberLength;
using recorder_limits::kPasswordLength;

constexpr Session::Result kDone = Session::Result::Done;

// Too short, or holding a character the recorder's code page lacks: the
// recorder could never take it.
bool UnusablePassword(const std::u16string& text) {
    // Size counts UTF-16 units, so a character outside the Basic Multilingual Plane counts as two.
    return text.size() < kPasswordLength || !RecorderText::CanHold(text);
}

CalendarTime GetLocalTimeParts() {
    const std::time_t now = PcClock::Now();
    std::tm local{};
    // tm_year counts years from 1900 and tm_mon months from 0, hence the +1900 and +1.
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace

CNormalSettingsDlg::CNormalSettingsDlg() : ChainWindow(kTemplateId) {}

CNormalSettingsDlg::~CNormalSettingsDlg() = default;

bool CNormalSettingsDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    SetIcon(ids::kProgramIcon);
    // The advanced window is created hidden, with this window's language and this window as its
    // return target.
    CreateMoreSettingDlg();
    RefreshTexts();
    // LimitText caps each field at the recorder's length, and OnSetId and UnusablePassword demand
    // at least that length. Accepted entries are therefore exactly that long.
    LimitText(kDeviceNumber, static_cast<int>(kDeviceNumberLength));
    LimitText(kOfficerNumber, static_cast<int>(kOfficerNumberLength));
    for (int id : {kOldPassword, kNewPassword, kConfirmPassword}) {
        LimitText(id, static_cast<int>(kPasswordLength));
    }
    return true;
}

void CNormalSettingsDlg::CreateMoreSettingDlg() {
    m_pMoreSettingDlg = std::make_unique<CMoreSettingDlg>();
    m_pMoreSettingDlg->SetLangIni(m_lang);
    m_pMoreSettingDlg->SetReturnTarget(this);
    m_pMoreSettingDlg->Create(this);
    m_pMoreSettingDlg->ShowWindow(SW_HIDE);
}

void CNormalSettingsDlg::RefreshTexts() {
    m_arrMsg.clear();
    const TextRange ranges[] = {
        TextRange::Title(kTitleText),
        TextRange::Controls(kFirstControlText, kLastControlText, kClockGroup),
        TextRange::Text(ids::kCautionTitleText, m_strCautionTitle),
        TextRange::List(kFirstMessageText, kLastMessageText, m_arrMsg),
    };
    PlaceTexts(*this, m_mapText, ranges);
}

void CNormalSettingsDlg::ShowTime(const CalendarTime& t) {
    char text[64];
    // 64 bytes hold six ints at full width, so the text is never cut short.
    std::snprintf(text, sizeof text, "%4d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    SetDlgItemText(kClockField, AnsiCodePage::ToWide(text));
}

void CNormalSettingsDlg::RefreshFromDevice() {
    // The fields are emptied first, so a failed read leaves them blank rather than holding the
    // previous recorder's values.
    for (int id :
         {kClockField, kDeviceNumber, kOfficerNumber, kOldPassword, kNewPassword, kConfirmPassword}) {
        SetDlgItemText(id, u"");
    }
    CalendarTime time;
    if (m_session.GetClock(time) == kDone) ShowTime(time);
    std::u16string deviceNumber;
    std::u16string officerNumber;
    // The two numbers are shown only together, and only when the call succeeds.
    if (m_session.GetId(deviceNumber, officerNumber) == kDone) {
        SetDlgItemText(kDeviceNumber, deviceNumber);
        SetDlgItemText(kOfficerNumber, officerNumber);
    }
}

void CNormalSettingsDlg::OnButtonClicked(int id) {
    // Built for every command, shown or not: building it reads the language file,
    // so a file removed meanwhile takes the missing-file path on any press.
    CCautionDlg prompt;
    switch (id) {
    case kGetTime:
        OnGetTime(prompt);
        break;
    case kSetTime:
        OnSetTime(prompt);
        break;
    case kModify:
        OnModifyPassword(prompt);
        break;
    case kSetId:
        OnSetId(prompt);
        break;
    case kEnterUDisk:
        OnEnterUDisk(prompt);
        break;
    case kSetting:
        OnOpenSetting();
        break;
    case kReturn:
        OnReturn();
        break;
    default:
        break;
    }
}

void CNormalSettingsDlg::OnGetTime(CCautionDlg& prompt) {
    CalendarTime time;
    if (m_session.GetClock(time) == kDone) {
        ShowTime(time);
    } else {
        Report(prompt, kMsgGetTimeFailed);
    }
}

void CNormalSettingsDlg::OnSetTime(CCautionDlg& prompt) {
    const CalendarTime time = GetLocalTimeParts();
    if (m_session.SetClock(time) == kDone) {
        ShowTime(time);
        Report(prompt, kMsgTimeSet);
    } else {
        Report(prompt, kMsgSetTimeFailed);
    }
}

void CNormalSettingsDlg::OnModifyPassword(CCautionDlg& prompt) {
    const std::u16string oldPassword = GetDlgItemText(kOldPassword);
    const std::u16string newPassword = GetDlgItemText(kNewPassword);
    const std::u16string confirmation = GetDlgItemText(kConfirmPassword);
    PasswordHolder* owner = m_passwordHolder;
    // With no holder the login password is empty, so any old password of usable length is reported
    // wrong.
    const std::u16string loginPassword = owner ? owner->Password() : std::u16string();
    // The checks run in order and report the first that fails: usable length, then a match with
    // the login password, then a differing new password, then a matching confirmation.
    if (UnusablePassword(oldPassword) || UnusablePassword(newPassword) || UnusablePassword(confirmation)) {
        Report(prompt, kMsgPasswordTooShort);
    } else if (oldPassword != loginPassword) {
        Report(prompt, kMsgOldPasswordWrong);
    } else if (oldPassword == newPassword) {
        Report(prompt, kMsgNewEqualsOld);
    } else if (newPassword != confirmation) {
        Report(prompt, kMsgConfirmationDiffers);
    } else if (m_session.ChangePassword(confirmation) == kDone) {
        // The recorder now answers to the new password; so must the next change.
        if (owner) owner->SetPassword(confirmation);
        Report(prompt, kMsgPasswordChanged);
    } else {
        Report(prompt, kMsgPasswordChangeFailed);
    }
}

void CNormalSettingsDlg::OnSetId(CCautionDlg& prompt) {
    const std::u16string deviceNumber = GetDlgItemText(kDeviceNumber);
    const std::u16string officerNumber = GetDlgItemText(kOfficerNumber);
    // Both numbers are tested together against the recorder's code page, and either one being
    // short rejects the pair.
    if (deviceNumber.size() < kDeviceNumberLength || officerNumber.size() < kOfficerNumberLength ||
        !RecorderText::CanHold(deviceNumber + officerNumber)) {
        Report(prompt, kMsgIdTooShort);
        return;
    }
    Report(prompt, m_session.SetId(deviceNumber, officerNumber) == kDone ? kMsgIdStored : kMsgIdStoreFailed);
}

void CNormalSettingsDlg::OnEnterUDisk(CCautionDlg& prompt) {
    Report(prompt, m_session.EnterMassStorage() == kDone ? kMsgUDiskEntered : kMsgUDiskFailed);
}

void CNormalSettingsDlg::OnOpenSetting() {
    CMoreSettingDlg& more = *m_pMoreSettingDlg;
    // This order matters. ReadAllParams checks item counts against lists that RefreshTexts fills,
    // and if that check throws, this window stays shown.
    more.SetTexts(m_mapText);
    more.RefreshTexts();
    more.ReadAllParams();
    more.ShowWindow(SW_SHOW);
    ShowWindow(SW_HIDE);
}

void CNormalSettingsDlg::ComeBack(bool readRecorder) {
    ShowWindow(SW_SHOW);
    // After set-and-return the fields keep what they showed.
    if (readRecorder) RefreshFromDevice();
}

void CNormalSettingsDlg::OnReturn() {
    ShowWindow(SW_HIDE);
    // The parent is the window this one was created with; it is shown again here.
    if (CDialogEx* owner = GetParent()) owner->ShowWindow(SW_SHOW);
}

void CNormalSettingsDlg::OnClose() {
    // The advanced window is hidden as well, so none of the settings windows stays up.
    if (m_pMoreSettingDlg) m_pMoreSettingDlg->ShowWindow(SW_HIDE);
    OnReturn();
    CDialogEx::OnClose();
}

void CNormalSettingsDlg::DestroyMoreSettingDlg() { DestroyOwned(m_pMoreSettingDlg); }

void CNormalSettingsDlg::OnDestroy() { DestroyMoreSettingDlg(); }
