#pragma once

#include <charconv>
#include <string_view>

namespace numbertext {

// The whole text as a decimal number of type T: no blanks, no sign for an
// unsigned T, nothing after the digits, within T's range.
template <typename T>
bool Parse(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace numbertext
