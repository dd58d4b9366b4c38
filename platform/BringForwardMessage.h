#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The one message a second copy sends the running copy: a line "raise",
// optionally followed by a space and the desktop's activation token that the
// second copy was started with, so that the running copy may take the focus.
// Plain C++, so that the reader can be fuzzed on its own.
struct BringForwardMessage {
    // The longest message read; a sender never needs more.
    static constexpr std::size_t kMaxBytes = 512;
    // Activation tokens are short printable strings; longer ones are not sent.
    static constexpr std::size_t kMaxTokenBytes = 256;
    // The variable that holds a desktop's activation token, in both copies.
    static constexpr char kActivationTokenVariable[] = "XDG_ACTIVATION_TOKEN";

    std::string activationToken;  // empty when the second copy had none

    // The bytes to send; a token that is too long or not printable is left out.
    static std::string Format(std::string_view activationToken);
    // The bytes received up to and including the first newline; nullopt unless
    // they are exactly one well-formed message.
    static std::optional<BringForwardMessage> Parse(std::string_view bytes);
};
