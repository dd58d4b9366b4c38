/*
 * Runs an application-wide event filter over all input. Input for hidden windows is dropped. Each
 * key press inside a DialogWidget window becomes a WM_KEYDOWN MSG for that dialog's PreTranslate.
 * Shift+F10 then becomes a keyboard context-menu event. InstallOnce needs the application object
 * to exist and otherwise does nothing.
 */
#include "platform/KeyFilter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include "platform/CDialogEx.h"
#include "platform/DialogWidget.h"

namespace {

// Maps toolkit keys to the virtual-key codes the dialog layer compares against. Digits and letters
// keep their codes, so Qt::Key_A (0x41) is passed as 0x41; keys not covered fall back to the
// platform's native code.
uintptr_t VirtualKey(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Space:
        return VK_SPACE;
    default:
        break;
    }
    if (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_Z) return static_cast<uintptr_t>(key.key());
    return key.nativeVirtualKey();
}

}  // namespace

void KeyFilter::InstallOnce() {
    // The filter is parented to qApp and is deleted with it; the static only prevents a second
    // install.
    static KeyFilter* filter = nullptr;
    if (filter || !qApp) return;
    filter = new KeyFilter(qApp);
    qApp->installEventFilter(filter);
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    // Tested before the key-press check, so clicks, wheel and shortcut events for hidden windows
    // are swallowed too; returning true stops their delivery.
    if (MeantForHiddenWindow(*watched, *event)) return true;
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    CDialogEx* dialog = DialogWidget::DialogOf(widget->window());
    // Widgets whose window is not a dialog's get their keys unchanged.
    if (!dialog) return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    const MSG msg{WM_KEYDOWN, VirtualKey(key), 0};
    // A key the dialog consumes never reaches the focused widget, and Shift+F10 is then not turned
    // into a menu.
    if (dialog->PreTranslate(msg)) return true;
    return OpensContextMenu(key) && ShowContextMenu(widget);
}

// Keys, buttons, wheel, touch, context-menu requests and shortcuts, aimed at a
// widget or a window that is hidden (or gone from the screen with its window).
bool KeyFilter::MeantForHiddenWindow(const QObject& target, const QEvent& event) {
    if (!event.isInputEvent() && event.type() != QEvent::Shortcut) return false;
    if (target.isWidgetType()) return !static_cast<const QWidget&>(target).window()->isVisible();
    if (target.isWindowType()) return !static_cast<const QWindow&>(target).isVisible();
    return false;
}

// Shift+F10 asks for the context menu, as the Menu key does.
bool KeyFilter::OpensContextMenu(const QKeyEvent& key) {
    return key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier;
}

bool KeyFilter::ShowContextMenu(QWidget* focus) {
    const QPoint at = focus->rect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
    // Sent synchronously to the focused widget; the true result consumes the key itself.
    QCoreApplication::sendEvent(focus, &menu);
    return true;
}
