/*
 * Drives velmora-provision's show, apply and verify against the virtual recorder's clock and
 * time-zone settings, with the test process's zone held at UTC for the whole test. Settings go to
 * the recorder through Control before each run, and the outcome is read from stdout, from show
 * --json or from the audit records. ProgramUnder starts the program through env so that faketime
 * or a preloaded library can shift the time it sees. The tests that need faketime skip when it is
 * not installed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/provision/ProvisionFixture.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedTimeZone.h"

namespace {

using testsupport::PrintTo;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The program runs in UTC, so that the virtual recorder's clock (an offset from
// the PC's local time) shows the time of a zone exactly.
class RecorderClockTest : public ProvisionFixture {
protected:
    void SetUp() override {
        ProvisionFixture::SetUp();
        // Held in an optional so that TearDown can end it before the base fixture, reversing the
        // order of SetUp.
        m_zone.emplace("UTC");
    }
    void TearDown() override {
        m_zone.reset();
        ProvisionFixture::TearDown();
    }
    // velmora-provision with the PC's clock at fakeNow ("@seconds since 1970").
    Run ProgramAt(const std::string& fakeNow, const std::vector<std::string>& args) const {
        // The command becomes env, the ASAN_OPTIONS word, faketime and fakeNow, then the usual
        // program words.
        return ProgramUnder({"/usr/bin/faketime", fakeNow}, args);
    }
    // velmora-provision with time() a second behind the PC's clock.
    Run ProgramWithLaggingTime(const std::vector<std::string>& args) const {
        // VELMORA_LAGGING_TIME must expand to a string literal, which joins the prefix to form one
        // env assignment.
        return ProgramUnder({"LD_PRELOAD=" VELMORA_LAGGING_TIME}, args);
    }
    static bool HasFakeTime() { return access("/usr/bin/faketime", X_OK) == 0; }

private:
    // velmora-provision started by env with before its words.
    Run ProgramUnder(const std::vector<std::string>& before, const std::vector<std::string>& args) const {
        // A library preloaded comes before the sanitizer's runtime, which the
        // sanitizer would otherwise refuse.
        const char* asan = std::getenv("ASAN_OPTIONS");
        // Any ASAN_OPTIONS the tests run with are kept and the flag is appended after a colon;
        // with none set, the value begins with the colon.
        std::vector<std::string> words{"/usr/bin/env", "ASAN_OPTIONS=" + std::string(asan ? asan : "") +
                                                           ":verify_asan_link_order=0"};
        words.insert(words.end(), before.begin(), before.end());
        const std::vector<std::string> program = ProgramWords(args);
        words.insert(words.end(), program.begin(), program.end());
        return ProgramRun::Execute(words, Scratch("out"), Scratch("err"));
    }

    std::optional<ScopedTimeZone> m_zone;
};

// One show case: recorder commands to run first, and a pattern for the text after "Clock:".
struct ShowCase {
    const char* name;
    std::vector<std::vector<std::string>> setup;  // velmora-recorder commands
    const char* clockLine;                        // a regular expression
};

class ShowClockTest : public RecorderClockTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowClockTest, ComparesTheClockInTheRecordersOwnZone) {
    for (const auto& command : GetParam().setup) Control(command);
    const Run run = Program({"show"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // The pattern sits between a newline, "Clock:" with one or more spaces, and a newline, so it
    // must match the whole value of a line that is not the first.
    EXPECT_TRUE(
        std::regex_search(run.out, std::regex(std::string("\nClock: +") + GetParam().clockLine + "\n")))
        << run.out;
}

// Offsets are in milliseconds against UTC. 3600000 is +1 h, which matches UTC+1, so the clock is
// on time. -600000 is -10 min, so against UTC+1 the clock is 1 h 10 min behind, with a second
// either way allowed for a boundary between the two reads. -18000000 is -5 h, on time for UTC-5.
// Impossible set clocks such as 30 February or hour 25 are shown as read.
const ShowCase kShowCases[] = {
    {"OnTimeOneHourEastOfUtc",
     {{"set", "timezone", "13"}, {"set", "clock_offset_ms", "3600000"}},
     "[-0-9: ]+, on time \\(UTC\\+1\\)"},
    {"BehindInItsZone",
     {{"set", "timezone", "13"}, {"set", "clock_offset_ms", "-600000"}},
     "[-0-9: ]+, 1 h (9 min 59 s|10 min|10 min 1 s) behind \\(UTC\\+1\\)"},
    {"WestOfUtc",
     {{"set", "timezone", "7"}, {"set", "clock_offset_ms", "-18000000"}},
     "[-0-9: ]+, on time \\(UTC-5\\)"},
    {"ZoneOutOfRangeTakesThePcsLocalTime",
     {{"set", "timezone", "40"}},
     "[-0-9: ]+, on time \\(PC local time\\)"},
    {"ThirtiethOfFebruary", {{"set", "clock", "2026 2 30 10 0 0"}}, "2026-02-30 10:00:00, not a valid time"},
    {"HourTwentyFive", {{"set", "clock", "2026 12 13 25 0 0"}}, "2026-12-13 25:00:00, not a valid time"},
};

INSTANTIATE_TEST_SUITE_P(Clocks, ShowClockTest, ::testing::ValuesIn(kShowCases),
                         ::testing::PrintToStringParamName());

TEST_F(RecorderClockTest, ShowJsonMarksAClockThatIsNoTime) {
    Control({"set", "clock", "2026 2 30 10 0 0"});
    const Run run = Program({"show", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto clock = nlohmann::json::parse(run.out)["clock"];
    EXPECT_EQ(clock["recorder"], "2026-02-30 10:00:00");
    EXPECT_EQ(clock["valid"], false);
    // With the clock invalid there is no difference to give, so the field is null rather than
    // absent.
    EXPECT_TRUE(clock["difference_s"].is_null()) << clock.dump();
}

TEST_F(RecorderClockTest, ShowJsonDifferenceIsInTheRecordersZone) {
    Control({"set", "timezone", "13"});
    Control({"set", "clock_offset_ms", "3600000"});
    const Run run = Program({"show", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto clock = nlohmann::json::parse(run.out)["clock"];
    EXPECT_EQ(clock["valid"], true);
    EXPECT_EQ(clock["reference"], "UTC+1");
    // Up to one second either way, since a second may begin between reading the recorder and
    // reading the PC.
    EXPECT_LE(std::abs(clock["difference_s"].get<int>()), 1) << clock.dump();
}

TEST_F(RecorderClockTest, ApplyRecordsAClockThatIsNoTimeAsItWasRead) {
    Control({"set", "clock", "2026 2 30 10 0 0"});
    const Run run = Program({"apply", Write("p.toml", "[parameters]\ngps = 1\n")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, ", clock 2026-02-30 10:00:00, not a valid time\n")) << run.out;
    const auto record = AuditRecords().at(0);
    EXPECT_EQ(record["clock_valid_before"], false);
    EXPECT_EQ(record["clock_read_before"], "2026-02-30 10:00:00");
    // Unlike show --json, the audit record leaves the difference out entirely instead of writing
    // null.
    EXPECT_FALSE(record.contains("clock_difference_before_s")) << record.dump();
}

TEST_F(RecorderClockTest, ApplySetsAClockThatWasNoTime) {
    Control({"set", "clock", "2026 12 13 25 0 0"});
    const Run run = Program({"apply", Write("p.toml", "[clock]\nset = true\ntime_zone = 1\n")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const auto record = AuditRecords().at(0);
    EXPECT_EQ(record["clock_valid_before"], false);
    // The record keeps the invalid reading from before and the valid clock after the set.
    EXPECT_EQ(record["clock_valid_after"], true);
    EXPECT_LE(std::abs(record["clock_difference_after_s"].get<int>()), 1) << record.dump();
}

// Set at the start of a second, the clock is read back against the PC's own
// clock, never against time(), which then still shows the second before: its
// error would be recorded one second too high.
TEST_F(RecorderClockTest, AClockSetIsReadBackAgainstThePcsOwnClock) {
    const Run run =
        ProgramWithLaggingTime({"apply", Write("p.toml", "[clock]\nset = true\ntime_zone = 1\n")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const auto record = AuditRecords().at(0);
    // -1 only when a second begins between reading the recorder and the PC.
    EXPECT_LE(record["clock_difference_after_s"].get<int>(), 0) << record.dump();
    // Together with the check above, the difference must be 0 or -1, so a +1 from reading against
    // time() fails.
    EXPECT_GE(record["clock_difference_after_s"].get<int>(), -1) << record.dump();
}

// A named zone instead of an offset, used by both faketime tests; it is written once to p.toml and
// read again by later runs.
constexpr char kBerlin[] = "[clock]\nset = true\ntime_zone = \"Europe/Berlin\"\n";

TEST_F(RecorderClockTest, ApplyWarnsOnceOfASummerTimeChangeWithinTwoWeeks) {
    if (!HasFakeTime()) GTEST_SKIP() << "faketime is not installed";
    const std::string warning =
        "Europe/Berlin moves to UTC+2 on 2027-03-28; recorders set now will be an hour behind then";
    // 2027-03-20 12:00 UTC.
    const Run run = ProgramAt("@1805544000", {"apply", Write("p.toml", kBerlin)});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const size_t first = run.out.find(warning);
    EXPECT_NE(first, std::string::npos) << run.out;
    // Searching again from just past the first hit makes the test fail if the warning is printed
    // twice.
    EXPECT_EQ(run.out.find(warning, first + 1), std::string::npos) << run.out;
    // 2027-01-10 12:00 UTC: nothing to say.
    const Run winter = ProgramAt("@1799582400", {"apply", Scratch("p.toml")});
    ASSERT_EQ(winter.status, 0) << winter.out << winter.err;
    EXPECT_FALSE(Contains(winter.out, "moves to")) << winter.out;
}

TEST_F(RecorderClockTest, VerifyNamesAnOffsetThatIsOutOfDate) {
    if (!HasFakeTime()) GTEST_SKIP() << "faketime is not installed";
    // Set up in winter: UTC+1, its clock right for that zone.
    Control({"set", "timezone", "13"});
    Control({"set", "clock_offset_ms", "3600000"});
    // 2027-04-05 12:00 UTC: Berlin is on summer time.
    const Run run = ProgramAt("@1806926400", {"verify", Write("p.toml", kBerlin)});
    // verify ends with status 1 for the out-of-date zone even though the clock itself is right.
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(
        Contains(run.out, "\n  time zone is UTC+1, out of date: Europe/Berlin is UTC+2 since 2027-03-28\n"))
        << run.out;
    EXPECT_FALSE(Contains(run.out, "clock is")) << "the clock is right for the zone it holds\n" << run.out;
}

}  // namespace
