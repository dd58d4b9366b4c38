#include "provision/Console.h"

#include <unistd.h>

#include <cstdlib>

namespace {

const char* Start(Console::Tone tone) {
    switch (tone) {
    case Console::Tone::Good:
        return "\033[32m";
    case Console::Tone::Bad:
        return "\033[1;31m";
    case Console::Tone::Warning:
        return "\033[33m";
    case Console::Tone::Plain:
        break;
    }
    return "";
}

constexpr char kReset[] = "\033[0m";

}  // namespace

bool Console::WantsColour(int fd) {
    const char* noColour = std::getenv("NO_COLOR");
    return isatty(fd) == 1 && (!noColour || !noColour[0]);
}

void Console::Line(const std::string& text, Tone tone) {
    if (m_colour && tone != Tone::Plain) {
        m_out << Start(tone) << text << kReset << '\n';
    } else {
        m_out << text << '\n';
    }
    m_out.flush();
}

void Console::Step(const std::string& step, bool ok, const std::string& detail) {
    const std::string result = ok ? "ok" : "FAILED";
    std::string text = "  " + step + " ... ";
    m_out << text;
    if (m_colour) m_out << Start(ok ? Tone::Good : Tone::Bad);
    m_out << result;
    if (m_colour) m_out << kReset;
    m_out << (detail.empty() ? "" : " (" + detail + ")") << '\n';
    m_out.flush();
}
