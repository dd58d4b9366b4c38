/*
 * Tests the program's password checks. Weak new passwords are refused unless --allow-weak-password
 * is given. Passwords with characters outside the recorder's code page are refused whether they
 * come from a file, the environment or the terminal. The environment variable is wiped in place
 * after it is read. The terminal prompt brings echo back while stopped and turns it off again on
 * continuing. Most cases run the program through ProvisionFixture and check its exit status,
 * stderr, the recorder's journal and State(). PromptTest instead forks a session leader on a
 * pseudo-terminal, which starts the program as its foreground job, and drives it by typing into
 * the master side.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "provision/PasswordSource.h"
#include "tests/provision/ProvisionFixture.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Six characters the recorder's code page (Windows-1252) has none of.
const std::string kChinese = "\xe5\xaf\x86\xe7\xa0\x81\xe5\xaf\x86\xe7\xa0\x81\xe5\xaf\x86\xe7\xa0\x81";
// The text expected after "<source>: " in every code-page refusal below.
constexpr char kCodePageRefusal[] =
    "the password holds a character the recorder's code page (WINDOWS-1252) cannot hold";

class PasswordStrengthTest : public ProvisionFixture {
protected:
    // velmora-provision without --password-file, with these words in front (env VAR=…).
    Run ProgramWithout(const std::vector<std::string>& front, const std::vector<std::string>& args) const {
        // Front words go first so that, for example, /usr/bin/env VAR=value runs the program with
        // that variable set.
        std::vector<std::string> words = front;
        // Language, audit file and store match what the fixture's Program passes, so the same
        // fixture checks apply.
        words.insert(words.end(), {VELMORA_PROVISION, "--lang", VELMORA_DEMO_LANG, "--audit", AuditPath(),
                                   "--store", "sqlite:" + StorePath()});
        words.insert(words.end(), args.begin(), args.end());
        // stdout and stderr are captured in the scratch files "out" and "err".
        return ProgramRun::Execute(words, Scratch("out"), Scratch("err"));
    }
};

// One weak-password case: what the recorder and password file hold now, the new password tried,
// and the reason the refusal must name.
struct WeakCase {
    const char* name;
    const char* current;  // the password file's line
    const char* chosen;   // the new password file's line
    const char* message;
};

class WeakPasswordTest : public PasswordStrengthTest, public ::testing::WithParamInterface<WeakCase> {};

TEST_P(WeakPasswordTest, IsRefusedBeforeAnyCallUnlessAllowed) {
    // The current password goes both into the simulated recorder and into the scratch file
    // "password", so logging in succeeds and only the new password can be at fault.
    Control({"set", "password", GetParam().current});
    Write("password", std::string(GetParam().current) + "\n");
    const std::string chosen = Write("new", std::string(GetParam().chosen) + "\n");
    const std::string profile = Write("p.toml", "");
    const Run refused = Program({"--new-password-file", chosen, "apply", profile});
    EXPECT_EQ(refused.status, 2) << refused.out << refused.err;
    EXPECT_TRUE(Contains(refused.err, std::string("--new-password-file: the new password is ") +
                                          GetParam().message +
                                          "; choose another, or give --allow-weak-password"))
        << refused.err;
    EXPECT_TRUE(JournalEntries().empty()) << "a call reached the recorder: " << JournalEntries().front();
    EXPECT_FALSE(Contains(refused.out + refused.err, GetParam().chosen)) << "the password was shown";

    // The same files with the flag added must succeed, and the recorder then holds the chosen
    // password.
    const Run allowed = Program({"--allow-weak-password", "--new-password-file", chosen, "apply", profile});
    EXPECT_EQ(allowed.status, 0) << allowed.out << allowed.err;
    EXPECT_EQ(State().password, GetParam().chosen);
}

// In the two repeated cases the current password is "000000", so the chosen one matches neither it
// nor the factory password, and only the repetition rule can refuse it.
INSTANTIATE_TEST_SUITE_P(
    Passwords, WeakPasswordTest,
    ::testing::Values(WeakCase{"FactoryPassword", "Zx4Mn8", "000000", "the recorder's factory password"},
                      WeakCase{"CurrentPassword", "Zx4Mn8", "Zx4Mn8", "the current password"},
                      WeakCase{"OneDigitRepeated", "000000", "777777", "one character repeated"},
                      WeakCase{"OneLetterRepeated", "000000", "qqqqqq", "one character repeated"}),
    ::testing::PrintToStringParamName());

// One code-page case: the words run before the program, its arguments, and the source the refusal
// must name.
struct UnholdableCase {
    const char* name;
    std::vector<std::string> front;  // before the program: env VELMORA_PASSWORD=…
    std::vector<std::string> args;   // "@name": the file of that name in the scratch folder
    const char* source;
};

class UnholdablePasswordTest : public PasswordStrengthTest,
                               public ::testing::WithParamInterface<UnholdableCase> {};

TEST_P(UnholdablePasswordTest, IsRefusedBeforeAnyCall) {
    Write("chinese", kChinese + "\n");
    Write("p.toml", "");
    std::vector<std::string> args;
    // "@chinese" becomes the full scratch path of the file written above; other words pass
    // unchanged.
    for (const std::string& arg : GetParam().args)
        args.push_back(arg[0] == '@' ? Scratch(arg.substr(1)) : arg);
    const Run run = ProgramWithout(GetParam().front, args);
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, std::string(GetParam().source) + ": " + kCodePageRefusal)) << run.err;
    EXPECT_TRUE(JournalEntries().empty()) << "a call reached the recorder: " << JournalEntries().front();
    // The recorder still holds the password it starts with, so no new password was set. This holds
    // even in NewPasswordFile, where the current password from VELMORA_PASSWORD is valid.
    EXPECT_EQ(State().password, "000000");
}

// Covers the current password file, the new password file read with a valid current password from
// the environment, and the environment variable itself.
INSTANTIATE_TEST_SUITE_P(
    Sources, UnholdablePasswordTest,
    ::testing::Values(
        UnholdableCase{"PasswordFile", {}, {"--password-file", "@chinese", "show"}, "--password-file"},
        UnholdableCase{"NewPasswordFile",
                       {"/usr/bin/env", "VELMORA_PASSWORD=000000"},
                       {"--new-password-file", "@chinese", "apply", "@p.toml"},
                       "--new-password-file"},
        UnholdableCase{
            "Environment", {"/usr/bin/env", "VELMORA_PASSWORD=" + kChinese}, {"show"}, "VELMORA_PASSWORD"}),
    ::testing::PrintToStringParamName());

TEST(PasswordVariableTest, ItsBytesAreOverwrittenBeforeItIsRemoved) {
    // The environment's own string: putenv keeps this very buffer in it.
    char entry[] = "VELMORA_PASSWORD=Pw7Kq2";
    ASSERT_EQ(putenv(entry), 0);
    // With an empty file path and the variable set, the password comes from the variable and no
    // prompt is written.
    EXPECT_EQ(PasswordSource::Obtain("", "Recorder password: "), "Pw7Kq2");
    EXPECT_EQ(std::getenv(PasswordSource::kVariable), nullptr);
    // The "name=" part is left intact; only the six value bytes after it must be zero.
    EXPECT_EQ(std::string(entry, std::strlen("VELMORA_PASSWORD=")), "VELMORA_PASSWORD=");
    EXPECT_EQ(std::string(entry + std::strlen("VELMORA_PASSWORD="), 6), std::string(6, '\0'));
}

// velmora-provision show on a terminal of its own, started as a shell starts a
// job: its own process group, in the foreground of a session whose leader
// waits for it, so that Ctrl-Z stops it and a SIGCONT goes on with it.
class PromptTest : public ProvisionFixture {
protected:
    // openpty gives the master side m_terminal, which the test reads and types into, and the slave
    // side m_side, which becomes the program's terminal.
    void SetUp() override {
        ProvisionFixture::SetUp();
        ASSERT_EQ(openpty(&m_terminal, &m_side, nullptr, nullptr, nullptr), 0);
        const std::string audit = AuditPath();
        const std::string store = "sqlite:" + StorePath();
        m_leader = fork();
        ASSERT_GE(m_leader, 0);
        if (m_leader == 0) Lead(audit, store);
        // Every test starts with the prompt already on screen.
        WaitFor("Recorder password: ");
    }
    // Killing the negative group id reaches the whole foreground job before the leader is reaped;
    // this is skipped once Status() has reaped it.
    void TearDown() override {
        if (m_leader > 0) {
            kill(-Job(), SIGKILL);
            waitpid(m_leader, nullptr, 0);
        }
        close(m_side);
        close(m_terminal);
        ProvisionFixture::TearDown();
    }

    // Waits until the terminal shows text; false after 20 s.
    bool WaitFor(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        char chunk[256];
        while (!Contains(m_said, text) && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{m_terminal, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0) continue;
            const ssize_t got = read(m_terminal, chunk, sizeof chunk);
            if (got <= 0) return false;
            m_said.append(chunk, static_cast<size_t>(got));
        }
        return Contains(m_said, text);
    }
    bool Echoes() const {
        // Reads the slave side, whose settings are the ones the program changes.
        termios now{};
        return tcgetattr(m_side, &now) == 0 && (now.c_lflag & ECHO) != 0;
    }
    // Waits until the echo is as wanted and the job's state is as wanted ('T' stopped).
    bool Reaches(bool echo, bool stopped) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Echoes() == echo && IsStopped() == stopped) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The terminal's foreground process group; its id is the program's pid, because the program
    // leads its own group.
    pid_t Job() const { return tcgetpgrp(m_terminal); }
    bool IsStopped() const {
        // The third field of /proc/<pid>/stat is the process state; "T" means stopped.
        std::ifstream stat("/proc/" + std::to_string(Job()) + "/stat");
        std::string pid, name, state;
        stat >> pid >> name >> state;
        return state == "T";
    }
    void Type(const std::string& text) const {
        // Bytes written to the master side arrive at the program as keyboard input.
        ASSERT_EQ(write(m_terminal, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    const std::string& Said() const { return m_said; }
    // The leader's exit code mirrors the job's. Setting m_leader to -1 keeps TearDown from killing
    // and reaping again, and -1 is returned when the leader ended by a signal.
    int Status() {
        int status = 0;
        EXPECT_EQ(waitpid(m_leader, &status, 0), m_leader);
        m_leader = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    [[noreturn]] void Lead(const std::string& audit, const std::string& store) const {
        // Becoming a session leader lets TIOCSCTTY make the slave this session's controlling
        // terminal.
        setsid();
        ioctl(m_side, TIOCSCTTY, 0);
        // Ignored here so the child inherits it: a background group calling tcsetpgrp would
        // otherwise be stopped by SIGTTOU.
        signal(SIGTTOU, SIG_IGN);
        const pid_t job = fork();
        if (job == 0) {
            // Both child and parent call setpgid for the job, so the group exists whichever of
            // them runs first.
            setpgid(0, 0);
            tcsetpgrp(m_side, getpid());
            // Restored before exec so the program meets normal job-control signals.
            signal(SIGTTOU, SIG_DFL);
            for (int fd : {0, 1, 2}) dup2(m_side, fd);
            execl(VELMORA_PROVISION, VELMORA_PROVISION, "--lang", VELMORA_DEMO_LANG, "--audit", audit.c_str(),
                  "--store", store.c_str(), "show", nullptr);
            // Reached only if execl fails.
            _exit(127);
        }
        setpgid(job, job);
        int status = 0;
        // Stops are the shell's business; only the end counts.
        while (waitpid(job, &status, 0) == job && !WIFEXITED(status) && !WIFSIGNALED(status)) {
        }
        // 128 stands for a job ended by a signal, unlike the program's own exit codes.
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128);
    }

    int m_terminal = -1;
    int m_side = -1;
    pid_t m_leader = -1;
    std::string m_said;
};

TEST_F(PromptTest, EchoComesBackWhileStoppedAndGoesAgainOnContinuing) {
    // While waiting for the password, the terminal must have echo off and the job must be running.
    ASSERT_TRUE(Reaches(false, false)) << "the password is typed without echo";
    // Ctrl-Z makes the terminal send SIGTSTP to the foreground job.
    Type("\x1a");
    EXPECT_TRUE(Reaches(true, true)) << "a stopped prompt left the terminal without echo";
    // Sent to the whole group, as a shell's fg would.
    ASSERT_EQ(kill(-Job(), SIGCONT), 0);
    EXPECT_TRUE(Reaches(false, false)) << "the echo stayed on after the prompt went on";
    Type(std::string(kPassword) + "\n");
    // "Time zone:" is part of what show prints after a successful login.
    EXPECT_TRUE(WaitFor("Time zone:")) << Said();
    EXPECT_EQ(Status(), 0) << Said();
    EXPECT_TRUE(Echoes()) << "the terminal was left without echo";
    EXPECT_FALSE(Contains(Said(), kPassword)) << "the password was shown";
}

TEST_F(PromptTest, AnUnholdablePasswordTypedIsRefused) {
    // The bytes go straight to the prompt, with no file or variable involved.
    Type(kChinese + "\n");
    EXPECT_TRUE(WaitFor(std::string("the password typed: ") + kCodePageRefusal)) << Said();
    EXPECT_EQ(Status(), 2);
    EXPECT_TRUE(JournalEntries().empty()) << "a call reached the recorder: " << JournalEntries().front();
}

}  // namespace
