#include "ui/CNormalSettingsDlg.h"

#include <cstdio>
#include <ctime>

#include "device/CallWatch.h"
#include "device/DeviceCalls.h"
#include "device/DravinProtocol.h"
#include "lang/AnsiCodePage.h"
#include "ui/CCautionDlg.h"
#include "ui/CMoreSettingDlg.h"
#include "ui/PasswordHolder.h"
#include "ui/TextRanges.h"

namespace {

using namespace ids::normal;

constexpr size_t kPasswordLength = 6;
constexpr size_t kDeviceNumberLength = 5;
constexpr size_t kOfficerNumberLength = 6;

struct LocalTimeParts {
    int year, month, day, hour, minute, second;
};

LocalTimeParts GetLocalTimeParts() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace

CNormalSettingsDlg::CNormalSettingsDlg() : ChainWindow(kTemplateId) {}

CNormalSettingsDlg::~CNormalSettingsDlg() = default;

bool CNormalSettingsDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    SetIcon(ids::kProgramIcon);
    CreateMoreSettingDlg();
    RefreshTexts();
    LimitText(kDeviceNumber, kDeviceNumberLength);
    for (int id : {kOfficerNumber, kOldPassword, kNewPassword, kConfirmPassword}) {
        LimitText(id, kPasswordLength);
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

void CNormalSettingsDlg::ShowTime(int year, int month, int day, int hour, int minute, int second) {
    char text[64];
    std::snprintf(text, sizeof text, "%4d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    SetDlgItemText(kClockField, AnsiCodePage::ToWide(text));
}

void CNormalSettingsDlg::RefreshFromDevice() {
    for (int id :
         {kClockField, kDeviceNumber, kOfficerNumber, kOldPassword, kNewPassword, kConfirmPassword}) {
        SetDlgItemText(id, u"");
    }
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (RecorderCall(get_time, &year, &month, &day, &hour, &minute, &second))
        ShowTime(year, month, day, hour, minute, second);
    std::u16string deviceNumber;
    std::u16string officerNumber;
    if (DeviceGetId(deviceNumber, officerNumber)) {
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
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (RecorderCall(get_time, &year, &month, &day, &hour, &minute, &second)) {
        ShowTime(year, month, day, hour, minute, second);
    } else {
        Report(prompt, kMsgGetTimeFailed);
    }
}

void CNormalSettingsDlg::OnSetTime(CCautionDlg& prompt) {
    const LocalTimeParts t = GetLocalTimeParts();
    if (RecorderCall(set_time, t.year, t.month, t.day, t.hour, t.minute, t.second)) {
        ShowTime(t.year, t.month, t.day, t.hour, t.minute, t.second);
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
    const std::u16string loginPassword = owner ? owner->Password() : std::u16string();
    if (oldPassword.size() < kPasswordLength || newPassword.size() < kPasswordLength ||
        confirmation.size() < kPasswordLength) {
        Report(prompt, kMsgPasswordTooShort);
    } else if (oldPassword != loginPassword) {
        Report(prompt, kMsgOldPasswordWrong);
    } else if (oldPassword == newPassword) {
        Report(prompt, kMsgNewEqualsOld);
    } else if (newPassword != confirmation) {
        Report(prompt, kMsgConfirmationDiffers);
    } else if (DeviceAlertPasswd(confirmation)) {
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
    if (deviceNumber.size() < kDeviceNumberLength || officerNumber.size() < kOfficerNumberLength) {
        Report(prompt, kMsgIdTooShort);
        return;
    }
    Report(prompt, DeviceSetId(deviceNumber, officerNumber) ? kMsgIdStored : kMsgIdStoreFailed);
}

void CNormalSettingsDlg::OnEnterUDisk(CCautionDlg& prompt) {
    Report(prompt, RecorderCall(enter_udisk) ? kMsgUDiskEntered : kMsgUDiskFailed);
}

void CNormalSettingsDlg::OnOpenSetting() {
    CMoreSettingDlg& more = *m_pMoreSettingDlg;
    more.SetTexts(m_mapText);
    more.RefreshTexts();
    more.ReadAllParams();
    more.ShowWindow(SW_SHOW);
    ShowWindow(SW_HIDE);
}

void CNormalSettingsDlg::ComeBack(bool readRecorder) {
    ShowWindow(SW_SHOW);
    if (readRecorder) RefreshFromDevice();
}

void CNormalSettingsDlg::OnReturn() {
    ShowWindow(SW_HIDE);
    if (CDialogEx* owner = GetParent()) owner->ShowWindow(SW_SHOW);
}

void CNormalSettingsDlg::OnClose() {
    if (m_pMoreSettingDlg) m_pMoreSettingDlg->ShowWindow(SW_HIDE);
    OnReturn();
    CDialogEx::OnClose();
}

void CNormalSettingsDlg::DestroyMoreSettingDlg() { DestroyOwned(m_pMoreSettingDlg); }

void CNormalSettingsDlg::OnDestroy() { DestroyMoreSettingDlg(); }
