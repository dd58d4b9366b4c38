// The banner's JPEG decoder with its limits, over any bytes. The first byte
// chooses the input path (memory, or a file read through the decoder's own
// source) and the size asked for; the rest is the file. The scan limit is the
// banner's; the size limits are smaller than the banner's, so that a header
// declaring a huge picture costs a fuzzing run no more than a millisecond and
// the limits are met often.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "picture/JpegDecoder.h"

namespace {

DecodeLimits FuzzLimits() {
    DecodeLimits limits;
    limits.maxDeclaredPixels = 1 << 20;
    limits.maxDecoderBytes = 4u << 20;
    limits.maxOutputBytes = 256u << 10;
    return limits;
}

JpegDecoder::Result FromFile(std::string_view bytes, PixelSize target, const DecodeLimits& limits) {
    const int fd = memfd_create("fuzz-picture", MFD_CLOEXEC);
    if (fd < 0) __builtin_trap();
    if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        __builtin_trap();
    }
    lseek(fd, 0, SEEK_SET);
    JpegDecoder::Result result = JpegDecoder::FromFile(fd, bytes.size(), target, limits);
    close(fd);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t control = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const PixelSize target{(control >> 1 & 0x07) * 40, (control >> 4) * 20};
    static const DecodeLimits limits = FuzzLimits();
    const JpegDecoder::Result r =
        (control & 1) ? FromFile(bytes, target, limits) : JpegDecoder::FromBytes(bytes, target, limits);
    if (r.outcome != JpegDecoder::Outcome::Decoded) {
        if (!r.rgb.empty()) __builtin_trap();
        return 0;
    }
    const size_t rows = static_cast<size_t>(r.size.height);
    if (r.size.width <= 0 || r.size.height <= 0 || r.stride % 4 != 0 ||
        r.stride < static_cast<size_t>(r.size.width) * 3 || r.rgb.size() != r.stride * rows ||
        r.rgb.size() > limits.maxOutputBytes) {
        __builtin_trap();
    }
    return 0;
}
