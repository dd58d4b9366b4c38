#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "provision/Console.h"

namespace {

class PseudoTerminal {
public:
    PseudoTerminal() { m_ok = openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) == 0; }
    ~PseudoTerminal() {
        if (!m_ok) return;
        close(m_master);
        close(m_slave);
    }
    bool Ok() const { return m_ok; }
    int Fd() const { return m_slave; }

private:
    int m_master = -1;
    int m_slave = -1;
    bool m_ok = false;
};

TEST(ConsoleTest, ColourOnlyOnATerminalWithoutNoColor) {
    PseudoTerminal terminal;
    if (!terminal.Ok()) GTEST_SKIP() << "no pseudo-terminal on this machine";
    unsetenv("NO_COLOR");
    EXPECT_TRUE(Console::WantsColour(terminal.Fd()));
    setenv("NO_COLOR", "1", 1);
    EXPECT_FALSE(Console::WantsColour(terminal.Fd()));
    setenv("NO_COLOR", "", 1);
    EXPECT_TRUE(Console::WantsColour(terminal.Fd())) << "an empty NO_COLOR does not count";
    unsetenv("NO_COLOR");
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    EXPECT_FALSE(Console::WantsColour(pipeEnds[1]));
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

TEST(ConsoleTest, StepsAndVerdicts) {
    std::ostringstream plain;
    Console steps(plain, false);
    steps.StepStarted("write gps", "1 (On)");
    EXPECT_EQ(plain.str(), "  write gps = 1 (On) ... ") << "the line is begun before the call";
    steps.StepWaiting();
    steps.StepFinished(RunObserver::StepOutcome::Refused, "the recorder refused it");
    EXPECT_EQ(plain.str(),
              "  write gps = 1 (On) ... waiting for the recorder ... FAILED (the recorder refused it)\n");
    std::ostringstream coloured;
    Console(coloured, true).Line("OK: done", Console::Tone::Good);
    EXPECT_EQ(coloured.str(), "\033[32mOK: done\033[0m\n");
}

// A recorder's text cannot clear the screen, set the title or forge a verdict line.
TEST(ConsoleTest, RecorderTextIsShownNotObeyed) {
    std::ostringstream out;
    Console console(out, true);
    const std::string firmware = "1.0\x1B[2J\x1B]0;owned\x07\nOK: recorder VR9 provisioned and verified";
    console.Line("Recorder VR1-000001, firmware " + firmware);
    console.StepStarted("write gps", firmware);
    console.StepFinished(RunObserver::StepOutcome::Refused, firmware);
    const std::string shown = "1.0\\x1B[2J\\x1B]0;owned\\x07\\nOK: recorder VR9 provisioned and verified";
    EXPECT_EQ(out.str(), "Recorder VR1-000001, firmware " + shown + "\n  write gps = " + shown +
                             " ... \033[1;31mFAILED\033[0m (" + shown + ")\n");
}

}  // namespace
