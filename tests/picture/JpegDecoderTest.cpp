#include <gtest/gtest.h>

#include <atomic>

#include "picture/JpegDecoder.h"
#include "tests/picture/samples/JpegSamples.h"

namespace {

using Outcome = JpegDecoder::Outcome;

JpegDecoder::Result Decode(const std::string& bytes, PixelSize target = {1000, 120},
                           const DecodeLimits& limits = {}) {
    return JpegDecoder::FromBytes(bytes, target, limits);
}

bool IsRed(const JpegDecoder::Result& r, int x, int y) {
    const unsigned char* p = r.rgb.data() + r.stride * static_cast<size_t>(y) + 3 * static_cast<size_t>(x);
    return p[0] > 200 && p[2] < 60;
}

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
    const JpegDecoder::Result r = Decode(jpeg, {390, 90});
    ASSERT_EQ(r.outcome, Outcome::Decoded);
    EXPECT_EQ(r.size, (PixelSize{400, 200}));
    EXPECT_EQ(r.stride % 4, 0u);
    EXPECT_GE(r.rgb.size(), r.stride * 200);
    EXPECT_TRUE(IsRed(r, 10, 10));
    EXPECT_FALSE(IsRed(r, 390, 10));
}

TEST(JpegDecoderTest, OutcomesOfDamagedAndHostileFiles) {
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
        if (r.outcome != Outcome::Decoded) {
            EXPECT_TRUE(r.rgb.empty()) << c.what;
        }
    }
}

TEST(JpegDecoderTest, ScanLimitCountsEveryScanOfTheFile) {
    const std::string progressive = JpegSamples::Halves({.width = 64, .height = 64, .progressive = true});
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
    limits.maxDecoderBytes = 1u << 20;
    EXPECT_EQ(Decode(progressive, {100, 100}, limits).outcome, Outcome::TooLarge);
    limits = {};
    limits.maxOutputBytes = 1000;
    EXPECT_EQ(Decode(progressive, {2048, 2048}, limits).outcome, Outcome::TooLarge);
    EXPECT_EQ(Decode(progressive, {100, 100}).outcome, Outcome::Decoded);
}

TEST(JpegDecoderTest, CancelRequestEndsTheDecode) {
    const std::string jpeg = JpegSamples::Halves({.width = 512, .height = 512});
    const std::atomic<bool> cancel{true};
    EXPECT_EQ(JpegDecoder::FromBytes(jpeg, {512, 512}, {}, &cancel).outcome, Outcome::Cancelled);
}

}  // namespace
