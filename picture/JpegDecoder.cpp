/*
 * Decodes a JPEG with libjpeg, from memory or from a file descriptor, within the bounds of
 * DecodeLimits and a cancel flag. A Session owns one decompressor. Its callbacks record the
 * end-of-file warning, poll the cancel flag and scan count, and turn each fatal error into a
 * longjmp back to Run, which returns the Outcome stored. Decode refuses oversized pictures before
 * allocating pixels, picks an n/8 scale no smaller than the target, and writes rows straight into
 * the result at a stride padded to four bytes, converting ink rows to RGB. The free Decode keeps
 * pixels only on Decoded.
 */
#include "picture/JpegDecoder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <memory>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace {

using Outcome = JpegDecoder::Outcome;

struct ErrorManager {
    // pub comes first so the pointer libjpeg holds can be cast back to the whole struct;
    // ProgressMonitor and FileSource rely on the same layout.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    Outcome failure = Outcome::Corrupt;
    bool truncated = false;
};

struct ProgressMonitor {
    jpeg_progress_mgr pub;
    int maxScans = 0;
    const std::atomic<bool>* cancel = nullptr;
};

[[noreturn]] void Fail(j_common_ptr cinfo, Outcome outcome) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    errors->failure = outcome;
    std::longjmp(errors->jump, 1);
}

[[noreturn]] void OnError(j_common_ptr cinfo) {
    const int code = cinfo->err->msg_code;
    // The two memory errors count as a picture too large; every other fatal error counts as
    // corrupt.
    const bool memory = code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY;
    Fail(cinfo, memory ? Outcome::TooLarge : Outcome::Corrupt);
}

// Warnings are not printed; the one that matters is a file that ends early,
// which libjpeg fills with grey and would otherwise call a success.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        reinterpret_cast<ErrorManager*>(cinfo->err)->truncated = true;
    }
}

void OnProgress(j_common_ptr cinfo) {
    const auto* monitor = reinterpret_cast<const ProgressMonitor*>(cinfo->progress);
    if (monitor->cancel && monitor->cancel->load(std::memory_order_relaxed)) Fail(cinfo, Outcome::Cancelled);
    // The scan number grows as a progressive file's scans arrive, so a file repeating scans is
    // stopped on reaching scan maxScans + 1.
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > monitor->maxScans) {
        Fail(cinfo, Outcome::ScanLimit);
    }
}

// Printing inks to light. With Adobe's marker the file holds every ink inverted
// (255 = no ink), as Photoshop writes CMYK and YCCK; without it 0 = no ink.
void InksToRgb(const unsigned char* inks, unsigned char* rgb, size_t width, bool inverted) {
    for (size_t x = 0; x < width; ++x, inks += 4, rgb += 3) {
        const int black = inverted ? inks[3] : 255 - inks[3];
        for (size_t c = 0; c < 3; ++c) {
            const int light = inverted ? inks[c] : 255 - inks[c];
            // Example: light 128 and black 128 give (16384 + 127) / 255 = 64; 255 and 255 give
            // 255.
            rgb[c] = static_cast<unsigned char>((light * black + 127) / 255);
        }
    }
}

// Feeds libjpeg from a file descriptor, at most a given number of bytes.
struct FileSource {
    static constexpr size_t kBufferBytes = 64 * 1024;
    jpeg_source_mgr pub;
    int fd = -1;
    size_t remaining = 0;
    JOCTET buffer[kBufferBytes];

    static void Init(j_decompress_ptr) {}
    static void Term(j_decompress_ptr) {}

    static boolean Fill(j_decompress_ptr cinfo) {
        auto* self = reinterpret_cast<FileSource*>(cinfo->src);
        ssize_t got = 0;
        if (self->remaining > 0) {
            do {
                // Reads never ask for more than remaining, so no more than the caller's maxBytes
                // are taken from the descriptor.
                got = ::read(self->fd, self->buffer, std::min(kBufferBytes, self->remaining));
            } while (got < 0 && errno == EINTR);
        }
        // At the byte cap, at end of file or on a read error, two bytes of an end marker are
        // supplied. The warning sets truncated, so the decode ends and reports Truncated instead
        // of waiting for more input.
        if (got <= 0) {
            // As libjpeg's own sources do: warn, then end the picture here.
            WARNMS(cinfo, JWRN_JPEG_EOF);
            self->buffer[0] = 0xFF;
            self->buffer[1] = JPEG_EOI;
            got = 2;
        } else {
            self->remaining -= static_cast<size_t>(got);
        }
        self->pub.next_input_byte = self->buffer;
        self->pub.bytes_in_buffer = static_cast<size_t>(got);
        return TRUE;
    }

    static void Skip(j_decompress_ptr cinfo, long count) {
        auto* self = reinterpret_cast<FileSource*>(cinfo->src);
        // Every Fill supplies at least two bytes, so a skip across refills, even past the end of
        // input, always finishes.
        while (count > static_cast<long>(self->pub.bytes_in_buffer)) {
            count -= static_cast<long>(self->pub.bytes_in_buffer);
            Fill(cinfo);
        }
        if (count > 0) {
            self->pub.next_input_byte += count;
            self->pub.bytes_in_buffer -= static_cast<size_t>(count);
        }
    }
};

// Points the decoder at its input; called once the decoder exists.
using SourceSetup = void (*)(j_decompress_ptr cinfo, void* input);

class Session {
public:
    Session(const DecodeLimits& limits, const std::atomic<bool>* cancel) : m_limits(limits) {
        // The error manager must be in place before the decompressor is created, since creation
        // can already fail through it.
        m_cinfo.err = jpeg_std_error(&m_errors.pub);
        m_errors.pub.error_exit = OnError;
        m_errors.pub.emit_message = OnMessage;
        m_progress.pub.progress_monitor = OnProgress;
        m_progress.maxScans = limits.maxScans;
        m_progress.cancel = cancel;
    }
    ~Session() {
        // Only a created decompressor is destroyed, so a Session that never reached
        // jpeg_create_decompress frees nothing.
        if (m_created) jpeg_destroy_decompress(&m_cinfo);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Outcome Run(SourceSetup setup, void* input, PixelSize target, JpegDecoder::Result& result);

private:
    Outcome Decode(PixelSize target, JpegDecoder::Result& result);

    const DecodeLimits& m_limits;
    ErrorManager m_errors;
    ProgressMonitor m_progress;
    jpeg_decompress_struct m_cinfo{};
    bool m_created = false;
    // One row of inks of a CMYK or YCCK file, converted to RGB as it is read.
    std::vector<unsigned char> m_inkRow;
};

Outcome Session::Run(SourceSetup setup, void* input, PixelSize target, JpegDecoder::Result& result) {
    // Nothing with a destructor lives in this frame, which the decoder's errors leave by longjmp.
    if (setjmp(m_errors.jump)) return m_errors.failure;
    jpeg_create_decompress(&m_cinfo);
    m_created = true;
    m_cinfo.mem->max_memory_to_use = static_cast<long>(m_limits.maxDecoderBytes);
    m_cinfo.progress = &m_progress.pub;
    setup(&m_cinfo, input);
    return Decode(target, result);
}

Outcome Session::Decode(PixelSize target, JpegDecoder::Result& result) {
    if (jpeg_read_header(&m_cinfo, TRUE) != JPEG_HEADER_OK) return Outcome::Corrupt;
    const PixelSize declared{static_cast<int>(m_cinfo.image_width), static_cast<int>(m_cinfo.image_height)};
    // Checked in 64 bits before any pixel memory is allocated: 20000 by 20000 declares 400 million
    // pixels and is refused.
    if (static_cast<long long>(declared.width) * declared.height > m_limits.maxDeclaredPixels) {
        return Outcome::TooLarge;
    }
    m_cinfo.scale_num = static_cast<unsigned>(JpegDecoder::ScaleNumerator(declared, target));
    m_cinfo.scale_denom = 8;
    // libjpeg converts CMYK and YCCK only to CMYK; the inks become RGB here.
    const bool inks = m_cinfo.jpeg_color_space == JCS_CMYK || m_cinfo.jpeg_color_space == JCS_YCCK;
    m_cinfo.out_color_space = inks ? JCS_CMYK : JCS_RGB;
    jpeg_calc_output_dimensions(&m_cinfo);
    const size_t width = m_cinfo.output_width;
    // Rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up to 16.
    const size_t stride = (width * 3 + 3) & ~size_t{3};
    // Checked on the scaled size, so a large picture decoded at a small scale can still fit.
    if (stride * m_cinfo.output_height > m_limits.maxOutputBytes) return Outcome::TooLarge;
    result.rgb.resize(stride * m_cinfo.output_height);
    if (inks) m_inkRow.resize(width * 4);
    jpeg_start_decompress(&m_cinfo);
    while (m_cinfo.output_scanline < m_cinfo.output_height) {
        unsigned char* rgb = result.rgb.data() + stride * m_cinfo.output_scanline;
        // RGB rows go straight into the result; ink rows pass through m_inkRow, four bytes per
        // pixel, and are converted into the result's row.
        JSAMPROW row = inks ? m_inkRow.data() : rgb;
        jpeg_read_scanlines(&m_cinfo, &row, 1);
        if (inks) InksToRgb(m_inkRow.data(), rgb, width, m_cinfo.saw_Adobe_marker);
    }
    // Whatever follows the picture's last row (markers, further scans, a
    // camera's trailer) is not read: the picture is complete.
    jpeg_abort_decompress(&m_cinfo);
    // The end-of-file warning seen while reading turns an otherwise complete decode into
    // Truncated.
    if (m_errors.truncated) return Outcome::Truncated;
    result.size = {static_cast<int>(m_cinfo.output_width), static_cast<int>(m_cinfo.output_height)};
    result.stride = stride;
    return Outcome::Decoded;
}

struct MemoryInput {
    std::string_view bytes;
};

void SetMemorySource(j_decompress_ptr cinfo, void* input) {
    const std::string_view bytes = static_cast<MemoryInput*>(input)->bytes;
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
}

void SetFileSource(j_decompress_ptr cinfo, void* input) {
    auto* source = static_cast<FileSource*>(input);
    source->pub.init_source = FileSource::Init;
    source->pub.fill_input_buffer = FileSource::Fill;
    source->pub.skip_input_data = FileSource::Skip;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = FileSource::Term;
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = nullptr;
    cinfo->src = &source->pub;
}

JpegDecoder::Result Decode(SourceSetup setup, void* input, PixelSize target, const DecodeLimits& limits,
                           const std::atomic<bool>* cancel) {
    JpegDecoder::Result result;
    Session session(limits, cancel);
    const Outcome outcome = session.Run(setup, input, target, result);
    // Any other outcome returns a new result carrying only the outcome, so no partly decoded
    // pixels leave this function.
    if (outcome != Outcome::Decoded) return JpegDecoder::Result{outcome, {}, 0, {}};
    result.outcome = outcome;
    return result;
}

}  // namespace

bool JpegDecoder::LooksLikeJpeg(std::string_view head) {
    return head.size() >= 3 && head.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3);
}

// Returns the smallest n from 1 to 7 whose output, rounded up, covers the target in both
// directions, and 8 otherwise. Example: for 4000 by 3000 and a target of 800 by 600, n = 1 gives
// 500 by 375 and n = 2 gives 1000 by 750, so the result is 2.
int JpegDecoder::ScaleNumerator(PixelSize picture, PixelSize target) {
    for (int n = 1; n < 8; ++n) {
        const long long w = (static_cast<long long>(picture.width) * n + 7) / 8;
        const long long h = (static_cast<long long>(picture.height) * n + 7) / 8;
        if (w >= target.width && h >= target.height) return n;
    }
    return 8;
}

JpegDecoder::Result JpegDecoder::FromBytes(std::string_view bytes, PixelSize target,
                                           const DecodeLimits& limits, const std::atomic<bool>* cancel) {
    // input stays in this frame for the whole decode, since the source setup receives only its
    // address.
    MemoryInput input{bytes};
    return Decode(SetMemorySource, &input, target, limits, cancel);
}

JpegDecoder::Result JpegDecoder::FromFile(int fd, size_t maxBytes, PixelSize target,
                                          const DecodeLimits& limits, const std::atomic<bool>* cancel) {
    // Default-initialised: the buffer is filled by reads, never zeroed first.
    std::unique_ptr<FileSource> source(new FileSource);
    source->fd = fd;
    // A file longer than maxBytes is read up to the cap and then reported as Truncated.
    source->remaining = maxBytes;
    return Decode(SetFileSource, source.get(), target, limits, cancel);
}
