#pragma once

#include <string_view>

// What a unit's attempts in a shift come to: the last attempt decides.
enum class FinalState { Done, DoneOnRetry, Failed };

namespace finalstate {

inline constexpr FinalState kAll[] = {FinalState::Done, FinalState::DoneOnRetry, FinalState::Failed};

// The words an operator reads: "done", "failed, then done on retry", "failed".
std::string_view Words(FinalState state);
// A short name for machines and style classes: "done", "done-on-retry", "failed".
std::string_view Key(FinalState state);

}  // namespace finalstate
