/*
 * Implements RunObserver by writing to one stream under a recursive lock, with every piece of
 * outside text escaped by Coloured. StepStarted keeps the step's escaped start in m_openStep and
 * prints it with no line break, StepWaiting appends to it, and StepFinished clears it and
 * completes the line. When Line runs while a step is open, it breaks that line first and then
 * prints the open start again, so the step's result still follows its start. Verdicts, station
 * prompts and summaries all print through Line, and that is why the lock must be recursive.
 */
#include "provision/Console.h"

#include <unistd.h>

#include <cstdlib>

#include "provision/TerminalText.h"
#include "provision/UnitStates.h"

namespace {

// These are ANSI colour sequences for green, bold red and yellow. Plain gets an empty prefix.
const char* Start(Console::Tone tone) {
    switch (tone) {
    case Console::Tone::Good:
        return "\033[32m";
    case Console::Tone::Bad:
        return "\033[1;31m";
    case Console::Tone::Warning:
        return "\033[33m";
    case Console::Tone::Plain:
        break;
    }
    return "";
}

constexpr char kReset[] = "\033[0m";

}  // namespace

bool Console::WantsColour(int fd) {
    const char* noColour = std::getenv("NO_COLOR");
    // Colour is turned off only when NO_COLOR holds a non-empty value; an empty NO_COLOR leaves it
    // on.
    return isatty(fd) == 1 && (!noColour || !noColour[0]);
}

// Every text passes here: what came from a recorder or a file is shown, never obeyed.
void Console::Coloured(const std::string& text, Tone tone) {
    // Every coloured piece is followed by a reset, so the colour does not carry over into the next
    // text.
    if (m_colour && tone != Tone::Plain) {
        m_out << Start(tone) << terminaltext::Escaped(text) << kReset;
    } else {
        m_out << terminaltext::Escaped(text);
    }
}

void Console::Line(const std::string& text, Tone tone) {
    const std::lock_guard lock(m_lock);
    // A line from another thread while a step waits for its call: on a line of
    // its own, and the step's start shown again to be completed.
    if (!m_openStep.empty()) m_out << '\n';
    Coloured(text, tone);
    // Ends the line and then prints the open step again with no break, so the step's later result
    // lands after it. With no step open, m_openStep is empty and only the line break is written.
    m_out << '\n' << m_openStep;
    m_out.flush();
}

void Console::StepStarted(const std::string& step, const std::string& value) {
    const std::lock_guard lock(m_lock);
    // The start is escaped once, here, because Line writes m_openStep straight to the stream with
    // no further escaping. " = value" is added only when a value is given.
    m_openStep = terminaltext::Escaped("  " + step + (value.empty() ? "" : " = " + value) + " ... ");
    m_out << m_openStep;
    m_out.flush();
}

void Console::StepWaiting() {
    const std::lock_guard lock(m_lock);
    // The waiting text also goes into m_openStep, so a line that cuts in shows it again.
    m_openStep += kWaiting;
    m_out << kWaiting;
    m_out.flush();
}

void Console::StepFinished(StepOutcome outcome, const std::string& detail) {
    const std::lock_guard lock(m_lock);
    // Cleared first, so a later Line from another thread does not print a finished step again.
    m_openStep.clear();
    const bool ok = outcome == StepOutcome::Ok;
    Coloured(ok ? "ok" : "FAILED", ok ? Tone::Good : Tone::Bad);
    // The detail, when there is one, goes in parentheses and is escaped through Coloured like
    // every other text.
    Coloured(detail.empty() ? "" : " (" + detail + ")", Tone::Plain);
    m_out << '\n';
    m_out.flush();
}

void Console::UnitVerdict(const Verdict& verdict) {
    const std::lock_guard lock(m_lock);
    switch (verdict.state) {
    // Done and Checked both count as success; dryRun only picks the wording.
    case UnitState::Done:
    case UnitState::Checked:
        Line("OK: recorder " + verdict.recorder + (verdict.dryRun ? " checked" : " provisioned and verified"),
             Tone::Good);
        return;
    case UnitState::CameBack:
        Line("Already done in this run: recorder " + verdict.recorder + "; nothing was written.",
             Tone::Warning);
        return;
    // Untouched and PartlySetUp fall through to the failure lines below. The advice gets a line of
    // its own only when there is some.
    case UnitState::Untouched:
    case UnitState::PartlySetUp:
        break;
    }
    Line("FAILED: " + verdict.reason, Tone::Bad);
    if (!verdict.advice.empty()) Line("  " + verdict.advice, Tone::Bad);
}

void Console::StationWaiting(StationWait wait) {
    const std::lock_guard lock(m_lock);
    Line(wait == StationWait::ForRecorder ? "Plug in a recorder." : "Unplug it.");
}

// Takes no lock of its own; Line takes it.
void Console::UnitStarted(unsigned ordinal) { Line("Recorder " + std::to_string(ordinal) + " of this run:"); }

void Console::StationSummary(const std::vector<UnitHistory>& units) {
    const std::lock_guard lock(m_lock);
    const UnitStates::Tally tally = UnitStates::Count(units);
    // The summary is green only when no unit failed, and each unit that did not end well is listed
    // in red.
    Line("Summary: " + std::to_string(tally.endedWell) + " ended well, " + std::to_string(tally.failed) +
             " failed.",
         tally.failed == 0 ? Tone::Good : Tone::Bad);
    for (const UnitHistory& unit : units) {
        const bool well = UnitStates::EndedWell(unit);
        Line("  " + UnitStates::Named(unit.recorder) + ": " + UnitStates::Describe(unit),
             well ? Tone::Plain : Tone::Bad);
    }
}
