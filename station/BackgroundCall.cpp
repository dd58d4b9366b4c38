#include "station/BackgroundCall.h"

#include <utility>

BackgroundCall::BackgroundCall(QObject* parent) : QObject(parent) {}

BackgroundCall::~BackgroundCall() {
    // The end the thread posted goes with this object, unrun.
    if (m_thread.joinable()) m_thread.join();
}

bool BackgroundCall::Run(Work work) {
    if (Busy()) return false;
    m_thread = std::thread([this, work = std::move(work)] {
        Finish finish = work();
        QMetaObject::invokeMethod(
            this,
            [this, finish = std::move(finish)] {
                m_thread.join();
                finish();
            },
            Qt::QueuedConnection);
    });
    return true;
}
