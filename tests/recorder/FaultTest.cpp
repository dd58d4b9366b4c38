/*
 * Tests the faults that the control commands inject: fail makes a call return false, ignore makes
 * a setter return true without storing, and delay makes a call wait first. Every fixture here
 * attaches and logs in before each test, so calls succeed unless a fault says otherwise. Faults
 * are set in-process through Control or from another process through the tool, and both reach the
 * functions through the shared state folder. IgnoredCall runs one test over several setters, each
 * paired with a check that its value was stored.
 */
#include <chrono>
#include <future>
#include <thread>

#include "device/DravinProtocol.h"
#include "tests/recorder/RecorderFixture.h"
#include "tests/support/CaseName.h"

namespace {

class RecorderFaults : public RecorderFixture {
protected:
    void SetUp() override {
        // The base SetUp must run first, because it creates the folder and sets the environment
        // variable that AttachAndLogin depends on.
        RecorderFixture::SetUp();
        AttachAndLogin();
    }

    // Waits until the journal shows that a delayed call has begun waiting.
    bool WaitForJournal(const std::string& entry) const {
        // Polls 3000 times at 10 ms intervals, about 30 seconds, before giving up.
        for (int i = 0; i < 3000; ++i) {
            for (const std::string& line : JournalEntries()) {
                if (line == entry) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

// The value read is discarded; only the call's success matters.
bool GetGps() {
    uint32_t value = 0;
    return get_Gps(&value);
}

// "once" fails one call, "2" fails two, "always" never stops failing, and "clear" fails none.
TEST_F(RecorderFaults, AFaultLastsForItsCount) {
    const struct {
        const char* mode;
        std::vector<bool> answers;
    } cases[] = {
        {"once", {false, true, true}},
        {"2", {false, false, true}},
        {"always", {false, false, false, false}},
        {"clear", {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each row starts from a cleared fault so the previous row's "always" does not carry over.
        // The clear row needs no separate clear because its own command clears.
        if (std::string(c.mode) != "clear") Control({"fail", "get_Gps", "clear"});
        Control({"fail", "get_Gps", c.mode});
        std::vector<bool> answers;
        for (size_t i = 0; i < c.answers.size(); ++i) answers.push_back(GetGps());
        EXPECT_EQ(answers, c.answers);
    }
}

TEST_F(RecorderFaults, AFailedCallChangesNothingAndOnlyItsFunctionFails) {
    Control({"fail", "set_Resolution", "always"});
    // The rejected set leaves resolution at 0 when read back, and the fault on set_Resolution does
    // not affect get_Resolution.
    EXPECT_FALSE(set_Resolution(2));
    uint32_t value = 0;
    ASSERT_TRUE(get_Resolution(&value));
    EXPECT_EQ(value, 0u);
    // With no count the fault defaults to once, so only the first Check_Device_state call fails.
    Control({"fail", "Check_Device_state"});
    EXPECT_FALSE(Check_Device_state());
    EXPECT_TRUE(Check_Device_state());
}

TEST_F(RecorderFaults, AFaultSetByTheToolInAnotherProcessApplies) {
    // The tool runs as a separate process and finds the same folder through the inherited
    // environment variable.
    const ToolResult result = Tool({"fail", "get_Gps", "once"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(GetGps());
    EXPECT_TRUE(GetGps());
}

// A delayed call waits without holding the recorder, then answers for the state
// it finds: here a detach arrived meanwhile.
TEST_F(RecorderFaults, ADelayedCallAnswersForTheStateAfterTheDelay) {
    Control({"delay", "get_Gps", "2000"});
    auto call = std::async(std::launch::async, GetGps);
    // The journal line is written before the wait starts. Waiting for it ensures the detach lands
    // during the delay rather than before the call begins.
    ASSERT_TRUE(WaitForJournal("get_Gps: waiting 2000 ms"));
    Control({"detach"});
    // get blocks until the delayed call returns. It answers false because by then the recorder is
    // detached.
    EXPECT_FALSE(call.get());
    EXPECT_EQ(LastJournalEntry(), "get_Gps(&value) -> false");
}

TEST_F(RecorderFaults, ADelayedCallStillAnswersAndZeroClearsTheDelay) {
    Control({"delay", "get_Gps", "50"});
    EXPECT_TRUE(GetGps());
    Control({"delay", "get_Gps", "0"});
    EXPECT_TRUE(GetGps());
    const auto entries = JournalEntries();
    // The zero delay removes the fault, so only the first of the two calls logs a wait.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "get_Gps: waiting 50 ms"), 1);
}

}  // namespace

namespace {

using testsupport::PrintTo;

// name labels each instance, function is the name passed to the ignore command, call performs the
// setter, and stored checks that the setter's value was kept.
struct IgnoreCase {
    const char* name;
    const char* function;
    bool (*call)();
    bool (*stored)(const RecorderState& state);
};

class IgnoredCall : public RecorderFaults, public ::testing::WithParamInterface<IgnoreCase> {};

// An ignored call answers true and stores nothing; the next one stores again.
TEST_P(IgnoredCall, AnswersTrueAndStoresNothingOnce) {
    const IgnoreCase& c = GetParam();
    Control({"ignore", c.function});
    const RecorderState before = State();
    EXPECT_TRUE(c.call());
    RecorderState after = State();
    // The ignore count is the one field the ignored call is meant to change, because it is used
    // up. It is copied over so the comparison covers everything else.
    after.ignores = before.ignores;
    EXPECT_EQ(after, before) << "the ignored call changed the memory";
    EXPECT_TRUE(State().ignores.empty()) << "an ignore once is used up";
    EXPECT_TRUE(LastJournalEntry().ends_with("-> true (ignored)")) << LastJournalEntry();
    EXPECT_TRUE(c.call());
    EXPECT_TRUE(c.stored(State()));
}

// Each row pairs a setter with a value different from its default and a predicate that recognises
// that value in the state.
INSTANTIATE_TEST_SUITE_P(
    Functions, IgnoredCall,
    ::testing::Values(IgnoreCase{"ListParameter", "set_Resolution", [] { return set_Resolution(2); },
                                 [](const RecorderState& s) { return s.params[param::Resolution] == 2; }},
                      IgnoreCase{"TimeZone", "set_Timezone_info", [] { return set_Timezone_info(3); },
                                 [](const RecorderState& s) { return s.timezone == 3; }},
                      IgnoreCase{"Numbers", "set_id", [] { return set_id("VR777-000777", 12); },
                                 [](const RecorderState& s) { return s.idText == "VR777-000777"; }},
                      IgnoreCase{"Clock", "set_time", [] { return set_time(2030, 6, 1, 8, 0, 0); },
                                 [](const RecorderState& s) { return s.ClockNow()[0] == 2030; }},
                      IgnoreCase{"Password", "alert_passwd", [] { return alert_passwd("Zx4Mn8", 6); },
                                 [](const RecorderState& s) { return s.password == "Zx4Mn8"; }}),
    ::testing::PrintToStringParamName());

bool SetGps() { return set_Gps(1); }
// This counts as stored only if the read succeeds and returns the 1 that SetGps writes.
bool GpsStored() {
    uint32_t value = 0;
    return get_Gps(&value) && value == 1;
}

TEST_F(RecorderFaults, IgnoreAlwaysLastsUntilCleared) {
    Control({"ignore", "set_Gps", "always"});
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(SetGps());
        // Each ignored call still answers true, but the stored value never becomes 1.
        EXPECT_FALSE(GpsStored());
    }
    Control({"ignore", "set_Gps", "clear"});
    EXPECT_TRUE(SetGps());
    EXPECT_TRUE(GpsStored());
}

// Only a call the recorder would carry out is ignored: one that fails on its own
// leaves the ignore for the next.
TEST_F(RecorderFaults, AFailingCallDoesNotUseUpTheIgnore) {
    Control({"ignore", "set_Gps", "once"});
    Control({"fail", "set_Gps", "once"});
    // The fail fault takes precedence and answers false while the ignore stays pending. The
    // detached call that follows also fails without using the ignore.
    EXPECT_FALSE(SetGps());
    Control({"detach"});
    EXPECT_FALSE(SetGps());
    AttachAndLogin();
    // After reattaching, the first successful call is the ignored one; only the second actually
    // stores.
    EXPECT_TRUE(SetGps());
    EXPECT_FALSE(GpsStored());
    EXPECT_TRUE(SetGps());
    EXPECT_TRUE(GpsStored());
}

}  // namespace
