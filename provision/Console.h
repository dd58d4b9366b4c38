#pragma once

#include <mutex>
#include <ostream>
#include <string>

#include "provision/RunObserver.h"

// What the operator reads at the terminal: plain lines, one line per step,
// begun before the call and completed after it, and verdicts. Text is shown as
// data: control characters and line breaks in it are escaped, so no recorder
// text can steer the terminal or start a line of its own. Colour only when the
// output is a terminal and NO_COLOR is not set. Lines from several threads
// (a stop noticed while a recorder call hangs) stay whole.
class Console : public RunObserver {
public:
    // Put on a step's line while its call takes long, before the result.
    static constexpr char kWaiting[] = "waiting for the recorder ... ";

    Console(std::ostream& out, bool colour) : m_out(out), m_colour(colour) {}
    // Colour when fd is a terminal and the environment does not turn it off.
    static bool WantsColour(int fd);

    void Line(const std::string& text, Tone tone = Tone::Plain) override;
    void StepStarted(const std::string& step, const std::string& value) override;
    void StepWaiting() override;
    void StepFinished(StepOutcome outcome, const std::string& detail) override;
    void UnitVerdict(const Verdict& verdict) override;
    void StationWaiting(StationWait wait) override;
    void UnitStarted(unsigned ordinal) override;
    void StationSummary(const std::vector<UnitHistory>& units) override;

private:
    // Writes text with its control characters escaped, in the tone's colour.
    void Coloured(const std::string& text, Tone tone);

    // Held by each call that prints; recursive, as a verdict prints through Line.
    std::recursive_mutex m_lock;
    std::ostream& m_out;
    bool m_colour;
    // The start of a step whose call is under way; empty between steps.
    std::string m_openStep;
};
