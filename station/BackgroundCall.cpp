#include "station/BackgroundCall.h"

#include <mutex>
#include <thread>
#include <utility>

// Where the thread hands its Finish over: to the object while it lives,
// nowhere once it is gone. The lock makes the handing over and the object's
// going one after the other, never both at once.
struct BackgroundCall::Mailbox {
    explicit Mailbox(BackgroundCall* owner) : receiver(owner) {}

    std::mutex lock;
    BackgroundCall* receiver;
};

BackgroundCall::BackgroundCall(QObject* parent)
    : QObject(parent), m_mailbox(std::make_shared<Mailbox>(this)) {}

BackgroundCall::~BackgroundCall() {
    const std::lock_guard<std::mutex> held(m_mailbox->lock);
    m_mailbox->receiver = nullptr;
}

bool BackgroundCall::Run(Work work) {
    if (m_busy) return false;
    m_busy = true;
    std::thread([mailbox = m_mailbox, work = std::move(work)] {
        Finish finish;
        try {
            finish = work();
        } catch (...) {
            finish = nullptr;
        }
        const std::lock_guard<std::mutex> held(mailbox->lock);
        BackgroundCall* receiver = mailbox->receiver;
        if (!receiver) return;
        // Queued: it runs on the window thread, and is dropped with the receiver.
        QMetaObject::invokeMethod(
            receiver,
            [receiver, finish = std::move(finish)] {
                receiver->m_busy = false;
                if (finish) finish();
            },
            Qt::QueuedConnection);
    }).detach();
    return true;
}
