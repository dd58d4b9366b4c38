#pragma once

#include <QObject>
#include <functional>
#include <thread>

// One piece of work at a time on a thread of its own, its end handed back to
// the window thread: the set-up panel waits on the store (a server's answer,
// SQLite's wait for another writer) without holding up the window.
class BackgroundCall : public QObject {
public:
    // What the window thread does when the work is over.
    using Finish = std::function<void()>;
    // Runs on the thread; must not throw and must not touch widgets.
    using Work = std::function<Finish()>;

    explicit BackgroundCall(QObject* parent);
    // Waits for the work at hand; its Finish is then never run.
    ~BackgroundCall() override;
    BackgroundCall(const BackgroundCall&) = delete;
    BackgroundCall& operator=(const BackgroundCall&) = delete;

    bool Busy() const { return m_thread.joinable(); }
    // Starts work; refused (false) while the last is still busy.
    bool Run(Work work);

private:
    std::thread m_thread;
};
