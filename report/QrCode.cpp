/*
 * Turns text into QR modules with libqrencode, then into SVG. Encode copies libqrencode's grid
 * into a Modules grid padded by the quiet zone, and Svg draws that grid as one white square under
 * one black path.
 */
#include "report/QrCode.h"

#include <qrencode.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

// The blank margin a reader needs around the code, in modules.
constexpr int kQuietZone = 4;

struct CodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

// Each horizontal run of dark modules as one rectangle of the path.
std::string PathOf(const QrCode::Modules& code) {
    std::string path;
    for (int y = 0; y < code.side; ++y) {
        for (int x = 0; x < code.side;) {
            if (!code.Dark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < code.side && code.Dark(x, y)) ++x;
            // Each run becomes a closed rectangle one module high. Dark modules at x 4 to 6 of row
            // 4 give "M4 4h3v1h-3z".
            path += "M" + std::to_string(start) + " " + std::to_string(y) + "h" + std::to_string(x - start) +
                    "v1h-" + std::to_string(x - start) + "z";
        }
    }
    return path;
}

}  // namespace

QrCode::Modules QrCode::Encode(std::string_view text) {
    const std::string data(text);
    // Version 0 lets libqrencode pick the smallest version that holds the text at level M. The
    // unique_ptr frees the code on every path, the throw included.
    const std::unique_ptr<QRcode, CodeFree> code(QRcode_encodeString8bit(data.c_str(), 0, QR_ECLEVEL_M));
    if (!code) throw std::runtime_error(std::string("no QR code for this text: ") + std::strerror(errno));
    Modules modules;
    // A version 1 code is 21 modules wide, so side becomes 21 + 8 = 29.
    modules.side = code->width + 2 * kQuietZone;
    modules.dark.assign(static_cast<size_t>(modules.side) * static_cast<size_t>(modules.side), false);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            const size_t from =
                static_cast<size_t>(y) * static_cast<size_t>(code->width) + static_cast<size_t>(x);
            const size_t to = static_cast<size_t>(y + kQuietZone) * static_cast<size_t>(modules.side) +
                              static_cast<size_t>(x + kQuietZone);
            // Only the lowest bit of each byte marks a dark module. libqrencode uses the other
            // bits for its own flags.
            modules.dark[to] = (code->data[from] & 1) != 0;
        }
    }
    return modules;
}

std::string QrCode::Svg(std::string_view text) {
    const Modules code = Encode(text);
    const std::string side = std::to_string(code.side);
    // The viewBox is measured in modules, so the SVG takes whatever size its container gives it,
    // and crispEdges keeps the module edges sharp.
    return "<svg class=\"qr\" viewBox=\"0 0 " + side + " " + side +
           "\" shape-rendering=\"crispEdges\" role=\"img\"><rect width=\"" + side + "\" height=\"" + side +
           "\" fill=\"#fff\"/><path fill=\"#000\" d=\"" + PathOf(code) + "\"/></svg>";
}
