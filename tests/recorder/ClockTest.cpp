/*
 * Tests the simulated recorder's clock against the PC's local clock through WallClock. set_time
 * sends a whole second, so the recorder's error is minus the part of that second that had already
 * passed. A clock offset set through Control shifts what get_time shows. A clock set to impossible
 * fields has no error. Each error is compared with the status tool's clock_error_ms line.
 */
#include <chrono>
#include <optional>
#include <thread>

#include "device/DravinProtocol.h"
#include "recorder/WallClock.h"
#include "tests/recorder/RecorderFixture.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

constexpr int64_t kMsPerSecond = WallClock::kMsPerSecond;
// 2024-01-01 00:00:00 in seconds from 1970.
constexpr int64_t kNewYear2024 = 1704067200;

// Reads the recorder's six calendar fields and converts them to seconds from 1970 with
// WallClock::Seconds.
int64_t RecorderSeconds() {
    WallClock::Calendar t{};
    EXPECT_TRUE(get_time(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5]));
    return WallClock::Seconds(t);
}

class RecorderClock : public RecorderFixture {
protected:
    // The tests log in first, since reading and setting the time are logged-in calls.
    void SetUp() override {
        RecorderFixture::SetUp();
        AttachAndLogin();
    }

    // Finds "name=" at the start of any line after the first in the status output and returns that
    // line without its newline. It returns an empty string when there is none; a last line with no
    // newline runs to the end.
    std::string StatusLine(const std::string& name) const {
        const ToolResult status = Tool({"status"});
        const size_t start = status.out.find("\n" + name + "=");
        if (start == std::string::npos) return {};
        const size_t end = status.out.find('\n', start + 1);
        return status.out.substr(start + 1, end - start - 1);
    }
};

struct SetMomentCase {
    const char* name;
    int64_t intoTheSecondMs;  // when, within a second of the PC's clock, the set is sent
};

class ClockSetMoment : public RecorderClock, public ::testing::WithParamInterface<SetMomentCase> {};

// Set to the whole second it is in, the clock starts that second at the moment of
// the call: it is behind by the part of the second that had passed.
TEST_P(ClockSetMoment, TheClockIsBehindByThePartOfTheSecondThatHadPassed) {
    // Sleeps until intoTheSecondMs past the next whole second. For example, at 10,300 ms with 250,
    // the target is 11,250, a sleep of 950 ms.
    const int64_t nextSecond = WallClock::FloorSeconds(WallClock::LocalMs()) + 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(nextSecond * kMsPerSecond +
                                                          GetParam().intoTheSecondMs - WallClock::LocalMs()));
    const int64_t before = WallClock::LocalMs();
    // The calendar sent is that of the whole second holding "before", so its start lies up to one
    // second behind the call.
    const std::optional<WallClock::Calendar> sent = WallClock::CalendarAt(WallClock::FloorSeconds(before));
    ASSERT_TRUE(sent);
    const auto [year, month, day, hour, minute, second] = *sent;
    ASSERT_TRUE(set_time(year, month, day, hour, minute, second));
    const int64_t after = WallClock::LocalMs();
    const int64_t sentMs = WallClock::FloorSeconds(before) * kMsPerSecond;
    const int64_t error = State().clockOffsetMs;
    // The offset lies between minus the time passed at before and minus the time passed at after.
    // For example, before 11,250 and after 11,253 with sentMs 11,000 allow an error from -253 to
    // -250.
    EXPECT_LE(error, -(before - sentMs));
    EXPECT_GE(error, -(after - sentMs));
    EXPECT_EQ(StatusLine("clock_error_ms"), "clock_error_ms=" + std::to_string(error));
}

INSTANTIATE_TEST_SUITE_P(Moments, ClockSetMoment,
                         ::testing::Values(SetMomentCase{"AtTheStart", 0}, SetMomentCase{"AQuarterIn", 250},
                                           SetMomentCase{"HalfWay", 500}, SetMomentCase{"NearTheEnd", 900}),
                         ::testing::PrintToStringParamName());

struct OffsetCase {
    const char* name;
    int64_t offsetMs;
};

class ClockOffset : public RecorderClock, public ::testing::WithParamInterface<OffsetCase> {};

// The clock shows the whole second it has reached, also when it is behind.
TEST_P(ClockOffset, ShowsTheWholeSecondItHasReached) {
    Control({"set", "clock_offset_ms", std::to_string(GetParam().offsetMs)});
    const int64_t before = WallClock::LocalMs();
    const int64_t shown = RecorderSeconds();
    const int64_t after = WallClock::LocalMs();
    // Shown seconds must lie between the floors of before and after, each shifted by the offset.
    // For example, -1500 with before at 10,200 ms requires at least 8.
    EXPECT_GE(shown, WallClock::FloorSeconds(before + GetParam().offsetMs));
    EXPECT_LE(shown, WallClock::FloorSeconds(after + GetParam().offsetMs));
    EXPECT_EQ(StatusLine("clock_error_ms"), "clock_error_ms=" + std::to_string(GetParam().offsetMs));
}

INSTANTIATE_TEST_SUITE_P(Offsets, ClockOffset,
                         ::testing::Values(OffsetCase{"SecondAndAHalfBehind", -1500},
                                           OffsetCase{"AQuarterSecondBehind", -250}, OffsetCase{"Exact", 0},
                                           OffsetCase{"AQuarterSecondAhead", 250},
                                           OffsetCase{"AnHourAhead", 3600000}),
                         ::testing::PrintToStringParamName());

TEST_F(RecorderClock, AFrozenClockHasAnErrorOnlyWhenItIsACalendarTime) {
    // Month 13, day 0 and the other out-of-range fields make no calendar time, so there is no
    // error to show.
    Control({"set", "clock", "99999 13 0 -1 61 61"});
    EXPECT_EQ(StatusLine("clock_error_ms"), "clock_error_ms=none");
    Control({"set", "clock", "2024 1 1 0 0 0"});
    const std::string line = StatusLine("clock_error_ms");
    ASSERT_EQ(line.rfind("clock_error_ms=-", 0), 0U) << line;
    // Parses the signed number after "=".
    const int64_t error = std::stoll(line.substr(line.find('=') + 1));
    const int64_t expected = kNewYear2024 * kMsPerSecond - WallClock::LocalMs();
    // 2024 lies in the past, so the error is negative; 5000 ms leaves room for the time between
    // setting and reading.
    EXPECT_NEAR(static_cast<double>(error), static_cast<double>(expected), 5000.0);
}

}  // namespace
