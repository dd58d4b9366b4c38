/*
 * Describes each window's layout as constant tables: one control array per window, then a table
 * that binds each array to its template id, caption, size, font and taskbar setting. Controls
 * carry default English captions, and their ids connect them to the code, the accessibility rows
 * and the translated text ranges. A combo box's height covers its open list: the resolution box is
 * 138 units high beside a label 10 high. Controls flagged hidden stay in the tables so their ids
 * remain valid. FindTemplate looks a window up by id, and LoadStringResource answers the one
 * string id that has text.
 */
#include "res/DialogTemplate.h"

#include <array>

#include "res/ControlIds.h"

namespace res {
namespace {

using K = ControlKind;

// The dialog font: Liberation Sans Narrow stands for Arial Narrow (same metrics).
constexpr const char* kFont = "Liberation Sans Narrow";

// The About box.
constexpr std::array<ControlTemplate, 9> kAbout = {{
    {ids::kNone, K::Static, "Tarvex Connect, Version 1.0.1", 50, 15, 137, 9, kGroup},
    {ids::kNone, K::Static, "Copyright (C) 2026", 50, 28, 137, 9, 0},
    {ids::about::kCompanyLabel, K::Static, "Company:", 22, 62, 62, 10, 0},
    {ids::about::kCompanyName, K::Static, "Tarvex Systems", 118, 62, 156, 10, 0},
    {ids::about::kWebLabel, K::Static, "Url:", 22, 82, 62, 10, 0},
    {ids::about::kWebLink, K::Link, "<a>https://www.tarvex.example</a>", 118, 82, 156, 10, kTabStop},
    {ids::about::kMailLabel, K::Static, "Email:", 22, 106, 62, 10, 0},
    {ids::about::kMailLink, K::Link, "<a>support@tarvex.example</a>", 118, 106, 156, 10, kTabStop},
    {ids::kOk, K::PushButton, "OK", 250, 122, 60, 12, kDefault | kTabStop | kGroup},
}};

// The basic settings window.
constexpr std::array<ControlTemplate, 24> kNormalSettings = {{
    {ids::normal::kClockGroup, K::GroupBox, "Device time", 30, 78, 250, 59, 0},
    {ids::normal::kClockField, K::Static, "2016-05-03 15:55:04", 39, 105, 91, 19, 0},
    {ids::normal::kGetTime, K::PushButton, "get", 156, 103, 44, 15, kTabStop},
    {ids::normal::kSetTime, K::PushButton, "set", 214, 103, 44, 15, kTabStop},
    {ids::normal::kPasswordGroup, K::GroupBox, "Password setting", 298, 78, 271, 140, 0},
    {ids::normal::kOldPasswordLabel, K::Static, "Old password:", 310, 115, 82, 19, 0},
    {ids::normal::kNewPasswordLabel, K::Static, "New password:", 310, 139, 82, 19, 0},
    {ids::normal::kConfirmPasswordLabel, K::Static, "Confirm password:", 308, 169, 82, 19, 0},
    {ids::normal::kOldPassword, K::Edit, "", 432, 111, 107, 13,
     kPassword | kAutoHScroll | kBorder | kTabStop},
    {ids::normal::kNewPassword, K::Edit, "", 432, 139, 107, 13,
     kPassword | kAutoHScroll | kBorder | kTabStop},
    {ids::normal::kConfirmPassword, K::Edit, "", 432, 169, 107, 13,
     kPassword | kAutoHScroll | kBorder | kTabStop},
    {ids::normal::kModify, K::PushButton, "Modify", 460, 193, 76, 15, kTabStop},
    {ids::normal::kIdGroup, K::GroupBox, "ID set", 32, 153, 251, 65, 0},
    {ids::normal::kIdLabel, K::Static, "ID", 42, 188, 26, 11, 0},
    {ids::normal::kDeviceNumberLabel, K::Static, "Device ID", 86, 164, 50, 11, 0},
    {ids::normal::kOfficerNumberLabel, K::Static, "Police ID", 148, 164, 54, 11, 0},
    {ids::normal::kDeviceNumber, K::Edit, "", 80, 188, 51, 13, kAutoHScroll | kBorder | kTabStop},
    {ids::normal::kOfficerNumber, K::Edit, "", 146, 188, 51, 13, kAutoHScroll | kBorder | kTabStop},
    {ids::normal::kSetId, K::PushButton, "set", 216, 188, 47, 15, kTabStop},
    {ids::normal::kEnterUDisk, K::PushButton, "Enter U disk", 34, 236, 66, 15, kTabStop},
    {ids::normal::kSetting, K::PushButton, "Setting", 160, 237, 104, 15, kTabStop},
    {ids::normal::kReturn, K::PushButton, "Return", 397, 237, 76, 15, kTabStop},
    {ids::normal::kExit, K::PushButton, "Exit", 499, 237, 76, 15, kHidden | kTabStop},
    {ids::kLogo, K::Static, "", 0, 0, 591, 74, kGroup},
}};

// The login window.
constexpr std::array<ControlTemplate, 11> kLogin = {{
    {ids::kLogo, K::Static, "", 0, 0, 394, 50, kGroup},
    {ids::login::kLoginGroup, K::GroupBox, "Login Info", 14, 82, 235, 76, 0},
    {ids::login::kPasswordLabel, K::Static, "Password", 30, 100, 106, 16, 0},
    {ids::login::kPasswordEdit, K::Edit, "", 149, 100, 88, 12, kPassword | kAutoHScroll | kBorder | kTabStop},
    {ids::login::kConnect, K::PushButton, "Connect device", 149, 121, 88, 15, kTabStop},
    {ids::login::kLogin, K::PushButton, "Login", 269, 91, 110, 62, kTabStop},
    {ids::login::kExit, K::PushButton, "Exit", 269, 174, 110, 23, kTabStop},
    {ids::login::kLangGroup, K::GroupBox, "Lang Setting", 14, 164, 235, 39, 0},
    {ids::login::kLangLabel, K::Static, "Lang", 30, 177, 69, 9, 0},
    {ids::login::kLangCombo, K::ComboBox, "", 96, 177, 143, 44, kTabStop},
    {ids::login::kStatusLine, K::Static, "Device disconnect!", 21, 142, 222, 8, kCentered | kStatusLine},
}};

// The advanced settings window.
constexpr std::array<ControlTemplate, 36> kMoreSettings = {{
    {ids::more::kResolutionLabel, K::Static, "Resolution", 26, 95, 89, 10, 0},
    {ids::more::kVideoSplitTimeLabel, K::Static, "Video split time", 26, 117, 89, 10, 0},
    {ids::more::kGpsLabel, K::Static, "GPS/Glonass", 26, 139, 89, 10, 0},
    {ids::more::kSoundVolumeLabel, K::Static, "Sound volume", 26, 161, 89, 10, 0},
    {ids::more::kPhotoResolutionLabel, K::Static, "Photo resolution", 353, 231, 89, 10, kHidden},
    {ids::more::kVideoQualityLabel, K::Static, "Video quality", 28, 183, 89, 10, 0},
    {ids::more::kInfraredLabel, K::Static, "Infrared", 355, 85, 74, 12, 0},
    {ids::more::kRecordingWarningLabel, K::Static, "Record Warning", 28, 203, 89, 10, 0},
    {ids::more::kScreenSaveLabel, K::Static, "Screensave", 353, 214, 74, 12, kHidden},
    {ids::more::kDefaultSettingLabel, K::Static, "Default setting", 47, 251, 74, 12, kHidden},
    {ids::more::kRestoreDefaults, K::PushButton, "Set", 145, 252, 71, 13, kHidden | kTabStop},
    {ids::more::kSerialNumberLabel, K::Static, "SN device", 355, 185, 74, 12, kHidden},
    {ids::more::kSerialNumber, K::Static, "SN00000", 451, 186, 87, 13, kHidden},
    {ids::more::kSetAndReturn, K::PushButton, "Set and return", 481, 251, 106, 14, kTabStop},
    {ids::more::kReturn, K::PushButton, "Return", 355, 251, 80, 14, kTabStop},
    {ids::more::kResolutionBox, K::ComboBox, "", 147, 93, 136, 138, kTabStop},
    {ids::more::kVideoSplitTimeBox, K::ComboBox, "", 147, 116, 136, 117, kTabStop},
    {ids::more::kGpsBox, K::ComboBox, "", 147, 139, 136, 152, kTabStop},
    {ids::more::kSoundVolumeBox, K::ComboBox, "", 147, 161, 136, 141, kTabStop},
    {ids::more::kPhotoResolutionBox, K::ComboBox, "", 451, 231, 136, 149, kHidden | kTabStop},
    {ids::more::kVideoQualityBox, K::ComboBox, "", 149, 183, 136, 109, kTabStop},
    {ids::more::kInfraredBox, K::ComboBox, "", 451, 88, 136, 109, kTabStop},
    {ids::more::kRecordingWarningBox, K::ComboBox, "", 149, 203, 136, 109, kTabStop},
    {ids::more::kScreenSaveBox, K::ComboBox, "", 451, 214, 136, 138, kHidden | kTabStop},
    {ids::more::kLoopRecordLabel, K::Static, "Loop record", 28, 227, 89, 10, 0},
    {ids::more::kLoopRecordBox, K::ComboBox, "", 149, 227, 136, 138, kTabStop},
    {ids::kLogo, K::Static, "", 5, 2, 591, 74, kGroup},
    {ids::more::kSlider, K::Slider, "", 451, 148, 108, 10, kTabStop},
    {ids::more::kTimezoneCaption, K::Static, "Time Zone", 355, 145, 74, 12, 0},
    {ids::more::kTimezoneLabel, K::Static, "", 567, 150, 32, 9, 0},
    {ids::more::kFirmwareCaption, K::Static, "Firmware version", 355, 165, 74, 12, 0},
    {ids::more::kFirmwareLabel, K::Static, "", 451, 166, 80, 12, 0},
    {ids::more::kVideoCodecFormatLabel, K::Static, "Codec Format", 355, 105, 74, 12, 0},
    {ids::more::kVideoCodecFormatBox, K::ComboBox, "", 451, 108, 136, 138, kTabStop},
    {ids::more::kPreRecordingLabel, K::Static, "Pre-recording:", 355, 125, 74, 12, 0},
    {ids::more::kPreRecordingBox, K::ComboBox, "", 451, 128, 136, 138, kTabStop},
}};

// The caution prompt.
constexpr std::array<ControlTemplate, 3> kCaution = {{
    {ids::kOk, K::PushButton, "OK", 25, 53, 50, 14, kDefault | kTabStop},
    {ids::kCancel, K::PushButton, "Cancel", 187, 53, 50, 14, kTabStop},
    {ids::caution::kMessage, K::Static, "", 19, 20, 212, 21, kCentered | kGroup},
}};

// Only the basic settings window is an application window. The basic settings, advanced settings
// and caution templates have empty captions, and every window uses the same face at 8 points. The
// banner spans the full width of the basic settings window (591) and the login window (394). In
// the advanced window the banner is 591 wide starting at x 5, which ends at 596 inside the 606
// width. Template ids 100, 102, 129, 130 and 131 are all distinct, which FindTemplate's
// first-match search relies on.
constexpr std::array<DialogTemplate, 5> kTemplates = {{
    {ids::about::kTemplate, "About Tarvex Connect", 330, 141, kFont, 8, false, kAbout},
    {ids::normal::kTemplate, "", 591, 266, kFont, 8, true, kNormalSettings},
    {ids::login::kTemplate, "Dialog", 394, 221, kFont, 8, false, kLogin},
    {ids::more::kTemplate, "", 606, 285, kFont, 8, false, kMoreSettings},
    {ids::caution::kTemplate, "", 252, 74, kFont, 8, false, kCaution},
}};

}  // namespace

// Walks the five entries in order and returns the first with this id; because the ids are
// distinct, that is the only match.
const DialogTemplate* FindTemplate(int id) {
    for (const DialogTemplate& t : kTemplates) {
        // The pointer refers into the static table, so a caller may keep it for the whole run and
        // must not free it.
        if (t.id == id) return &t;
    }
    // Any id not in the table gives nullptr, for example the string id 101, so callers must check
    // the result before use.
    return nullptr;
}

// Answers one id only, and the returned text keeps its ampersand for the menu code to deal with.
const char* LoadStringResource(int id) {
    if (id == ids::kAboutBoxString) return "&About Tarvex Connect";
    // Every other id, template ids included, yields an empty literal, so an unknown id and a
    // string without text look the same to the caller.
    return "";
}

}  // namespace res
