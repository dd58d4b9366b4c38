/*
 * Forwards repaint requests to the bound widget when there is one; default painting draws nothing.
 */
#include "platform/CStatic.h"

#include "platform/StaticWidget.h"

CStatic::~CStatic() {
    if (m_widget) m_widget->Bind(nullptr);
}

void CStatic::OnPaint(CPaintDC&) {}

void CStatic::RepaintAfter(int milliseconds) {
    if (m_widget) m_widget->RepaintAfter(milliseconds);
}
