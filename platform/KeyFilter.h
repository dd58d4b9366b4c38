#pragma once

#include <QObject>

class QEvent;
class QKeyEvent;
class QWidget;

// Sees every input event before the widget it is meant for.
// - Input for a window that is no longer shown is dropped: a recorder call blocks
//   the window thread, and keys and clicks made meanwhile are delivered only after
//   it returns, when the handler may have hidden their window.
// - Every key-down goes to the PreTranslateMessage of the dialog it is meant for;
//   a dialog can swallow it there.
// - Shift+F10 opens the focused control's context menu, as the Menu key does.
class KeyFilter : public QObject {
public:
    static void InstallOnce();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    static bool MeantForHiddenWindow(const QObject& target, const QEvent& event);
    static bool OpensContextMenu(const QKeyEvent& key);
    static bool ShowContextMenu(QWidget* focus);
};
