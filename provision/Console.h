#pragma once

#include <ostream>
#include <string>

// What the operator reads: plain lines, one line per step, and verdicts. Colour
// only when the output is a terminal and NO_COLOR is not set.
class Console {
public:
    enum class Tone { Plain, Good, Bad, Warning };

    Console(std::ostream& out, bool colour) : m_out(out), m_colour(colour) {}
    // Colour when fd is a terminal and the environment does not turn it off.
    static bool WantsColour(int fd);

    void Line(const std::string& text, Tone tone = Tone::Plain);
    void Step(const std::string& step, bool ok, const std::string& detail = "");

private:
    std::ostream& m_out;
    bool m_colour;
};
