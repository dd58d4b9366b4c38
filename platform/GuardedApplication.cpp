/*
 * Wraps each event delivery in a catch for std::bad_alloc, so running out of memory shows the
 * out-of-memory box.
 */
#include "platform/GuardedApplication.h"

#include <new>

#include "platform/MessageBox.h"

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        ShowOutOfMemoryError();
        return false;
    }
}
