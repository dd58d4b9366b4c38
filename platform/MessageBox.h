#pragma once

#include <string>

enum class MessageIcon { None, Information, Stop };

// The application message box: the text, an OK button, the application's name as caption.
void AfxMessageBox(const std::u16string& text, MessageIcon icon = MessageIcon::None);

// The box the dialog layer shows when a handler ends with an invalid-argument error.
void ShowInvalidArgumentError();
// The box shown when memory ran out: what was being done stopped, nothing ended.
void ShowOutOfMemoryError();

inline constexpr char16_t kInvalidArgumentText[] = u"Encountered an improper argument.";
inline constexpr char16_t kOutOfMemoryText[] =
    u"There is not enough memory to finish this action. Close other programs and try again.";
