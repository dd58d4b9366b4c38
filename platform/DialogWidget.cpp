/*
 * Builds and runs the real window of one dialog template. Its constructor sets the font, fixed
 * size and title, then creates every control and keeps those that have an id. Control signals,
 * close, Escape and accept requests, and context-menu commands go back to the owning CDialogEx
 * inside its handler guard, but only until the owner is detached. Captions also set screen-reader
 * names: a control's own caption names it, and the template's label table names inputs after their
 * labels and describes group members after their group.
 */
#include "platform/DialogWidget.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QWindow>

#include "platform/AccessibleFactory.h"
#include "platform/BusyCursor.h"
#include "platform/CDialogEx.h"
#include "platform/ControlFactory.h"
#include "platform/DialogUnits.h"
#include "platform/KeyFilter.h"
#include "platform/LinkMarkup.h"
#include "platform/StaticWidget.h"
#include "res/ControlLabels.h"

namespace {

// Edits, drop-down boxes and sliders hold a value, so their own caption never becomes their
// accessible name.
bool HoldsValue(const QWidget* control) {
    return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QComboBox*>(control) ||
           qobject_cast<const QSlider*>(control);
}

// CustomizeWindowHint with only these hints asks for a title, a system menu and a close button,
// with no minimize or maximize buttons.
Qt::WindowFlags FlagsFor(bool topLevel) {
    const Qt::WindowFlags flags = topLevel ? Qt::Window : Qt::Dialog;
    return flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

}  // namespace

DialogWidget::DialogWidget(CDialogEx& owner, const res::DialogTemplate& t, bool topLevel)
    : QDialog(nullptr, FlagsFor(topLevel)), m_templateId(t.id), m_owner(&owner) {
    KeyFilter::InstallOnce();
    AccessibleFactory::InstallOnce();
    BusyCursor::InstallOnce();
    QFont font(QString::fromUtf8(t.fontFace));
    font.setPointSize(t.fontPoints);
    setFont(font);
    const DialogUnits units(font);
    // The window is fixed at the template's size in units of its own font and cannot be resized.
    setFixedSize(units.X(t.w), units.Y(t.h));
    setWindowTitle(QString::fromUtf8(t.caption));
    setSizeGripEnabled(false);
    BuildControls(t);
}

DialogWidget::~DialogWidget() = default;

void DialogWidget::BuildControls(const res::DialogTemplate& t) {
    const DialogUnits units(font());
    for (const res::ControlTemplate& c : t.controls) {
        QWidget* control = ControlFactory::Create(c, units, this);
        // A control with the kNone id is still built and shown inside the dialog, but it cannot be
        // reached by id and sends no handler calls.
        if (c.id == ids::kNone) continue;
        m_controls.emplace(c.id, control);
        Connect(c.id, control);
    }
    // Names are set in a second pass, after every control exists, because a label row may point at
    // a control that comes later in the template.
    for (const res::ControlTemplate& c : t.controls) {
        // Link captions carry markup; the accessible name uses their plain text.
        if (c.id != ids::kNone) CaptionChanged(c.id, LinkMarkup::ToPlainText(QString::fromUtf8(c.caption)));
    }
}

void DialogWidget::CaptionChanged(int id, const QString& caption) {
    QWidget* control = Control(id);
    if (!control) return;
    const auto* label = dynamic_cast<const StaticWidget*>(control);
    if (label && label->GetRole() == StaticWidget::Role::StatusLine) {
        // Every message is spoken, a repeated one too.
        QAccessibleEvent event(control, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    } else if (!HoldsValue(control) && !(label && label->GetRole() == StaticWidget::Role::Link)) {
        // A control that holds a value is never named after it.
        control->setAccessibleName(caption);
    }
    // A label row names the input that follows a label, and a group row describes each member with
    // the group's caption.
    for (const res::ControlLabel& row : res::ControlLabels(m_templateId)) {
        if (row.label == id) NameInput(row.control, caption);
        if (row.group == id) {
            if (QWidget* member = Control(row.control)) member->setAccessibleDescription(caption);
        }
    }
}

void DialogWidget::NameInput(int id, const QString& name) {
    QWidget* control = Control(id);
    if (!control) return;
    control->setAccessibleName(name);
    // The edit part of a drop-down box takes the focus: it answers to the same name.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit()) {
        combo->lineEdit()->setAccessibleName(name);
    }
}

void DialogWidget::Connect(int id, QWidget* control) {
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        connect(button, &QPushButton::clicked, this, [this, id] {
            // m_owner is checked on each signal because Detach may have cleared it while the
            // widget lives on.
            if (m_owner) m_owner->Guarded([&] { m_owner->OnButtonClicked(id); });
        });
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        connect(combo, &QComboBox::activated, this, [this, id] {
            if (m_owner) m_owner->Guarded([&] { m_owner->OnSelChange(id); });
        });
    } else if (auto* slider = qobject_cast<QSlider*>(control)) {
        auto notify = [this] {
            if (m_owner) m_owner->Guarded([&] { m_owner->OnHScroll(); });
        };
        // A drag sends OnHScroll for each value step and once more on release.
        connect(slider, &QSlider::valueChanged, this, notify);
        connect(slider, &QSlider::sliderReleased, this, notify);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        connect(label, &QLabel::linkActivated, this, [this, id](const QString& target) {
            if (m_owner) m_owner->Guarded([&] { m_owner->OnLinkClicked(id, target.toStdU16String()); });
        });
    }
}

QWidget* DialogWidget::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void DialogWidget::BelongTo(DialogWidget& owner) {
    // Both widgets are given native windows first, so both window handles exist before the
    // transient parent is set.
    owner.winId();
    winId();
    if (QWindow* window = windowHandle()) window->setTransientParent(owner.windowHandle());
}

void DialogWidget::Detach() { m_owner = nullptr; }

void DialogWidget::AddMenuCommand(unsigned commandId, const QString& text) {
    m_menu.emplace_back(commandId, text);
}

CDialogEx* DialogWidget::DialogOf(const QWidget* window) {
    const auto* dialog = dynamic_cast<const DialogWidget*>(window);
    // Returns null for a widget that is not a dialog window, or one whose owner was detached.
    return dialog ? dialog->m_owner : nullptr;
}

void DialogWidget::closeEvent(QCloseEvent* event) {
    // The event is always ignored, so the toolkit never closes the window itself; OnClose decides
    // what happens.
    event->ignore();
    if (m_owner) m_owner->Guarded([&] { m_owner->OnClose(); });
}

void DialogWidget::contextMenuEvent(QContextMenuEvent* event) {
    // Without appended commands, or once detached, no menu is shown.
    if (m_menu.empty() || !m_owner) return;
    QMenu menu(this);
    for (const auto& [commandId, text] : m_menu) {
        // Each command is preceded by its own separator, matching what AppendSystemMenuItem adds.
        menu.addSeparator();
        // The id is copied so that each action's callback keeps its own command after the loop
        // moves on.
        const unsigned id = commandId;
        menu.addAction(text, this, [this, id] {
            if (m_owner) m_owner->SendSysCommand(id);
        });
    }
    menu.exec(event->globalPos());
}

void DialogWidget::changeEvent(QEvent* event) {
    // Only gaining activation counts; losing it does not change which window was last brought
    // forward.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_owner) {
        m_owner->MarkShown();
    }
    QDialog::changeEvent(event);
}

void DialogWidget::reject() {
    // Escape, and any other request to reject, reaches OnCancel instead of closing the window.
    if (m_owner) m_owner->Guarded([&] { m_owner->OnCancel(); });
}

void DialogWidget::accept() {
    // A request to accept reaches OnOK; the window stays open unless that handler ends it.
    if (m_owner) m_owner->Guarded([&] { m_owner->OnOK(); });
}

// The dialog decides when it ends (EndDialog); the toolkit's own ending is not used.
void DialogWidget::done(int) {}
