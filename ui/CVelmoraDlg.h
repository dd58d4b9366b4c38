#pragma once

#include <memory>
#include <string>
#include <vector>

#include "res/ControlIds.h"
#include "session/Session.h"
#include "ui/ChainWindow.h"
#include "ui/PasswordHolder.h"

class CNormalSettingsDlg;

// The login window: follows whether a recorder is attached, opens it, logs in,
// and lets the operator choose the language. The program's main window.
class CVelmoraDlg : public ChainWindow, public PasswordHolder {
public:
    static constexpr int kTemplateId = ids::login::kTemplate;
    static constexpr unsigned kAboutCommand = 0x10;

    CVelmoraDlg();
    ~CVelmoraDlg() override;

    CNormalSettingsDlg* NormalSettingsDlg() const { return m_pNormalSettingsDlg.get(); }

    bool DevicePresent() const { return m_bDevicePresent; }
    bool DeviceOpened() const { return m_bDeviceOpened; }
    bool LoggedIn() const { return m_bLoggedIn; }
    // The password the recorder answers to: the one logged in with, until a change replaces it.
    const std::u16string& Password() const override { return m_strPassword; }
    void SetPassword(const std::u16string& password) override { m_strPassword = password; }

protected:
    bool OnInitDialog() override;
    void OnButtonClicked(int id) override;
    void OnSelChange(int id) override;
    void OnSysCommand(unsigned commandId) override;
    void OnClose() override;
    void OnDestroy() override;
    intptr_t WindowProc(unsigned message, uintptr_t wParam, intptr_t lParam) override;

private:
    void InitControls();
    void CreateNormalSettingsDlg();
    void RefreshTexts();
    void FillLangCombo();
    void CheckDeviceState();
    void ShowMessage(int index, int mode);
    // The login window's prompts take their caption from its message list.
    const std::u16string& CautionTitle() const override;
    void OnConnectDevice();
    void OnLogin();
    void OnCbnSelchangeLang();
    void OnDevNodesChanged();
    void SaveComboSelection();

    std::u16string m_strPassword;
    bool m_bDevicePresent = false;
    bool m_bDeviceOpened = false;
    bool m_bLoggedIn = false;
    // The windows make exactly the calls their commands name: no extra call after a failure.
    Session m_session{Session::FailureCheck::None};
    std::vector<std::u16string> m_arrLangName;
    std::u16string m_strTitle;
    std::unique_ptr<CNormalSettingsDlg> m_pNormalSettingsDlg;
};
