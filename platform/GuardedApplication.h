#pragma once

#include <QApplication>

// The toolkit's application object with one guard around every event it
// delivers: memory running out in any handler (a paint, a timer, a socket)
// shows the out-of-memory box instead of ending the process through an
// uncaught exception, which the toolkit cannot carry through its own code.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override;
};
