/*
 * Decodes a picture from a file or from bytes; the first three bytes decide the path. JPEG data
 * goes to the JPEG decoder. Other content is held whole, up to 16 MiB, and handed to QImageReader
 * under a pixel-memory limit, then shrunk to the target. Both paths end in a Picture that owns one
 * QImage, shared as const.
 */
#include "platform/Picture.h"

#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include "picture/JpegDecoder.h"
#include "picture/PictureFile.h"

namespace {

// Shrinks a picture larger than the target to it; the banner stretches it anyway.
QImage ShrinkTo(const QImage& image, PixelSize target) {
    // The target is clamped to at least 1 so a zero target never asks for an empty image, and each
    // side can only shrink. For example, 800x600 with target 400x900 becomes 400x600.
    const int w = std::min(image.width(), std::max(target.width, 1));
    const int h = std::min(image.height(), std::max(target.height, 1));
    if (w == image.width() && h == image.height()) return image;
    return image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

Picture::Picture(std::unique_ptr<QImage> image) : m_image(std::move(image)) {}

Picture::~Picture() = default;

int Picture::Width() const { return m_image->width(); }

int Picture::Height() const { return m_image->height(); }

std::shared_ptr<const Picture> Picture::Load(const PictureFile& file, PixelSize target,
                                             const std::atomic<bool>* cancel) {
    char head[3] = {};
    // A file shorter than three bytes, or a failed read, is no picture.
    if (::pread(file.Fd(), head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return nullptr;
    if (JpegDecoder::LooksLikeJpeg(std::string_view(head, sizeof head))) {
        return FromJpeg(JpegDecoder::FromFile(file.Fd(), static_cast<size_t>(PictureFile::kMaxBytes), target,
                                              DecodeLimits{}, cancel));
    }
    std::string bytes;
    if (!file.ReadAll(kMaxOtherFormatBytes, bytes)) return nullptr;
    return DecodeOtherFormat(bytes, target);
}

std::shared_ptr<const Picture> Picture::Decode(std::string_view bytes, PixelSize target) {
    if (JpegDecoder::LooksLikeJpeg(bytes))
        return FromJpeg(JpegDecoder::FromBytes(bytes, target, DecodeLimits{}));
    // Bytes given directly face the same bound that Load passes to ReadAll.
    if (bytes.size() > kMaxOtherFormatBytes) return nullptr;
    return DecodeOtherFormat(bytes, target);
}

std::shared_ptr<const Picture> Picture::FromJpeg(JpegDecoder::Result decoded) {
    if (decoded.outcome != JpegDecoder::Outcome::Decoded) return nullptr;
    // The image takes over the decoder's rows without a copy.
    auto* rows = new std::vector<unsigned char>(std::move(decoded.rgb));
    auto image = std::make_unique<QImage>(
        rows->data(), decoded.size.width, decoded.size.height, static_cast<qsizetype>(decoded.stride),
        QImage::Format_RGB888, [](void* owned) { delete static_cast<std::vector<unsigned char>*>(owned); },
        rows);
    return std::shared_ptr<const Picture>(new Picture(std::move(image)));
}

std::shared_ptr<const Picture> Picture::DecodeOtherFormat(std::string_view bytes, PixelSize target) {
    if (bytes.empty()) return nullptr;
    // fromRawData wraps the bytes without copying, which holds only because the buffer and reader
    // die within this call.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kMaxDecodeMegabytes);
    const QSize declared = reader.size();
    // The size declared in the header rejects oversized pictures before any pixel is decoded. For
    // example, 4000x4000 at 4 bytes is 64,000,000 bytes, above 48 MiB (50,331,648), so this gives
    // nullptr.
    if (declared.isValid() && static_cast<long long>(declared.width()) * declared.height() * 4 >
                                  static_cast<long long>(kMaxDecodeMegabytes) * 1024 * 1024) {
        return nullptr;
    }
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull()) return nullptr;
    // The decoded image is scaled down only when it exceeds the target.
    return std::shared_ptr<const Picture>(new Picture(std::make_unique<QImage>(ShrinkTo(decoded, target))));
}
