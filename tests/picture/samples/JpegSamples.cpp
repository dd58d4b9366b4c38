/*
 * Builds small JPEG files in memory with libjpeg for tests, and edits encoded bytes to make
 * malformed variants of them. Halves and InkHalves each choose a colour setup and a row filler.
 * Encode drives libjpeg one scanline at a time and calls the filler before writing each row.
 * WithRepeatedLastScan and WithDeclaredSize work on the encoded bytes directly and find markers by
 * searching for byte pairs. ScanCount counts start-of-scan markers the same way.
 */
#include "tests/picture/samples/JpegSamples.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr unsigned char kMarker = 0xFF;
constexpr unsigned char kStartOfScan = 0xDA;

// Saturates to the byte range: -3 gives 0, 257 gives 255, and values in between pass unchanged.
unsigned char Clamp(int value) {
    return static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Left half red, right half blue, with the noise added to every channel.
void FillRow(std::vector<unsigned char>& row, int width, int noise, unsigned& seed) {
    for (int x = 0; x < width; ++x) {
        int jitter = 0;
        if (noise > 0) {
            // A linear congruential step. The seed is held by reference, so the sequence carries
            // on from pixel to pixel and from row to row.
            seed = seed * 1664525u + 1013904223u;
            // Takes the higher bits of the state and maps them onto -noise..noise. With noise 2
            // the modulus is 5, so remainders 0..4 become -2..2.
            jitter = static_cast<int>((seed >> 16) % static_cast<unsigned>(2 * noise + 1)) - noise;
        }
        const bool left = x < width / 2;
        const auto pixel = static_cast<std::size_t>(3 * x);
        // The same jitter goes into all three channels. A left pixel with jitter 2 becomes
        // 257,2,2, clamped to 255,2,2; with jitter -2 it becomes 253,0,0.
        row[pixel] = Clamp((left ? 255 : 0) + jitter);
        row[pixel + 1] = Clamp(jitter);
        row[pixel + 2] = Clamp((left ? 0 : 255) + jitter);
    }
}

// Red is magenta and yellow ink, blue cyan and magenta; black stays unused.
void FillInkRow(std::vector<unsigned char>& row, int width, bool inverted) {
    for (int x = 0; x < width; ++x) {
        const bool left = x < width / 2;
        // The channel order is C, M, Y, K. A left pixel holds 0,255,255,0, and when inverted it
        // holds 255,0,0,255.
        const unsigned char inks[4] = {static_cast<unsigned char>(left ? 0 : 255), 255,
                                       static_cast<unsigned char>(left ? 255 : 0), 0};
        for (std::size_t c = 0; c < 4; ++c)
            row[static_cast<std::size_t>(4 * x) + c] =
                inverted ? static_cast<unsigned char>(255 - inks[c]) : inks[c];
    }
}

// The colour spaces of one sample: what the rows hold and what the file stores.
struct Colours {
    // Bytes per pixel in each row the filler writes; this also sizes the row buffer.
    int components;
    J_COLOR_SPACE input;
    J_COLOR_SPACE stored;
    bool adobeMarker;
};

std::string Encode(const JpegSamples::Options& options, const Colours& colours,
                   const std::function<void(std::vector<unsigned char>&)>& fillRow) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and sets buffer and size as it writes. Both are read
    // only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(options.width);
    cinfo.image_height = static_cast<JDIMENSION>(options.height);
    cinfo.input_components = colours.components;
    cinfo.in_color_space = colours.input;
    // in_color_space must be set before jpeg_set_defaults, which derives its defaults from it. The
    // stored colour space and the quality then override those defaults.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, colours.stored);
    cinfo.write_Adobe_marker = colours.adobeMarker ? TRUE : FALSE;
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    // Called after the colour space is set, because the scan script it builds depends on the
    // stored components.
    if (options.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // One buffer serves every scanline, and the filler overwrites all width*components bytes each
    // time.
    std::vector<unsigned char> row(static_cast<size_t>(options.width) *
                                   static_cast<size_t>(colours.components));
    // Each jpeg_write_scanlines call advances next_scanline by one, so the filler runs once per
    // row, from top to bottom.
    while (cinfo.next_scanline < cinfo.image_height) {
        fillRow(row);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The bytes are copied out before the buffer that libjpeg allocated is released with free.
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

}  // namespace

std::string JpegSamples::Halves(const Options& options) {
    // A fixed seed makes the noise, and so the file, the same on every call with the same options.
    unsigned seed = 12345;
    return Encode(options, {3, JCS_RGB, JCS_YCbCr, false},
                  [&](std::vector<unsigned char>& row) { FillRow(row, options.width, options.noise, seed); });
}

std::string JpegSamples::InkHalves(const Options& options, InkForm form) {
    // Both Adobe forms write the marker and store inverted inks; only AdobeYcck also changes the
    // stored colour space.
    const bool adobe = form != InkForm::Cmyk;
    const Colours colours{4, JCS_CMYK, form == InkForm::AdobeYcck ? JCS_YCCK : JCS_CMYK, adobe};
    return Encode(options, colours,
                  [&](std::vector<unsigned char>& row) { FillInkRow(row, options.width, adobe); });
}

std::string JpegSamples::WithRepeatedLastScan(const std::string& progressive, int times) {
    // Inside entropy-coded data every 0xFF byte is followed by 0x00, so a start
    // of scan marker found in the bytes is a real one.
    const size_t lastScan = progressive.rfind(std::string{char(kMarker), char(kStartOfScan)});
    // Takes the last two bytes to be the end-of-image marker. They are set aside and appended
    // again after the repeats.
    const size_t end = progressive.size() - 2;
    if (lastScan == std::string::npos) throw std::invalid_argument("no scan");
    // The scan runs from its marker up to the end marker. For a 1000-byte file whose last scan
    // starts at 900, that is 98 bytes, and times 2 gives 998 + 196 + 2 = 1196 bytes.
    const std::string scan = progressive.substr(lastScan, end - lastScan);
    std::string bytes = progressive.substr(0, end);
    bytes.reserve(bytes.size() + scan.size() * static_cast<size_t>(times) + 2);
    // With times 0 or less nothing is added, and the result equals the input.
    for (int i = 0; i < times; ++i) bytes += scan;
    return bytes + progressive.substr(end);
}

std::string JpegSamples::WithDeclaredSize(const std::string& jpeg, int width, int height) {
    // The frame header (SOF0 or SOF2): marker, length (2), precision (1), height (2), width (2).
    size_t frame = jpeg.find("\xFF\xC0");
    // Baseline is searched first, so a progressive header is used only when no SOF0 pair occurs
    // anywhere in the file.
    if (frame == std::string::npos) frame = jpeg.find("\xFF\xC2");
    if (frame == std::string::npos) throw std::invalid_argument("no frame header");
    std::string bytes = jpeg;
    // The sizes are stored as big-endian 16-bit values; for example, height 300 is written as 0x01
    // then 0x2C.
    bytes[frame + 5] = static_cast<char>(height >> 8);
    bytes[frame + 6] = static_cast<char>(height & 0xFF);
    bytes[frame + 7] = static_cast<char>(width >> 8);
    bytes[frame + 8] = static_cast<char>(width & 0xFF);
    return bytes;
}

int JpegSamples::ScanCount(const std::string& jpeg) {
    int scans = 0;
    // After each match the search resumes two bytes further on. An empty string gives 0.
    for (size_t at = jpeg.find("\xFF\xDA"); at != std::string::npos; at = jpeg.find("\xFF\xDA", at + 2))
        ++scans;
    return scans;
}
