#pragma once

#include <QObject>
#include <functional>
#include <mutex>
#include <thread>

// One piece of work at a time on a thread of its own, its end handed back to
// the window thread: the set-up panel waits on the store (a server's answer,
// SQLite's wait for another writer) without holding up the window. Work still
// going when this object goes is waited for (its store calls end within their
// own time limits), and its Finish is dropped.
class BackgroundCall : public QObject {
public:
    // What the window thread does when the work is over.
    using Finish = std::function<void()>;
    // Runs on the thread; must not touch widgets or this object's owner. A
    // work that throws ends with no Finish.
    using Work = std::function<Finish()>;

    explicit BackgroundCall(QObject* parent);
    ~BackgroundCall() override;
    BackgroundCall(const BackgroundCall&) = delete;
    BackgroundCall& operator=(const BackgroundCall&) = delete;

    // From Run until its Finish has run.
    bool Busy() const { return m_busy; }
    // Starts work; refused (false) while the last is still busy.
    bool Run(Work work);

private:
    std::thread m_thread;
    // Set once this object goes: the thread then hands no Finish over.
    std::mutex m_lock;
    bool m_closing = false;
    bool m_busy = false;
};
