#pragma once

#include <set>
#include <string>
#include <vector>

#include "provision/ApplyRun.h"
#include "provision/ExitStatus.h"

class AuditLog;
class Console;
class DeviceWatch;
class Interruption;
class ItemTexts;

// The hands-free station: asks for a recorder, waits for one to be plugged in,
// provisions it as apply does, gives the verdict, asks for it to be unplugged,
// waits for that, and starts again. Every wait is for a device change, never a
// poll. An interruption (Ctrl-C) is noticed only while waiting, so the recorder
// at hand is always finished or cleanly abandoned; a count ends it too. Ends
// with a summary of the recorders done and failed.
class StationRun {
public:
    // count: recorders to provision before ending (done or failed); 0 for no limit.
    StationRun(const ApplyRequest& request, unsigned count, const ItemTexts& texts, Console& console,
               const AuditLog& audit, const Interruption& interruption, DeviceWatch& watch);

    // 0 when no recorder failed, else the exit status of the last that failed;
    // 3 when device changes could no longer be watched.
    ExitStatus Run();

private:
    struct Outcome {
        std::string recorder;  // its device number, or a placeholder when none was read
        ExitStatus status;
        std::string reason;
    };

    // Each false when an interruption came first, or the wait failed.
    bool WaitForRecorder();
    bool WaitForRemoval();
    bool WaitForChange();
    void ProvisionOne();
    bool CountReached() const;
    void PrintSummary() const;

    ApplyRequest m_request;
    unsigned m_count;
    const ItemTexts& m_texts;
    Console& m_console;
    const AuditLog& m_audit;
    const Interruption& m_interruption;
    DeviceWatch& m_watch;

    // The numbers ("device-officer") of the recorders done in this run, as they hold them now.
    std::set<std::string> m_done;
    std::vector<Outcome> m_outcomes;
    // Recorders that came back after they were done.
    std::vector<std::string> m_cameBack;
    bool m_waitFailed = false;
};
