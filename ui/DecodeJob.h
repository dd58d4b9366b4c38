#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "picture/PictureFile.h"
#include "picture/PixelSize.h"

class Picture;

// One picture decoded on a thread of its own, so that the window thread never
// waits for a decoder, whatever file it was given.
class DecodeJob {
public:
    DecodeJob(PictureFile file, PixelSize target);
    // Asks the decoder to stop and waits for the thread.
    ~DecodeJob();
    DecodeJob(const DecodeJob&) = delete;
    DecodeJob& operator=(const DecodeJob&) = delete;

    bool Done() const { return m_done.load(std::memory_order_acquire); }
    void Cancel() { m_cancel.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return m_cancel.load(std::memory_order_relaxed); }
    // The decoded picture (nullptr for none); only once Done().
    std::shared_ptr<const Picture> Result() const { return m_result; }
    const FileVersion& Version() const { return m_file.Version(); }
    PixelSize Target() const { return m_target; }

private:
    void Run();

    PictureFile m_file;
    PixelSize m_target;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_done{false};
    std::shared_ptr<const Picture> m_result;
    std::thread m_thread;
};
