#pragma once

#include <string>
#include <vector>

// What a provisioning run tells while it works: the terminal prints it, a window
// shows it. Every event comes from the thread that runs the recorder, except
// StepWaiting, which may come from a timer thread; it never comes at the same
// time as another event of the run, and never after its step finished.
class RunObserver {
public:
    enum class Tone { Plain, Good, Bad, Warning };
    enum class StepOutcome { Ok, Refused, Lost, Differs };
    // What a unit is left as when its run ends.
    enum class UnitState {
        Done,         // provisioned and verified
        Checked,      // a dry run: read and compared, nothing written
        Untouched,    // failed before anything was written to it
        PartlySetUp,  // failed after something was written to it
        CameBack,     // done earlier in this run; left alone
    };
    enum class StationWait { ForRecorder, ForRemoval };

    struct Verdict {
        UnitState state = UnitState::Untouched;
        std::string recorder;  // the device number it holds; empty when none was read
        std::string reason;    // why it failed; empty when it did not
        std::string advice;    // what to do with it now; empty when nothing
        bool dryRun = false;
    };
    // One unit over a station run: every attempt's state in order, the last is
    // where it ended.
    struct UnitHistory {
        std::string recorder;
        std::vector<UnitState> states;
        std::string reason;  // of the last attempt that failed
    };

    virtual ~RunObserver() = default;

    // A line of its own: what was read, the planned changes, a warning.
    virtual void Line(const std::string& text, Tone tone = Tone::Plain) = 0;
    // A call to the recorder begins; value is what it sends ("1 (On)"), or empty.
    virtual void StepStarted(const std::string& step, const std::string& value) = 0;
    // The call begun last has taken longer than a second so far.
    virtual void StepWaiting() = 0;
    // The call begun last ended; detail says why when it was not Ok.
    virtual void StepFinished(StepOutcome outcome, const std::string& detail) = 0;
    virtual void UnitVerdict(const Verdict& verdict) = 0;

    // The station waits for a recorder to be plugged in or unplugged.
    virtual void StationWaiting(StationWait wait) = 0;
    // The station starts on its ordinal-th recorder of this run.
    virtual void UnitStarted(unsigned ordinal) = 0;
    virtual void StationSummary(const std::vector<UnitHistory>& units) = 0;
};
