#pragma once

#include <array>
#include <string>
#include <vector>

#include "device/ParamRanges.h"
#include "res/ControlIds.h"
#include "session/Session.h"
#include "ui/ChainWindow.h"

class SettingsReturn;

// The advanced settings window: the recording parameters read from the recorder,
// changed in drop-down boxes and on the time-zone slider, and written back.
class CMoreSettingDlg : public ChainWindow {
public:
    static constexpr int kTemplateId = ids::more::kTemplate;

    CMoreSettingDlg();
    ~CMoreSettingDlg() override;

    // The window that gets the screen back when this one closes; none by default.
    void SetReturnTarget(SettingsReturn* target) { m_returnTarget = target; }
    void RefreshTexts();
    void ReadAllParams();
    void WriteAllParams();

protected:
    bool OnInitDialog() override;
    void OnButtonClicked(int id) override;
    void OnClose() override;
    void OnHScroll() override;

private:
    void InitParamCombos();
    // Stops an opening whose language lacks texts for a list's item count.
    void CheckItemCounts() const;
    void ReadFirstGroup(CCautionDlg& prompt, uint32_t& value);
    void ReadSecondGroup(CCautionDlg& prompt, uint32_t& value);
    void ReadTimezone(CCautionDlg& prompt, uint32_t& value);
    void ReadFirmwareVersion(CCautionDlg& prompt);
    void ShowTimezoneLabel(int position);
    void RestoreDefaults();
    void ReturnToNormal();

    SettingsReturn* m_returnTarget = nullptr;
    bool m_bSetAndReturn = false;
    // The windows make exactly the calls their commands name: no extra call after a failure.
    Session m_session{Session::FailureCheck::None};
    std::array<std::vector<std::u16string>, param::RowCount> m_arrItems;
};
