#include "station/BackgroundCall.h"

#include <utility>

BackgroundCall::BackgroundCall(QObject* parent) : QObject(parent) {}

// Waits for work still going: it may use what its owner gives it, which goes
// with the owner. Its Finish is dropped, as nothing is left to show it.
BackgroundCall::~BackgroundCall() {
    {
        const std::lock_guard<std::mutex> held(m_lock);
        m_closing = true;
    }
    if (m_thread.joinable()) m_thread.join();
}

bool BackgroundCall::Run(Work work) {
    if (m_busy) return false;
    m_busy = true;
    // The last work handed its Finish over and ended, or is ending now.
    if (m_thread.joinable()) m_thread.join();
    m_thread = std::thread([this, work = std::move(work)] {
        Finish finish;
        try {
            finish = work();
        } catch (...) {
            finish = nullptr;
        }
        const std::lock_guard<std::mutex> held(m_lock);
        if (m_closing) return;
        // Queued: it runs on the window thread, and is dropped with this object.
        QMetaObject::invokeMethod(
            this,
            [this, finish = std::move(finish)] {
                m_busy = false;
                if (finish) finish();
            },
            Qt::QueuedConnection);
    });
    return true;
}
