#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

// Shows every key-down to the PreTranslateMessage of the dialog it is meant for,
// before the widget that has the focus sees it; a dialog can swallow it there.
// Shift+F10 then opens the focused control's context menu, as the Menu key does.
class KeyFilter : public QObject {
public:
    static void InstallOnce();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    static bool OpensContextMenu(const QKeyEvent& key);
    static bool ShowContextMenu(QWidget* focus);
};
