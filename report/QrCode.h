#pragma once

#include <string>
#include <string_view>

// A QR code (libqrencode, error correction level M) as an inline SVG element
// for an HTML page: one path of dark modules inside a four-module quiet zone,
// scaled by its container. Throws std::runtime_error when the text does not
// fit a QR code.
class QrCode {
public:
    static std::string Svg(std::string_view text);
};
