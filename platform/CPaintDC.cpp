/*
 * Gives a control's paint handler its surface: sizes come from the widget, dialog units from the
 * widget's font, and drawing goes through the painter it was given.
 */
#include "platform/CPaintDC.h"

#include <QPainter>
#include <QWidget>

#include "platform/DialogUnits.h"
#include "platform/Picture.h"

CPaintDC::CPaintDC(QWidget& widget, QPainter& painter) : m_widget(widget), m_painter(painter) {}

Rect CPaintDC::GetClientRect() const { return Rect{0, 0, m_widget.width(), m_widget.height()}; }

Rect CPaintDC::MapDialogRect(const Rect& dialogUnits) const {
    const QRect pixels =
        DialogUnits(m_widget.font())
            .Rect(dialogUnits.left, dialogUnits.top, dialogUnits.Width(), dialogUnits.Height());
    // QRect's right and bottom are inclusive while Rect's are one past the edge, so a
    // 10-pixel-wide rectangle at 0 ends at 10 here.
    return Rect{pixels.left(), pixels.top(), pixels.right() + 1, pixels.bottom() + 1};
}

bool CPaintDC::DrawPicture(const Picture& picture, int x, int y, int cx, int cy) {
    // A zero or negative size draws nothing and reports false.
    if (cx <= 0 || cy <= 0) return false;
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.drawImage(QRect(x, y, cx, cy), picture.Image());
    return true;
}
