/*
 * Numbers every dialog template, control and translated text, one namespace per window, so the
 * same name (kExit, kReturn, kTemplate) can stand for different numbers in different windows. In
 * the basic settings, login and advanced settings windows, the captioned controls from 2000 up
 * take their texts from one consecutive text range. A control's text index is therefore the
 * range's first index plus the control's distance from the window's first such id. Each Message
 * enum counts positions the same way over a second range.
 */
#pragma once

// Every template id, control id and text index, one namespace per template. A
// text index is the key of a text in the selected language's table; a message
// entry is a position in the list a window builds from a range of those texts.
namespace ids {

// Controls several templates share.
inline constexpr int kOk = 1;
// Both kOk and kCancel are ids in the caution template; the About box uses only kOk.
inline constexpr int kCancel = 2;
// The same id appears in the basic settings, login and advanced settings templates, since ids need
// only be distinct within one template.
inline constexpr int kLogo = 1064;  // the banner across the top of the main windows
inline constexpr int kNone = -1;    // statics the code never addresses

inline constexpr int kProgramIcon = 146;
// This is a string id, not a template id: no template is numbered 101, and it is the only id for
// which the string lookup returns any text.
inline constexpr int kAboutBoxString = 101;  // the system menu's About entry

// Texts several windows share.
inline constexpr int kCautionTitleText = 80;

namespace about {
inline constexpr int kTemplate = 100;

inline constexpr int kWebLink = 1065;
inline constexpr int kMailLink = 1066;
inline constexpr int kCompanyLabel = 1067;
inline constexpr int kWebLabel = 1068;
inline constexpr int kMailLabel = 1069;
inline constexpr int kCompanyName = 1070;

// Each text pairs with the control of the same name above by name only; no arithmetic links the
// two numbers.
inline constexpr int kCompanyNameText = 290;
inline constexpr int kWebAddressText = 291;
inline constexpr int kMailAddressText = 292;
inline constexpr int kCompanyLabelText = 295;
inline constexpr int kWebLabelText = 296;
inline constexpr int kMailLabelText = 297;
}  // namespace about

namespace normal {
inline constexpr int kTemplate = 102;

inline constexpr int kOldPassword = 1001;
inline constexpr int kNewPassword = 1002;
inline constexpr int kConfirmPassword = 1003;
inline constexpr int kDeviceNumber = 1004;
inline constexpr int kOfficerNumber = 1005;
inline constexpr int kClockField = 1006;
inline constexpr int kClockGroup = 2007;
inline constexpr int kGetTime = 2008;
inline constexpr int kSetTime = 2009;
inline constexpr int kPasswordGroup = 2010;
inline constexpr int kOldPasswordLabel = 2011;
inline constexpr int kNewPasswordLabel = 2012;
inline constexpr int kConfirmPasswordLabel = 2013;
inline constexpr int kModify = 2014;
inline constexpr int kIdGroup = 2015;
inline constexpr int kIdLabel = 2016;
inline constexpr int kDeviceNumberLabel = 2017;
inline constexpr int kOfficerNumberLabel = 2018;
inline constexpr int kSetId = 2019;
inline constexpr int kEnterUDisk = 2020;
inline constexpr int kSetting = 2021;
inline constexpr int kReturn = 2022;
inline constexpr int kExit = 2023;

inline constexpr int kTitleText = 4;
// The offset from 2007 picks the text: kIdGroup 2015 is 8 past 2007, so its caption is text 17 + 8
// = 25. The range holds 17 texts for 17 controls.
inline constexpr int kFirstControlText = 17;  // texts 17..33 name controls 2007..2023
inline constexpr int kLastControlText = 33;
// Fourteen texts, 100..113, one for each Message position 0..13; kMsgIdStored 10 is text 110.
inline constexpr int kFirstMessageText = 100;
inline constexpr int kLastMessageText = 113;

enum Message {
    kMsgGetTimeFailed = 0,
    kMsgTimeSet = 1,
    kMsgSetTimeFailed = 2,
    kMsgPasswordTooShort = 3,
    kMsgOldPasswordWrong = 4,
    kMsgNewEqualsOld = 5,
    kMsgConfirmationDiffers = 6,
    kMsgPasswordChanged = 7,
    kMsgPasswordChangeFailed = 8,
    kMsgIdTooShort = 9,
    kMsgIdStored = 10,
    kMsgIdStoreFailed = 11,
    kMsgUDiskEntered = 12,
    kMsgUDiskFailed = 13,
};
}  // namespace normal

namespace login {
inline constexpr int kTemplate = 129;

inline constexpr int kPasswordEdit = 1007;
inline constexpr int kLangCombo = 1019;
inline constexpr int kStatusLine = 1056;
inline constexpr int kLoginGroup = 2000;
inline constexpr int kPasswordLabel = 2001;
inline constexpr int kLangGroup = 2002;
inline constexpr int kLangLabel = 2003;
inline constexpr int kConnect = 2004;
inline constexpr int kLogin = 2005;
inline constexpr int kExit = 2006;

inline constexpr int kTitleText = 3;
// kLogin 2005 is 5 past 2000, so its caption is text 10 + 5 = 15.
inline constexpr int kFirstControlText = 10;  // texts 10..16 name controls 2000..2006
inline constexpr int kLastControlText = 16;
inline constexpr int kFirstMessageText = 70;
inline constexpr int kLastMessageText = 80;

enum Message {
    kMsgPresent = 0,
    kMsgAbsent = 1,
    kMsgNotOpened = 2,
    kMsgOpened = 3,
    kMsgOpenFailed = 4,
    kMsgLost = 5,
    kMsgLoggedIn = 6,
    kMsgLoginFailed = 7,
    // Position 8 has no name here, but the range still covers it, so position 9 is text 79.
    kMsgEmptyPassword = 9,
    kMsgCaution = 10,  // the prompts' caption
};
}  // namespace login

namespace more {
inline constexpr int kTemplate = 130;

// kLoopRecordBox 1019 equals login::kLangCombo, which works because the accessibility table keys
// its rows by template and control together.
inline constexpr int kResolutionBox = 1009;
inline constexpr int kVideoSplitTimeBox = 1010;
inline constexpr int kGpsBox = 1011;
inline constexpr int kSoundVolumeBox = 1012;
inline constexpr int kPhotoResolutionBox = 1013;
inline constexpr int kVideoQualityBox = 1014;
inline constexpr int kInfraredBox = 1015;
inline constexpr int kRecordingWarningBox = 1016;
inline constexpr int kScreenSaveBox = 1017;
inline constexpr int kSerialNumber = 1018;
inline constexpr int kLoopRecordBox = 1019;
inline constexpr int kFirmwareLabel = 1020;
inline constexpr int kVideoCodecFormatBox = 1021;
inline constexpr int kPreRecordingBox = 1022;
inline constexpr int kSlider = 1071;
inline constexpr int kResolutionLabel = 2024;
inline constexpr int kVideoSplitTimeLabel = 2025;
inline constexpr int kGpsLabel = 2026;
inline constexpr int kSoundVolumeLabel = 2027;
inline constexpr int kPhotoResolutionLabel = 2028;
inline constexpr int kVideoQualityLabel = 2029;
inline constexpr int kInfraredLabel = 2030;
inline constexpr int kRecordingWarningLabel = 2031;
inline constexpr int kScreenSaveLabel = 2032;
inline constexpr int kDefaultSettingLabel = 2033;
inline constexpr int kRestoreDefaults = 2034;
inline constexpr int kSerialNumberLabel = 2035;
inline constexpr int kReturn = 2036;
inline constexpr int kSetAndReturn = 2037;
inline constexpr int kLoopRecordLabel = 2038;
inline constexpr int kTimezoneCaption = 2039;
inline constexpr int kTimezoneLabel = 2040;
inline constexpr int kFirmwareCaption = 2041;
inline constexpr int kVideoCodecFormatLabel = 2042;
inline constexpr int kPreRecordingLabel = 2043;

inline constexpr int kTitleText = 5;
// kInfraredLabel 2030 is 6 past 2024, so its text is 34 + 6 = 40; the run ends at kTimezoneCaption
// 2039 with text 49.
inline constexpr int kFirstLabelText = 34;  // texts 34..49 name controls 2024..2039
inline constexpr int kLastLinearLabelText = 49;
// The run skips control 2040: kFirmwareCaption 2041 takes 50, not 51, and 2043 takes 52.
inline constexpr int kFirmwareCaptionText = 50;  // texts 50..52 skip the time-zone value label
inline constexpr int kVideoCodecFormatLabelText = 51;
inline constexpr int kPreRecordingLabelText = 52;
inline constexpr int kReturnQuestionText = 90;
// Forty-four texts, 256..299; kMsgRestoreQuestion 25 is text 281, and the highest name, 32, is
// text 288.
inline constexpr int kFirstMessageText = 256;
inline constexpr int kLastMessageText = 299;

enum Message {
    // Positions 8, 12, 13, 18 and 22 have no name here; each value must still match its place in
    // the range.
    kMsgVideoCodecFormatReadFailed = 0,
    kMsgVideoCodecFormatWriteFailed = 1,
    kMsgPreRecordingReadFailed = 2,
    kMsgPreRecordingWriteFailed = 3,
    kMsgResolutionReadFailed = 4,
    kMsgVideoSplitTimeReadFailed = 5,
    kMsgGpsReadFailed = 6,
    kMsgSoundVolumeReadFailed = 7,
    kMsgVideoQualityReadFailed = 9,
    kMsgInfraredReadFailed = 10,
    kMsgRecordingWarningReadFailed = 11,
    kMsgResolutionWriteFailed = 14,
    kMsgVideoSplitTimeWriteFailed = 15,
    kMsgGpsWriteFailed = 16,
    kMsgSoundVolumeWriteFailed = 17,
    kMsgVideoQualityWriteFailed = 19,
    kMsgInfraredWriteFailed = 20,
    kMsgRecordingWarningWriteFailed = 21,
    kMsgDefaultsRestored = 23,
    kMsgRestoreFailed = 24,
    kMsgRestoreQuestion = 25,
    kMsgAllWritten = 26,
    kMsgWriteFailed = 27,
    kMsgLoopRecordWriteFailed = 28,
    kMsgLoopRecordReadFailed = 29,
    kMsgTimezoneWriteFailed = 30,
    kMsgTimezoneReadFailed = 31,
    kMsgFirmwareReadFailed = 32,
};
}  // namespace more

namespace caution {
inline constexpr int kTemplate = 131;

inline constexpr int kMessage = 1057;

// The prompt's OK and Cancel take texts 114 and 115, right after the basic window's messages end
// at 113.
inline constexpr int kOkText = 114;
inline constexpr int kCancelText = 115;
}  // namespace caution

}  // namespace ids
