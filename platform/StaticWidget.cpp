/*
 * A QLabel that paints itself until a CStatic is bound; after that, every paint goes to that
 * object's OnPaint through a CPaintDC. Bind keeps the pointers on both sides in step, and the
 * destructor unbinds so the CStatic is left holding no pointer to this widget. Link widgets keep
 * the markup's plain text and first target for the accessible name and for Enter.
 */
#include "platform/StaticWidget.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "platform/CPaintDC.h"
#include "platform/CStatic.h"
#include "platform/LinkMarkup.h"

StaticWidget::StaticWidget(QWidget* parent, Role role) : QLabel(parent), m_role(role) {
    // Single-shot, and RepaintAfter does not restart it while it is pending, so a burst of
    // requests gives one update at the first deadline.
    m_repaint.setSingleShot(true);
    connect(&m_repaint, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    if (m_role != Role::Link) return;
    setTextFormat(Qt::RichText);
    // The keyboard reaches the link as the control itself: one Tab stop, Enter opens it.
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setOpenExternalLinks(false);
}

StaticWidget::~StaticWidget() { Bind(nullptr); }

void StaticWidget::Bind(CStatic* control) {
    // Unhooks the old control, then takes the new one away from any other widget it was bound to,
    // so each side points only at its partner.
    if (m_control) m_control->m_widget = nullptr;
    m_control = control;
    if (m_control) {
        if (m_control->m_widget) m_control->m_widget->m_control = nullptr;
        m_control->m_widget = this;
    }
    update();
}

void StaticWidget::RepaintAfter(int milliseconds) {
    if (!m_repaint.isActive()) m_repaint.start(milliseconds);
}

void StaticWidget::SetLinkMarkup(const QString& markup) {
    m_target = LinkMarkup::FirstTarget(markup);
    m_plain = LinkMarkup::ToPlainText(markup);
    setText(LinkMarkup::ToRichText(markup));
}

QString StaticWidget::PlainText() const { return m_role == Role::Link ? m_plain : text(); }

void StaticWidget::Activate() {
    if (!m_target.isEmpty()) emit linkActivated(m_target);
}

void StaticWidget::paintEvent(QPaintEvent* event) {
    if (!m_control) {
        QLabel::paintEvent(event);
        // An unbound focused link draws a focus frame over the label's own painting.
        if (m_role == Role::Link && hasFocus()) {
            QStylePainter painter(this);
            QStyleOptionFocusRect option;
            option.initFrom(this);
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
        }
        return;
    }
    QPainter painter(this);
    CPaintDC dc(*this, painter);
    m_control->OnPaint(dc);
}

void StaticWidget::keyPressEvent(QKeyEvent* event) {
    // Enter opens the link just as a click would, and the key is consumed so it goes no further.
    if (m_role == Role::Link && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Activate();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}
