#include "session/IdText.h"

#include <algorithm>

#include "session/RecorderLimits.h"

namespace {

// scanf's white space, as the C locale has it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// One "%Ns" conversion: skips blanks, then takes up to width non-blank bytes.
// Fails (nothing taken) when the text ends first.
bool ScanWord(std::string_view& text, size_t width, std::string& word) {
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    const size_t start = pos;
    while (pos < text.size() && pos - start < width && !IsBlank(text[pos])) ++pos;
    if (pos == start) return false;
    word.assign(text.substr(start, pos - start));
    text.remove_prefix(pos);
    return true;
}

}  // namespace

IdText IdText::Scan(std::string_view text) {
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    IdText parts;
    if (!ScanWord(text, recorder_limits::kDeviceNumberLength, parts.device)) return parts;
    if (text.empty() || text.front() != '-') return parts;
    text.remove_prefix(1);
    ScanWord(text, recorder_limits::kOfficerNumberLength, parts.officer);
    return parts;
}
