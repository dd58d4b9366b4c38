/*
 * Holds the accessibility rows for every template in one constant array and hands out the slice
 * that belongs to a given template. The lookup finds the first row of that template and stops at
 * the next row that belongs to another one, so it depends on rows staying grouped.
 */
#include "res/ControlLabels.h"

#include <algorithm>
#include <array>

#include "res/ControlIds.h"

namespace res {
namespace {

using namespace ids;

// Rows of one template stay together.
constexpr std::array<ControlLabel, 24> kControlLabels = {{
    // The basic settings window. The ID edits are named by their column
    // headings: the row's own label ("ID") does not tell them apart.
    {normal::kTemplate, normal::kGetTime, kNone, normal::kClockGroup},
    {normal::kTemplate, normal::kSetTime, kNone, normal::kClockGroup},
    {normal::kTemplate, normal::kOldPassword, normal::kOldPasswordLabel, kNone},
    {normal::kTemplate, normal::kNewPassword, normal::kNewPasswordLabel, kNone},
    {normal::kTemplate, normal::kConfirmPassword, normal::kConfirmPasswordLabel, kNone},
    {normal::kTemplate, normal::kModify, kNone, normal::kPasswordGroup},
    {normal::kTemplate, normal::kDeviceNumber, normal::kDeviceNumberLabel, normal::kIdGroup},
    {normal::kTemplate, normal::kOfficerNumber, normal::kOfficerNumberLabel, normal::kIdGroup},
    {normal::kTemplate, normal::kSetId, kNone, normal::kIdGroup},
    // The login window.
    {login::kTemplate, login::kPasswordEdit, login::kPasswordLabel, kNone},
    {login::kTemplate, login::kLangCombo, login::kLangLabel, kNone},
    // The advanced settings window.
    {more::kTemplate, more::kResolutionBox, more::kResolutionLabel, kNone},
    {more::kTemplate, more::kVideoSplitTimeBox, more::kVideoSplitTimeLabel, kNone},
    {more::kTemplate, more::kGpsBox, more::kGpsLabel, kNone},
    {more::kTemplate, more::kSoundVolumeBox, more::kSoundVolumeLabel, kNone},
    {more::kTemplate, more::kPhotoResolutionBox, more::kPhotoResolutionLabel, kNone},
    {more::kTemplate, more::kVideoQualityBox, more::kVideoQualityLabel, kNone},
    {more::kTemplate, more::kInfraredBox, more::kInfraredLabel, kNone},
    {more::kTemplate, more::kRecordingWarningBox, more::kRecordingWarningLabel, kNone},
    {more::kTemplate, more::kScreenSaveBox, more::kScreenSaveLabel, kNone},
    {more::kTemplate, more::kLoopRecordBox, more::kLoopRecordLabel, kNone},
    {more::kTemplate, more::kSlider, more::kTimezoneCaption, kNone},
    {more::kTemplate, more::kVideoCodecFormatBox, more::kVideoCodecFormatLabel, kNone},
    {more::kTemplate, more::kPreRecordingBox, more::kPreRecordingLabel, kNone},
}};

}  // namespace

// No row matches the About box (100) or the caution prompt (131). In that case first and last both
// land on end() and the span is empty.
std::span<const ControlLabel> ControlLabels(int templateId) {
    const auto of = [templateId](const ControlLabel& row) { return row.dialog == templateId; };
    const auto first = std::find_if(kControlLabels.begin(), kControlLabels.end(), of);
    // A row of the same template placed after another template's rows would be left out of the
    // slice. For login (129), the slice is the two rows at indexes 9 and 10.
    const auto last = std::find_if_not(first, kControlLabels.end(), of);
    // The span points into the static array, so it stays valid for the whole run.
    return {first, last};
}

}  // namespace res
