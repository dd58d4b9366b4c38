/*
 * Runs the advanced settings window. RefreshTexts loads the window's texts and one item list per
 * parameter row. InitParamCombos fills the drop-down boxes and sets up the time-zone slider.
 * ReadAllParams pulls the recorder's values into the controls, and WriteAllParams sends the
 * selections and slider position back. kRows ties each parameter row to its box and failure
 * messages, and each parameter's group decides which read pass handles it. Every command reports
 * through one CCautionDlg of its own. Returning hands the screen to the SettingsReturn target,
 * which rereads the recorder unless the return followed a set.
 */
#include "ui/CMoreSettingDlg.h"

#include <cstdio>

#include "device/ParamTable.h"
#include "lang/AnsiCodePage.h"
#include "platform/ImproperArgument.h"
#include "ui/CCautionDlg.h"
#include "ui/SettingsReturn.h"
#include "ui/TextRanges.h"

namespace {

using namespace ids::more;
using param::Group;

// kNoBox marks a row shown in no box; kNoMessage marks a row with no failure text.
constexpr int kNoBox = 0;
constexpr int kNoMessage = -1;
constexpr Session::Result kDone = Session::Result::Done;

// How the window shows a list parameter and which messages tell of a failed call.
struct ParamBox {
    param::Row row;
    int box;
    int readMessage;
    int writeMessage;

    // The parameter's description in param::kParams, which supplies the group, set and count
    // consulted by the read and write passes.
    const param::Param& Entry() const { return param::kParams[row]; }
};

// In the order the window reads them and writes them.
constexpr ParamBox kRows[param::RowCount] = {
    {param::Resolution, kResolutionBox, kMsgResolutionReadFailed, kMsgResolutionWriteFailed},
    {param::VideoSplitTime, kVideoSplitTimeBox, kMsgVideoSplitTimeReadFailed, kMsgVideoSplitTimeWriteFailed},
    {param::Gps, kGpsBox, kMsgGpsReadFailed, kMsgGpsWriteFailed},
    {param::SoundVolume, kSoundVolumeBox, kMsgSoundVolumeReadFailed, kMsgSoundVolumeWriteFailed},
    {param::PhotoResolution, kPhotoResolutionBox, kNoMessage, kNoMessage},
    {param::VideoQuality, kVideoQualityBox, kMsgVideoQualityReadFailed, kMsgVideoQualityWriteFailed},
    {param::Infrared, kInfraredBox, kMsgInfraredReadFailed, kMsgInfraredWriteFailed},
    {param::RecordingWarning, kRecordingWarningBox, kMsgRecordingWarningReadFailed,
     kMsgRecordingWarningWriteFailed},
    {param::ScreenSave, kNoBox, kNoMessage, kNoMessage},
    {param::LoopRecord, kLoopRecordBox, kMsgLoopRecordReadFailed, kMsgLoopRecordWriteFailed},
    {param::VideoCodecFormat, kVideoCodecFormatBox, kMsgVideoCodecFormatReadFailed,
     kMsgVideoCodecFormatWriteFailed},
    {param::PreRecording, kPreRecordingBox, kMsgPreRecordingReadFailed, kMsgPreRecordingWriteFailed},
};

// The slider shows a zone as the device value minus kTimezoneOffset, so its range is the device
// range shifted by the same amount. With an offset of 12, for example, device value 20 shows as 8,
// and WriteAllParams adds the 12 back to send 20.
constexpr int kSliderMin = param::kTimezoneMin - param::kTimezoneOffset;
constexpr int kSliderMax = param::kTimezoneMax - param::kTimezoneOffset;

}  // namespace

CMoreSettingDlg::CMoreSettingDlg() : ChainWindow(kTemplateId) {}

CMoreSettingDlg::~CMoreSettingDlg() = default;

bool CMoreSettingDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    SetIcon(ids::kProgramIcon);
    RefreshTexts();
    InitParamCombos();
    return true;
}

void CMoreSettingDlg::RefreshTexts() {
    // Emptied first so the lists hold only the texts placed by this call.
    for (auto& items : m_arrItems) items.clear();
    m_arrMsg.clear();
    std::vector<TextRange> ranges = {
        TextRange::Title(kTitleText),
        TextRange::Controls(kFirstLabelText, kLastLinearLabelText, kResolutionLabel),
        TextRange::Controls(kFirmwareCaptionText, kPreRecordingLabelText, kFirmwareCaption),
        TextRange::Text(ids::kCautionTitleText, m_strCautionTitle),
        TextRange::List(kFirstMessageText, kLastMessageText, m_arrMsg),
    };
    // One item list per row, in row order, so m_arrItems[row] lines up with both kRanges and the
    // row values in kRows.
    for (int row = 0; row < param::RowCount; ++row) {
        const param::Range& range = param::kRanges[row];
        ranges.push_back(
            TextRange::List(range.firstText, range.lastText, m_arrItems[static_cast<size_t>(row)]));
    }
    PlaceTexts(*this, m_mapText, ranges);
}

void CMoreSettingDlg::InitParamCombos() {
    // The first pass covers every row that has a box, whatever its group.
    for (const ParamBox& row : kRows) {
        if (row.box != kNoBox) ComboSetEditReadOnly(row.box);
    }
    for (const ParamBox& row : kRows) {
        // Hidden rows get no items and no selection.
        if (row.Entry().group == Group::Hidden) continue;
        const auto count = static_cast<uint32_t>(m_lang.ItemCount(row.row));
        const auto& items = m_arrItems[row.row];
        // An item count beyond the language's item texts is an improper argument.
        for (uint32_t item = 0; item < count; ++item) ComboAddString(row.box, ListEntry(items, item));
        // Second-group boxes start with no selection; ReadSecondGroup selects or disables them
        // from the recorder's value.
        if (row.Entry().group != Group::Second) ComboSetCurSel(row.box, 0);
    }
    SliderSetRange(kSlider, kSliderMin, kSliderMax, false);
    SliderSetTicFreq(kSlider, 1);
    // Both labels stay blank until ReadTimezone and ReadFirmwareVersion fill them.
    SetDlgItemText(kTimezoneLabel, u"");
    SetDlgItemText(kFirmwareLabel, u"");
}

void CMoreSettingDlg::CheckItemCounts() const {
    for (const ParamBox& row : kRows) {
        if (row.Entry().group == Group::Hidden) continue;
        // This is the same bound as the item loop in InitParamCombos. It is checked before any
        // recorder call, so a short language table stops ReadAllParams with ImproperArgument
        // before anything is read.
        if (static_cast<uint32_t>(m_lang.ItemCount(row.row)) > m_arrItems[row.row].size()) {
            throw ImproperArgument("item count beyond the item texts");
        }
    }
}

void CMoreSettingDlg::ReadAllParams() {
    // Boxes the language could not fill would show values that are not there.
    CheckItemCounts();
    CCautionDlg prompt;
    // The three read passes share this variable, and each Get is given it in turn.
    uint32_t value = 0;
    // A failure in one pass is reported and the later passes still run, so one call can raise
    // several prompts.
    ReadFirstGroup(prompt, value);
    ReadSecondGroup(prompt, value);
    ReadTimezone(prompt, value);
    ReadFirmwareVersion(prompt);
}

void CMoreSettingDlg::ReadFirstGroup(CCautionDlg& prompt, uint32_t& value) {
    for (const ParamBox& row : kRows) {
        if (row.Entry().group != Group::First) continue;
        if (m_session.Get(row.Entry(), value) != kDone) {
            Report(prompt, row.readMessage);
        } else if (value < static_cast<uint32_t>(m_lang.ItemCount(row.row))) {
            ComboSetCurSel(row.box, static_cast<int>(value));
        }
    }
}

void CMoreSettingDlg::ReadSecondGroup(CCautionDlg& prompt, uint32_t& value) {
    for (const ParamBox& row : kRows) {
        if (row.Entry().group != Group::Second) continue;
        if (m_session.Get(row.Entry(), value) != kDone) {
            Report(prompt, row.readMessage);
            continue;
        }
        const auto count = static_cast<uint32_t>(m_lang.ItemCount(row.row));
        // Take a count of 3. A value of 1 selects item 1 and enables the box. A value of exactly 3
        // greys the box and keeps its old selection. A value of 5 changes nothing.
        if (value < count) {
            ComboSetCurSel(row.box, static_cast<int>(value));
            EnableDlgItem(row.box, true);
        } else if (value == count) {
            EnableDlgItem(row.box, false);
        }
    }
}

void CMoreSettingDlg::ReadTimezone(CCautionDlg& prompt, uint32_t& value) {
    const param::Param& zone = param::kParams[param::kTimezoneIndex];
    // A value at or beyond the parameter's count is reported like a failed read, and the slider
    // keeps its position.
    if (m_session.Get(zone, value) != kDone || value >= zone.count) {
        Report(prompt, kMsgTimezoneReadFailed);
        return;
    }
    const int position = static_cast<int>(value) - param::kTimezoneOffset;
    SliderSetPos(kSlider, position);
    ShowTimezoneLabel(position);
}

void CMoreSettingDlg::ReadFirmwareVersion(CCautionDlg& prompt) {
    // The label's current text is passed in as the starting value for the session call.
    std::u16string version = GetDlgItemText(kFirmwareLabel);
    if (m_session.GetFirmwareVersion(version) == kDone) {
        SetDlgItemText(kFirmwareLabel, version);
    } else {
        Report(prompt, kMsgFirmwareReadFailed);
    }
}

void CMoreSettingDlg::ShowTimezoneLabel(int position) {
    // %2d pads to two characters, so 5 shows as " 5" and -3 as "-3". 16 bytes hold any int.
    char text[16];
    std::snprintf(text, sizeof text, "%2d", position);
    SetDlgItemText(kTimezoneLabel, AnsiCodePage::ToWide(text));
}

void CMoreSettingDlg::WriteAllParams() {
    CCautionDlg prompt;
    // Every value is taken before the first call: prompts must not change them.
    std::array<int32_t, param::RowCount> selection{};
    for (const ParamBox& row : kRows) {
        // Rows without set keep zero here and are skipped in the write loop.
        if (row.Entry().set) selection[row.row] = ComboGetCurSel(row.box);
    }
    const int position = SliderGetPos(kSlider);
    bool failed = false;
    // Each failed write reports its own message, and the remaining writes still go ahead. The time
    // zone is written last.
    for (const ParamBox& row : kRows) {
        if (!row.Entry().set ||
            m_session.Write(row.Entry(), static_cast<uint32_t>(selection[row.row])) == kDone)
            continue;
        Report(prompt, row.writeMessage);
        failed = true;
    }
    const auto wire = static_cast<uint32_t>(position + param::kTimezoneOffset);
    if (m_session.Write(param::kParams[param::kTimezoneIndex], wire) != kDone) {
        Report(prompt, kMsgTimezoneWriteFailed);
        failed = true;
    }
    // One summary prompt follows any per-parameter reports.
    Report(prompt, failed ? kMsgWriteFailed : kMsgAllWritten);
}

void CMoreSettingDlg::OnButtonClicked(int id) {
    switch (id) {
    case kRestoreDefaults:
        RestoreDefaults();
        break;
    case kReturn:
        ReturnToNormal();
        break;
    case kSetAndReturn:
        WriteAllParams();
        // Set before ReturnToNormal, so the return skips the question and tells the target not to
        // reread the recorder.
        m_bSetAndReturn = true;
        ReturnToNormal();
        break;
    default:
        break;
    }
}

void CMoreSettingDlg::RestoreDefaults() {
    CCautionDlg prompt;
    // at() throws std::out_of_range when the language's message list is shorter than
    // kMsgRestoreQuestion.
    if (!Ask(prompt, m_arrMsg.at(kMsgRestoreQuestion))) return;
    if (m_session.RestoreDefaults() != kDone) {
        Report(prompt, kMsgRestoreFailed);
        return;
    }
    // The values are reread so the boxes show the defaults. Any read failure is reported before
    // the restored message.
    ReadAllParams();
    Report(prompt, kMsgDefaultsRestored);
}

void CMoreSettingDlg::ReturnToNormal() {
    if (m_bSetAndReturn) {
        ShowWindow(SW_HIDE);
        // false: the target keeps its fields as they are.
        if (m_returnTarget) m_returnTarget->ComeBack(false);
        return;
    }
    // A language whose table ends before the question has nothing to ask: the
    // return goes ahead. A question present but empty is still asked.
    const auto question = m_mapText.find(kReturnQuestionText);
    if (question != m_mapText.end()) {
        CCautionDlg prompt;
        if (!Ask(prompt, AnsiCodePage::ToWide(question->second))) return;
    }
    ShowWindow(SW_HIDE);
    // true: the target rereads the recorder into its fields.
    if (m_returnTarget) m_returnTarget->ComeBack(true);
}

void CMoreSettingDlg::OnClose() { ReturnToNormal(); }

// The label follows the slider while it moves, before anything is written.
void CMoreSettingDlg::OnHScroll() { ShowTimezoneLabel(SliderGetPos(kSlider)); }
