/*
 * Wraps outside text for a message: escaped, quoted, and cut at a UTF-8 character boundary once it
 * passes kMaxBytes.
 */
#include "provision/QuotedText.h"

#include "provision/TerminalText.h"

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string QuotedText::Of(std::string_view text) {
    if (text.size() <= kMaxBytes) return "\"" + Escaped(text) + "\"";
    size_t cut = kMaxBytes;
    while (cut > 0 && IsContinuation(text[cut])) --cut;
    return "\"" + Escaped(text.substr(0, cut)) + "...\"";
}

std::string QuotedText::Escaped(std::string_view text) { return terminaltext::Escaped(text); }
