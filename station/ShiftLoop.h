#pragma once

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "fileio/FileDescriptor.h"
#include "provision/ApplyRun.h"

class DeviceWatch;
class ShiftInputs;
class ShiftListener;

// The station's shift on a thread of its own, so that no recorder call holds up
// the window: waits for a recorder to be plugged in, provisions it with the
// engine of velmora-provision, waits for it to be pulled out, and starts again.
// Every wait is for a device change or for the end of the shift, never a poll.
// The end is taken between recorders only: the unit at hand is always finished.
class ShiftLoop {
public:
    // The watch starts here, before the first look, so that no plug-in goes unnoticed.
    ShiftLoop(const ShiftInputs& inputs, ShiftListener& listener);
    // Ends the shift after the unit at hand and waits for the thread.
    ~ShiftLoop();
    ShiftLoop(const ShiftLoop&) = delete;
    ShiftLoop& operator=(const ShiftLoop&) = delete;

    void Start();
    // From any thread: the shift ends once the unit at hand is finished.
    void RequestEnd();

private:
    void Run();
    // False when the end was asked for or the watch failed.
    bool WaitUntilAttached(bool attached);
    bool WaitForChange();
    void ProvisionOne();

    const ShiftInputs& m_inputs;
    ShiftListener& m_listener;
    ApplyRequest m_request;
    std::unique_ptr<DeviceWatch> m_watch;
    // Readable once the end is asked for.
    FileDescriptor m_wake;
    std::atomic<bool> m_endRequested{false};
    bool m_watchLost = false;
    unsigned m_units = 0;
    // The numbers ("device-officer") of the recorders done in this shift.
    std::set<std::string> m_done;
    std::thread m_thread;
};
