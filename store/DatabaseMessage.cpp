/*
 * Folds a message onto one line: each run of line breaks, tabs and spaces becomes one space, and
 * both ends are trimmed, so "a\n  b\n" becomes "a b".
 */
#include "store/DatabaseMessage.h"

std::string DatabaseMessage::OneLine(std::string_view message) {
    std::string line;
    for (const char c : message) {
        const bool space = c == '\n' || c == '\r' || c == '\t' || c == ' ';
        if (!space) {
            line += c;
        } else if (!line.empty() && line.back() != ' ') {
            line += ' ';
        }
    }
    if (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}
