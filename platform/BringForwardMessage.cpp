/*
 * Writes and reads the bring-forward line: Format appends the token only when it is non-empty and
 * printable, and Parse accepts exactly "raise\n" or "raise <token>\n" with a token that passes the
 * same check.
 */
#include "platform/BringForwardMessage.h"

#include <algorithm>

namespace {

constexpr std::string_view kVerb = "raise";
constexpr char kEnd = '\n';

// Visible ASCII only: a token never carries spaces, control bytes or 8-bit bytes.
bool IsTokenText(std::string_view token) {
    return token.size() <= BringForwardMessage::kMaxTokenBytes &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

}  // namespace

std::string BringForwardMessage::Format(std::string_view activationToken) {
    std::string message(kVerb);
    if (!activationToken.empty() && IsTokenText(activationToken)) {
        message += ' ';
        message += activationToken;
    }
    message += kEnd;
    return message;
}

std::optional<BringForwardMessage> BringForwardMessage::Parse(std::string_view bytes) {
    // The newline must be the last byte, so a line longer than kMaxBytes or anything after the
    // newline is rejected.
    if (bytes.size() > kMaxBytes || bytes.empty() || bytes.back() != kEnd) return std::nullopt;
    std::string_view line = bytes.substr(0, bytes.size() - 1);
    if (line.substr(0, kVerb.size()) != kVerb) return std::nullopt;
    line.remove_prefix(kVerb.size());
    if (line.empty()) return BringForwardMessage{};
    if (line.front() != ' ') return std::nullopt;
    line.remove_prefix(1);
    // A space with no token after it, as in "raise \n", is rejected.
    if (line.empty() || !IsTokenText(line)) return std::nullopt;
    return BringForwardMessage{std::string(line)};
}
