#pragma once

#include <string>
#include <string_view>
#include <vector>

// A QR code (libqrencode, error correction level M) for a page: as an inline
// SVG element for an HTML page, or as its modules for a picture drawn
// elsewhere. Both keep the four-module quiet zone a reader needs. Throws
// std::runtime_error when the text does not fit a QR code.
class QrCode {
public:
    // The modules, quiet zone included: side rows of side modules, true for dark.
    struct Modules {
        int side = 0;
        std::vector<bool> dark;
        bool Dark(int x, int y) const {
            return dark[static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x)];
        }
    };

    static Modules Encode(std::string_view text);
    // One path of dark modules, scaled by its container.
    static std::string Svg(std::string_view text);
};
