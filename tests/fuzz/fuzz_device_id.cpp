// The ID text scan and the recorder-text conversion over arbitrary recorder
// answers, read through the same 50-byte view the session uses.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "session/IdText.h"
#include "session/RecorderLimits.h"
#include "session/RecorderText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace recorder_limits;
    const std::string_view answer(reinterpret_cast<const char*>(data),
                                  size < kReceiveBufferBytes ? size : kReceiveBufferBytes);
    const IdText parts = IdText::Scan(answer);
    if (parts.device.size() > kDeviceNumberLength || parts.officer.size() > kOfficerNumberLength)
        __builtin_trap();
    RecorderText::Decode(parts.device);
    RecorderText::Decode(parts.officer);
    RecorderText::Decode(answer);
    // Longer inputs: the conversion alone, stopping at a NUL.
    RecorderText::Decode(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
