/*
 * Decodes one picture on a thread of its own and publishes the result with a release store.
 */
#include "ui/DecodeJob.h"

#include <new>

#include "platform/Picture.h"

// The thread starts last because it is declared last, so every member Run uses already exists.
DecodeJob::DecodeJob(PictureFile file, PixelSize target)
    : m_file(std::move(file)), m_target(target), m_thread(&DecodeJob::Run, this) {}

DecodeJob::~DecodeJob() {
    Cancel();
    m_thread.join();
}

void DecodeJob::Run() {
    try {
        m_result = Picture::Load(m_file, m_target, &m_cancel);
    } catch (const std::bad_alloc&) {
        m_result = nullptr;
    }
    m_done.store(true, std::memory_order_release);
}
