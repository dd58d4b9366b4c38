/*
 * Maps each FinalState to its operator words and its short key. Failed leaves the switch for the
 * shared return, which also answers any value outside the three named ones.
 */
#include "report/FinalState.h"

namespace finalstate {

std::string_view Words(FinalState state) {
    switch (state) {
    case FinalState::Done:
        return "done";
    case FinalState::DoneOnRetry:
        return "failed, then done on retry";
    case FinalState::Failed:
        break;
    }
    return "failed";
}

std::string_view Key(FinalState state) {
    switch (state) {
    case FinalState::Done:
        return "done";
    case FinalState::DoneOnRetry:
        return "done-on-retry";
    case FinalState::Failed:
        break;
    }
    return "failed";
}

}  // namespace finalstate
