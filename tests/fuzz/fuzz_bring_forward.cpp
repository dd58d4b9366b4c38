// The single-instance channel's message reader over any bytes a local client
// may send; what it accepts must be what a sender formats, and whatever a
// sender formats must be accepted.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/BringForwardMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto message = BringForwardMessage::Parse(bytes)) {
        if (message->activationToken.size() > BringForwardMessage::kMaxTokenBytes) __builtin_trap();
        if (BringForwardMessage::Format(message->activationToken) != bytes) __builtin_trap();
    }
    const auto formatted = BringForwardMessage::Parse(BringForwardMessage::Format(bytes));
    if (!formatted) __builtin_trap();
    if (!formatted->activationToken.empty() && formatted->activationToken != bytes) __builtin_trap();
    return 0;
}
