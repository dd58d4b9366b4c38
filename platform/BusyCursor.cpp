/*
 * Keeps a nesting count for the hooks it installs in CallWatch: only the outermost Begin sets the
 * wait cursor, and only in a QGuiApplication; the matching End restores it, and an unmatched End
 * is ignored.
 */
#include "platform/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

#include "device/CallWatch.h"

namespace {

int g_depth = 0;
bool g_shown = false;

}  // namespace

void BusyCursor::InstallOnce() { CallWatch::SetHooks(&BusyCursor::Begin, &BusyCursor::End); }

void BusyCursor::Begin() {
    if (g_depth++ > 0) return;
    // Only a program with windows has a cursor to change.
    g_shown = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (g_shown) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void BusyCursor::End() {
    if (g_depth == 0 || --g_depth > 0) return;
    if (g_shown) QGuiApplication::restoreOverrideCursor();
    g_shown = false;
}
