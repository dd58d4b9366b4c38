#pragma once

class QWidget;

// Type several times the desktop's own size, so that it follows the size the
// user chose and stays readable from across the desk.
class LargeType {
public:
    static constexpr double kPrompt = 2.5;
    static constexpr double kHeadline = 4.0;
    static constexpr double kReason = 1.8;

    static void Apply(QWidget& widget, double factor, bool bold = false);
};
