/*
 * Scales the application's default font by a factor, in points when the font has a point size and
 * in pixels otherwise, sets its weight, and gives it to the widget.
 */
#include "station/LargeType.h"

#include <QApplication>
#include <QWidget>

void LargeType::Apply(QWidget& widget, double factor, bool bold) {
    QFont font = QApplication::font();
    // pointSizeF is not positive when the font was sized in pixels; for example, 10 pt × 2.5 gives
    // 25 pt.
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * factor);
    } else {
        // The pixel size is truncated: 13 px × 1.8 = 23.4 gives 23 px.
        font.setPixelSize(static_cast<int>(font.pixelSize() * factor));
    }
    font.setBold(bold);
    widget.setFont(font);
}
