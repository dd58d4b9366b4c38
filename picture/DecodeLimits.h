#pragma once

#include <cstddef>

// What one picture decode may take. A hostile file meets one of these bounds
// and is refused instead of taking the process's time or memory.
struct DecodeLimits {
    // Progressive JPEG files of real cameras and editors have about ten scans;
    // repeating a scan thousands of times is the known way to make decoding slow.
    int maxScans = 100;
    // Memory the JPEG decoder may take for its own buffers (the whole-picture
    // coefficient buffer of a progressive file is the large one: 48 MB for a
    // 16-megapixel picture). With the kept picture, a decode stays within 64 MB.
    size_t maxDecoderBytes = 52u << 20;
    // Pixels a picture may declare: a 24-megapixel photo with room to spare.
    long long maxDeclaredPixels = 100LL * 1000 * 1000;
    // Bytes of the decoded picture that is kept.
    size_t maxOutputBytes = 12u << 20;
};
