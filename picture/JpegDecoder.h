#pragma once

#include <atomic>
#include <string_view>
#include <vector>

#include "picture/DecodeLimits.h"
#include "picture/PixelSize.h"

// Decodes JPEG pictures with libjpeg-turbo, straight at the size they are shown
// at: the decoder's own scaling (n/8) picks the smallest size that still covers
// the target, so a camera photo never exists at full size in memory. The
// decoder's progress monitor bounds the number of scans and answers a cancel
// request; its memory manager bounds its buffers.
class JpegDecoder {
public:
    enum class Outcome { Decoded, Corrupt, Truncated, TooLarge, ScanLimit, Cancelled };

    // Rows of RGB pixels, each row starting at a multiple of 4 bytes.
    struct Result {
        Outcome outcome = Outcome::Corrupt;
        PixelSize size;
        size_t stride = 0;
        std::vector<unsigned char> rgb;
    };

    // True when the bytes start as a JPEG file does.
    static bool LooksLikeJpeg(std::string_view head);
    // The scale numerator (over 8) that libjpeg-turbo is asked for.
    static int ScaleNumerator(PixelSize picture, PixelSize target);

    static Result FromBytes(std::string_view bytes, PixelSize target, const DecodeLimits& limits,
                            const std::atomic<bool>* cancel = nullptr);
    // Reads the open file from its current position, at most maxBytes.
    static Result FromFile(int fd, size_t maxBytes, PixelSize target, const DecodeLimits& limits,
                           const std::atomic<bool>* cancel = nullptr);
};
