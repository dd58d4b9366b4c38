/*
 * Gives window messages, virtual keys, show commands and dialog results their usual numeric
 * values, plus the plain MSG and Rect records the dialog layer passes around. Rect's width is
 * right minus left and its height is bottom minus top, so {10, 20, 110, 70} is 100 by 50.
 */
#pragma once

#include <cstdint>

#include "res/ControlIds.h"

// The window messages, show commands and results the windows exchange with the
// dialog layer, under their usual names.
inline constexpr unsigned WM_KEYDOWN = 0x0100;
inline constexpr unsigned WM_DEVICECHANGE = 0x0219;
inline constexpr uintptr_t DBT_DEVNODES_CHANGED = 0x0007;

inline constexpr uintptr_t VK_RETURN = 0x0D;
inline constexpr uintptr_t VK_ESCAPE = 0x1B;
inline constexpr uintptr_t VK_TAB = 0x09;
inline constexpr uintptr_t VK_SPACE = 0x20;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_RESTORE = 9;

// The OK and Cancel results are the template's own control ids, so a result compares equal to the
// button's id.
inline constexpr int IDOK = ids::kOk;
inline constexpr int IDCANCEL = ids::kCancel;

inline constexpr unsigned kSysCommandMask = 0xFFF0;

struct MSG {
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};
