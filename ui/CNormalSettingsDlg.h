#pragma once

#include <memory>
#include <string>
#include <vector>

#include "res/ControlIds.h"
#include "session/Session.h"
#include "ui/ChainWindow.h"
#include "ui/SettingsReturn.h"

class CMoreSettingDlg;
class PasswordHolder;

// The basic settings window: the recorder's clock, its password, its device and
// officer numbers, mass-storage mode, and the way to the advanced settings.
class CNormalSettingsDlg : public ChainWindow, public SettingsReturn {
public:
    static constexpr int kTemplateId = ids::normal::kTemplate;

    CNormalSettingsDlg();
    ~CNormalSettingsDlg() override;

    // The window that holds the recorder's password; none by default.
    void SetPasswordHolder(PasswordHolder* holder) { m_passwordHolder = holder; }
    void RefreshTexts();
    void CreateMoreSettingDlg();
    void DestroyMoreSettingDlg();
    CMoreSettingDlg* MoreSettingDlg() const { return m_pMoreSettingDlg.get(); }
    // Clears the fields and reads the recorder's clock and ID numbers into them.
    void RefreshFromDevice();
    void ComeBack(bool readRecorder) override;

protected:
    bool OnInitDialog() override;
    void OnButtonClicked(int id) override;
    void OnClose() override;
    void OnDestroy() override;

private:
    void ShowTime(const CalendarTime& time);
    void OnGetTime(CCautionDlg& prompt);
    void OnSetTime(CCautionDlg& prompt);
    void OnModifyPassword(CCautionDlg& prompt);
    void OnSetId(CCautionDlg& prompt);
    void OnEnterUDisk(CCautionDlg& prompt);
    void OnOpenSetting();
    void OnReturn();

    PasswordHolder* m_passwordHolder = nullptr;
    std::unique_ptr<CMoreSettingDlg> m_pMoreSettingDlg;
    // The windows make exactly the calls their commands name: no extra call after a failure.
    Session m_session{Session::FailureCheck::None};
};
