#pragma once

#include <span>

// Which caption a screen reader speaks for each control that holds a value: the
// label beside it, or the column heading above it where a row holds several
// inputs; and which group box tells apart buttons that share a caption. Controls
// not listed are named after their own caption (buttons, links).
namespace res {

struct ControlLabel {
    int dialog;  // template id
    int control;
    int label;  // static whose caption is the control's accessible name; ids::kNone: its own caption
    int group;  // group box whose caption is its accessible description; ids::kNone: none
};

// The rows of one template; empty for a template without any.
std::span<const ControlLabel> ControlLabels(int templateId);

}  // namespace res
