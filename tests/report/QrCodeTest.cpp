#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>

#include "report/QrCode.h"

namespace {

// The side of the drawing in modules, from its viewBox; 0 when there is none.
int Side(const std::string& svg) {
    std::smatch match;
    if (!std::regex_search(svg, match, std::regex("viewBox=\"0 0 (\\d+) \\1\""))) return 0;
    return std::stoi(match[1]);
}

TEST(QrCodeTest, DrawsACodeOfAValidSizeWithItsQuietZone) {
    for (const std::string& text : {std::string("Device VR101\nOfficer 000101"), std::string(300, 'x')}) {
        const std::string svg = QrCode::Svg(text);
        // A QR code is 21 + 4k modules wide; four more on each side are blank.
        const int side = Side(svg) - 8;
        EXPECT_GE(side, 21) << svg;
        EXPECT_EQ((side - 21) % 4, 0) << svg;
        // The finder pattern's top left corner sits just inside the quiet zone.
        EXPECT_NE(svg.find("d=\"M4 4h7v1h-7z"), std::string::npos) << svg;
    }
    EXPECT_LT(Side(QrCode::Svg("Device VR101\nOfficer 000101")), Side(QrCode::Svg(std::string(300, 'x'))));
}

TEST(QrCodeTest, ModulesKeepTheQuietZoneBlankAndMatchTheDrawing) {
    const std::string text = "Device VR101\nOfficer 000101";
    const QrCode::Modules code = QrCode::Encode(text);
    ASSERT_EQ(code.side, Side(QrCode::Svg(text)));
    ASSERT_EQ(code.dark.size(), static_cast<size_t>(code.side * code.side));
    for (int along = 0; along < code.side; ++along) {
        for (const int edge : {0, 3, code.side - 4, code.side - 1}) {
            EXPECT_FALSE(code.Dark(along, edge)) << along << "," << edge;
            EXPECT_FALSE(code.Dark(edge, along)) << edge << "," << along;
        }
    }
    // The top left finder pattern's first row: seven dark modules, then a light one.
    for (int x = 4; x < 11; ++x) EXPECT_TRUE(code.Dark(x, 4)) << x;
    EXPECT_FALSE(code.Dark(11, 4));
}

TEST(QrCodeTest, RefusesTextTooLongForAnyCode) {
    EXPECT_THROW(QrCode::Svg(std::string(4000, 'x')), std::runtime_error);
}

}  // namespace
