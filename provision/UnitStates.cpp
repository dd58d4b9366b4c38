/*
 * Turns a unit's history of states into words, advice and counts. Untouched and PartlySetUp are
 * the failing states; EndedWell judges a unit by its last state other than CameBack, and Count and
 * Describe both build on that judgement.
 */
#include "provision/UnitStates.h"

namespace {

using UnitState = RunObserver::UnitState;

constexpr char kUnknownRecorder[] = "(number not read)";

// Done reads as a retry once any earlier state of the same unit failed; the final empty return is
// reached only for a value outside the enumerators.
std::string Word(UnitState state, bool afterFailure) {
    switch (state) {
    case UnitState::Done:
        return afterFailure ? "done on retry" : "done";
    case UnitState::Checked:
        return "checked";
    case UnitState::Untouched:
        return "failed";
    case UnitState::PartlySetUp:
        return "failed part-way";
    case UnitState::CameBack:
        return "came back";
    }
    return "";
}

}  // namespace

bool UnitStates::Failed(UnitState state) {
    return state == UnitState::Untouched || state == UnitState::PartlySetUp;
}

bool UnitStates::EndedWell(const UnitHistory& unit) {
    // Walks back past trailing CameBack states: [Untouched, Done, CameBack] ends well at Done,
    // while an empty history or one of CameBack alone does not.
    for (auto state = unit.states.rbegin(); state != unit.states.rend(); ++state) {
        if (*state != UnitState::CameBack) return !Failed(*state);
    }
    return false;
}

UnitStates::Tally UnitStates::Count(const std::vector<UnitHistory>& units) {
    Tally tally;
    for (const UnitHistory& unit : units) ++(EndedWell(unit) ? tally.endedWell : tally.failed);
    return tally;
}

std::string UnitStates::Describe(const UnitHistory& unit) {
    std::string text;
    bool failedBefore = false;
    for (const UnitState state : unit.states) {
        text += (text.empty() ? "" : ", then ") + Word(state, failedBefore);
        // Set only after the word is written, so a failure never calls itself a retry: [Untouched,
        // Done] gives "failed, then done on retry".
        failedBefore = failedBefore || Failed(state);
    }
    if (!EndedWell(unit) && !unit.reason.empty()) text += " (" + unit.reason + ")";
    return text;
}

std::string UnitStates::Advice(UnitState state, bool wrongPassword) {
    if (state == UnitState::PartlySetUp)
        return "Only partly set up: plug it in again to retry, or set it aside.";
    if (state != UnitState::Untouched) return "";
    if (wrongPassword) {
        return "Not changed: it does not take this password; set it aside, or run again with its password.";
    }
    return "Not changed: plug it in again to retry once the cause is put right, or set it aside.";
}

std::string UnitStates::Named(const std::string& recorder) {
    return recorder.empty() ? kUnknownRecorder : recorder;
}
