#pragma once

#include <atomic>
#include <memory>
#include <string_view>

#include "picture/JpegDecoder.h"
#include "picture/PixelSize.h"

class PictureFile;
class QImage;

// A decoded picture, at least as large as the size it was asked for where the
// picture itself is. JPEG files are decoded by libjpeg-turbo at a reduced scale
// within its limits; every other format the toolkit reads is accepted too,
// whatever the file name says, within a bound on the file and on the pixels.
class Picture {
public:
    // Pictures of other formats are held whole while they are decoded.
    static constexpr size_t kMaxOtherFormatBytes = 16u << 20;
    static constexpr int kMaxDecodeMegabytes = 48;

    // nullptr when the file is no picture, is truncated, or meets a limit.
    // May run on any thread; a cancel request ends a JPEG decode early.
    static std::shared_ptr<const Picture> Load(const PictureFile& file, PixelSize target,
                                               const std::atomic<bool>* cancel = nullptr);
    static std::shared_ptr<const Picture> Decode(std::string_view bytes, PixelSize target);

    ~Picture();
    int Width() const;
    int Height() const;
    const QImage& Image() const { return *m_image; }

private:
    explicit Picture(std::unique_ptr<QImage> image);
    static std::shared_ptr<const Picture> FromJpeg(JpegDecoder::Result decoded);
    static std::shared_ptr<const Picture> DecodeOtherFormat(std::string_view bytes, PixelSize target);
    std::unique_ptr<QImage> m_image;
};
