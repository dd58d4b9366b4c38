#include "provision/QuotedText.h"

#include <cstdio>

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string QuotedText::Of(std::string_view text) {
    if (text.size() <= kMaxBytes) return "\"" + Escaped(text) + "\"";
    size_t cut = kMaxBytes;
    while (cut > 0 && IsContinuation(text[cut])) --cut;
    return "\"" + Escaped(text.substr(0, cut)) + "...\"";
}

std::string QuotedText::Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (byte < 0x20 || byte == 0x7F || c1) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X",
                          c1 ? static_cast<unsigned char>(text[++i]) : byte);
            out += escaped;
        } else {
            out += text[i];
        }
    }
    return out;
}
