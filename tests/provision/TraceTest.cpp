/*
 * Checks the call trace of the provisioning program. Whether it is named by --trace before or
 * after the command or by the environment variable, the trace file gets each recorder call with
 * the password masked. A symbolic link where the trace should go makes the run exit 2 before any
 * recorder call.
 */
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "session/CallTrace.h"
#include "tests/provision/ProvisionFixture.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

// Six characters, matching the length the Login line must show. It is set on the recorder and
// written to the scratch "password" file, and must then appear nowhere in the trace.
constexpr char kRecorderPassword[] = "Pw7Kq2";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct TraceWay {
    const char* name;
    std::vector<std::string> args;  // "@trace": the trace file's path
    bool fromEnvironment;
};

class TraceTest : public ProvisionFixture, public ::testing::WithParamInterface<TraceWay> {
protected:
    void SetUp() override {
        ProvisionFixture::SetUp();
        Control({"set", "password", kRecorderPassword});
        Write("password", std::string(kRecorderPassword) + "\n");
    }
    void TearDown() override {
        // Clearing the variable keeps the Environment case from tracing later tests.
        unsetenv(CallTrace::kFileVariable);
        ProvisionFixture::TearDown();
    }

    // Swaps the "@trace" marker for the scratch path, which is only known once the fixture is set
    // up.
    std::vector<std::string> Args(const std::vector<std::string>& args) const {
        std::vector<std::string> words;
        for (const std::string& arg : args) words.push_back(arg == "@trace" ? Scratch("trace.log") : arg);
        return words;
    }
};

// The trace takes one line per recorder call, the password masked.
TEST_P(TraceTest, EveryRecorderCallIsTracedWithoutThePassword) {
    if (GetParam().fromEnvironment) setenv(CallTrace::kFileVariable, Scratch("trace.log").c_str(), 1);
    const Run run = Program(Args(GetParam().args));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string trace = ReadFile(Scratch("trace.log"));
    EXPECT_TRUE(Contains(trace, "Login(******, 6) -> true")) << trace;
    // The get_id line shows that arguments other than the password are traced as they are.
    EXPECT_TRUE(Contains(trace, "get_id(\"VR001-000001\", 12) -> true")) << trace;
    EXPECT_FALSE(Contains(trace, kRecorderPassword)) << trace;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TraceTest,
    ::testing::Values(TraceWay{"OptionBeforeTheCommand", {"--trace", "@trace", "show"}, false},
                      TraceWay{"OptionAfterTheCommand", {"show", "--trace", "@trace"}, false},
                      TraceWay{"Environment", {"show"}, true}),
    ::testing::PrintToStringParamName());

using UnusableTraceTest = ProvisionFixture;

TEST_F(UnusableTraceTest, ALinkInPlaceOfTheTraceExitsTwoBeforeAnyCall) {
    ASSERT_EQ(symlink(Scratch("elsewhere").c_str(), Scratch("trace.log").c_str()), 0);
    // Comparing the journal size before and after shows whether the recorder saw any call.
    const size_t journalBefore = JournalEntries().size();
    const Run run = Program({"--trace", Scratch("trace.log"), "show"});
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, "--trace: " + Scratch("trace.log") + ": a symbolic link")) << run.err;
    EXPECT_EQ(JournalEntries().size(), journalBefore);
}

}  // namespace
