#pragma once

#include <optional>
#include <string_view>

// Where a roster row is on its way to a recorder: free to take; claimed by a
// station before its numbers are written; stored once the recorder took them;
// verified once a read back showed everything the profile asks.
enum class RowState { Free, Claimed, Stored, Verified };

class RowStates {
public:
    static std::string_view Name(RowState state);
    static std::optional<RowState> FromName(std::string_view name);
};
