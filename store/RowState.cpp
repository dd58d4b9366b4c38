/*
 * Maps each row state to the name the store keeps and back, walking the one table both lookups
 * share.
 */
#include "store/RowState.h"

#include <utility>

namespace {

// The names the store keeps and roster list shows.
constexpr std::pair<RowState, std::string_view> kNames[] = {
    {RowState::Free, "free"},
    {RowState::Claimed, "claimed"},
    {RowState::Stored, "stored"},
    {RowState::Verified, "verified"},
};

}  // namespace

std::string_view RowStates::Name(RowState state) {
    for (const auto& [known, name] : kNames) {
        if (known == state) return name;
    }
    // A state not in the table is named "free".
    return "free";
}

std::optional<RowState> RowStates::FromName(std::string_view name) {
    for (const auto& [state, known] : kNames) {
        if (known == name) return state;
    }
    // Names match exactly, so "Free" or " free" gives no state.
    return std::nullopt;
}
