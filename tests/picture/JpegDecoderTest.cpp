/*
 * Tests JpegDecoder on samples generated by JpegSamples. Covered are the choice of decode scale,
 * the size and row layout of the RGB output, the CMYK and YCCK ink forms, the outcome reported for
 * damaged or oversized input, the scan, memory and output limits in DecodeLimits, and
 * cancellation. Decode wraps FromBytes with a default target of 1000 x 120 and default limits.
 * Pixel, IsRed and Shows read one RGB triple at a point through the result's stride.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>

#include "picture/JpegDecoder.h"
#include "tests/picture/samples/JpegSamples.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

using Outcome = JpegDecoder::Outcome;

JpegDecoder::Result Decode(const std::string& bytes, PixelSize target = {1000, 120},
                           const DecodeLimits& limits = {}) {
    return JpegDecoder::FromBytes(bytes, target, limits);
}

// Row y starts stride bytes times y into the buffer, with three bytes per pixel. The stride can
// exceed three times the width, so rows are not packed.
const unsigned char* Pixel(const JpegDecoder::Result& r, int x, int y) {
    return r.rgb.data() + r.stride * static_cast<size_t>(y) + 3 * static_cast<size_t>(x);
}

bool IsRed(const JpegDecoder::Result& r, int x, int y) {
    const unsigned char* p = Pixel(r, x, y);
    // Red means R above 200 and B below 60; green is not looked at.
    return p[0] > 200 && p[2] < 60;
}

// Every channel within 60 of the wanted value (JPEG's loss stays far below it).
bool Shows(const JpegDecoder::Result& r, int x, int y, std::array<int, 3> rgb) {
    const unsigned char* p = Pixel(r, x, y);
    for (size_t c = 0; c < 3; ++c) {
        if (std::abs(p[c] - rgb[c]) > 60) return false;
    }
    return true;
}

// The numerator is over eight. For 6000 x 4000 and a 975-wide target, one eighth gives 750, too
// narrow, so two eighths, 1500 x 1000, are chosen. For 650 x 80, one eighth, 750 x 500, already
// covers the target. The scale never goes past 8, not even for a picture smaller than the target.
TEST(JpegDecoderTest, ScaleIsTheSmallestThatCoversTheTarget) {
    const struct {
        const char* what;
        PixelSize picture;
        PixelSize target;
        int numerator;
    } cases[] = {
        {"24-megapixel photo, wide banner", {6000, 4000}, {975, 120}, 2},
        {"24-megapixel photo, narrow banner", {6000, 4000}, {650, 80}, 1},
        {"picture just the banner's width", {1000, 100}, {1000, 100}, 8},
        {"picture smaller than the banner", {20, 40}, {975, 120}, 8},
        {"height decides", {1000, 1000}, {100, 500}, 4},
        {"no target", {640, 480}, {0, 0}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JpegDecoder::ScaleNumerator(c.picture, c.target), c.numerator) << c.what;
    }
}

TEST(JpegDecoderTest, DecodesStraightAtTheScaledSize) {
    const std::string jpeg = JpegSamples::Halves({.width = 1600, .height = 800});
    // 1600 x 800 against 390 x 90: one eighth is 200 wide, too narrow, so two eighths give 400 x
    // 200 directly.
    const JpegDecoder::Result r = Decode(jpeg, {390, 90});
    ASSERT_EQ(r.outcome, Outcome::Decoded);
    EXPECT_EQ(r.size, (PixelSize{400, 200}));
    // Rows are padded to a multiple of 4 bytes, and the buffer holds at least 200 of them.
    EXPECT_EQ(r.stride % 4, 0u);
    EXPECT_GE(r.rgb.size(), r.stride * 200);
    EXPECT_TRUE(IsRed(r, 10, 10));
    EXPECT_FALSE(IsRed(r, 390, 10));
}

// Print workflows write their pictures in inks; each form comes out in the
// picture's own colours, not inverted, not empty.
struct InkCase {
    const char* name;
    JpegSamples::InkForm form;
};

class JpegInkDecode : public ::testing::TestWithParam<InkCase> {};

// Whatever the ink form, the left point must come out red and the right point blue.
TEST_P(JpegInkDecode, ShowsThePictureInItsColours) {
    const std::string jpeg = JpegSamples::InkHalves({.width = 160, .height = 40}, GetParam().form);
    const JpegDecoder::Result r = Decode(jpeg, {160, 40});
    ASSERT_EQ(r.outcome, Outcome::Decoded);
    EXPECT_EQ(r.size, (PixelSize{160, 40}));
    EXPECT_TRUE(Shows(r, 10, 20, {255, 0, 0}));
    EXPECT_TRUE(Shows(r, 150, 20, {0, 0, 255}));
}

INSTANTIATE_TEST_SUITE_P(Forms, JpegInkDecode,
                         ::testing::Values(InkCase{"PlainCmyk", JpegSamples::InkForm::Cmyk},
                                           InkCase{"AdobeInvertedCmyk", JpegSamples::InkForm::AdobeCmyk},
                                           InkCase{"AdobeYcck", JpegSamples::InkForm::AdobeYcck}),
                         ::testing::PrintToStringParamName());

TEST(JpegDecoderTest, OutcomesOfDamagedAndHostileFiles) {
    // The cases show that bytes or a whole second picture after the end marker are ignored. 50
    // repeated scans decode, but 20000 hit the default scan limit. A cut inside the headers reads
    // as Corrupt and a cut inside the picture data as Truncated. A declared 65000 x 65000 is
    // TooLarge, while a width of zero is Corrupt.
    const std::string baseline = JpegSamples::Halves({});
    const std::string large = JpegSamples::Halves({.width = 256, .height = 256});
    const std::string progressive = JpegSamples::Halves({.width = 256, .height = 256, .progressive = true});
    const struct {
        const char* what;
        std::string bytes;
        Outcome outcome;
    } cases[] = {
        {"bytes after the end marker", baseline + std::string(64 * 1024, '\x5A'), Outcome::Decoded},
        {"a further picture after the end marker", baseline + baseline, Outcome::Decoded},
        {"progressive, a few repeated scans", JpegSamples::WithRepeatedLastScan(progressive, 50),
         Outcome::Decoded},
        {"progressive, thousands of repeated scans", JpegSamples::WithRepeatedLastScan(progressive, 20000),
         Outcome::ScanLimit},
        {"cut in the middle", large.substr(0, large.size() / 2), Outcome::Truncated},
        {"cut in the headers", baseline.substr(0, 200), Outcome::Corrupt},
        {"progressive cut in the middle", progressive.substr(0, progressive.size() / 2), Outcome::Truncated},
        {"declares 65000 x 65000", JpegSamples::WithDeclaredSize(baseline, 65000, 65000), Outcome::TooLarge},
        {"declares no width", JpegSamples::WithDeclaredSize(baseline, 0, 32), Outcome::Corrupt},
        {"only the start marker", std::string("\xFF\xD8\xFF", 3), Outcome::Corrupt},
        {"empty", std::string(), Outcome::Corrupt},
        {"text", std::string("no picture at all"), Outcome::Corrupt},
    };
    for (const auto& c : cases) {
        const JpegDecoder::Result r = Decode(c.bytes);
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        // A result that did not decode carries no pixels.
        if (r.outcome != Outcome::Decoded) {
            EXPECT_TRUE(r.rgb.empty()) << c.what;
        }
    }
}

TEST(JpegDecoderTest, ScanLimitCountsEveryScanOfTheFile) {
    const std::string progressive = JpegSamples::Halves({.width = 64, .height = 64, .progressive = true});
    // With the limit equal to the file's own scan count the file decodes, and one less gives
    // ScanLimit, so the limit is inclusive and counts every scan.
    const int scans = JpegSamples::ScanCount(progressive);
    DecodeLimits limits;
    limits.maxScans = scans;
    EXPECT_EQ(Decode(progressive, {64, 64}, limits).outcome, Outcome::Decoded);
    limits.maxScans = scans - 1;
    EXPECT_EQ(Decode(progressive, {64, 64}, limits).outcome, Outcome::ScanLimit);
}

TEST(JpegDecoderTest, DecoderMemoryIsBounded) {
    // A progressive file holds all its coefficients while it is decoded: about
    // 6 MB for this one.
    const std::string progressive = JpegSamples::Halves({.width = 2048, .height = 2048, .progressive = true});
    DecodeLimits limits;
    // 1 MiB is far below the roughly 6 MB of coefficients, so even a small target gives TooLarge.
    limits.maxDecoderBytes = 1u << 20;
    EXPECT_EQ(Decode(progressive, {100, 100}, limits).outcome, Outcome::TooLarge);
    limits = {};
    // At full size the RGB output would far exceed 1000 bytes. With default limits, the same file
    // decodes at the small target.
    limits.maxOutputBytes = 1000;
    EXPECT_EQ(Decode(progressive, {2048, 2048}, limits).outcome, Outcome::TooLarge);
    EXPECT_EQ(Decode(progressive, {100, 100}).outcome, Outcome::Decoded);
}

TEST(JpegDecoderTest, CancelRequestEndsTheDecode) {
    const std::string jpeg = JpegSamples::Halves({.width = 512, .height = 512});
    // The flag is already set when the call begins, so the decode is cancelled from the start.
    const std::atomic<bool> cancel{true};
    EXPECT_EQ(JpegDecoder::FromBytes(jpeg, {512, 512}, {}, &cancel).outcome, Outcome::Cancelled);
}

}  // namespace
