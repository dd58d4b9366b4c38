#include <time.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "CaseName.h"
#include "DravinProtocol.h"
#include "RecorderFixture.h"

namespace {

using testsupport::PrintTo;

constexpr int64_t kMsPerSecond = 1000;

// The PC's local wall clock in milliseconds of a UTC calendar, as the recorder
// compares its clock with it.
int64_t LocalWallMs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    return static_cast<int64_t>(timegm(&local)) * kMsPerSecond + now.tv_nsec / 1000000;
}

int64_t FloorSeconds(int64_t ms) { return ms / kMsPerSecond - (ms % kMsPerSecond < 0 ? 1 : 0); }

std::tm Calendar(int64_t seconds) {
    const auto when = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&when, &parts);
    return parts;
}

int64_t RecorderSeconds() {
    int32_t t[6] = {};
    EXPECT_TRUE(get_time(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5]));
    std::tm parts{};
    parts.tm_year = t[0] - 1900;
    parts.tm_mon = t[1] - 1;
    parts.tm_mday = t[2];
    parts.tm_hour = t[3];
    parts.tm_min = t[4];
    parts.tm_sec = t[5];
    return timegm(&parts);
}

class RecorderClock : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        AttachAndLogin();
    }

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
    const int64_t second = FloorSeconds(LocalWallMs()) + 1;
    std::this_thread::sleep_for(
        std::chrono::milliseconds(second * kMsPerSecond + GetParam().intoTheSecondMs - LocalWallMs()));
    const int64_t before = LocalWallMs();
    const std::tm sent = Calendar(FloorSeconds(before));
    ASSERT_TRUE(
        set_time(sent.tm_year + 1900, sent.tm_mon + 1, sent.tm_mday, sent.tm_hour, sent.tm_min, sent.tm_sec));
    const int64_t after = LocalWallMs();
    const int64_t sentMs = FloorSeconds(before) * kMsPerSecond;
    const int64_t error = State().clockOffsetMs;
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
    const int64_t before = LocalWallMs();
    const int64_t shown = RecorderSeconds();
    const int64_t after = LocalWallMs();
    EXPECT_GE(shown, FloorSeconds(before + GetParam().offsetMs));
    EXPECT_LE(shown, FloorSeconds(after + GetParam().offsetMs));
    EXPECT_EQ(StatusLine("clock_error_ms"), "clock_error_ms=" + std::to_string(GetParam().offsetMs));
}

INSTANTIATE_TEST_SUITE_P(Offsets, ClockOffset,
                         ::testing::Values(OffsetCase{"SecondAndAHalfBehind", -1500},
                                           OffsetCase{"AQuarterSecondBehind", -250}, OffsetCase{"Exact", 0},
                                           OffsetCase{"AQuarterSecondAhead", 250},
                                           OffsetCase{"AnHourAhead", 3600000}),
                         ::testing::PrintToStringParamName());

TEST_F(RecorderClock, AFrozenClockHasAnErrorOnlyWhenItIsACalendarTime) {
    Control({"set", "clock", "99999 13 0 -1 61 61"});
    EXPECT_EQ(StatusLine("clock_error_ms"), "clock_error_ms=none");
    Control({"set", "clock", "2024 1 1 0 0 0"});
    const std::string line = StatusLine("clock_error_ms");
    ASSERT_EQ(line.rfind("clock_error_ms=-", 0), 0U) << line;
    const int64_t error = std::stoll(line.substr(line.find('=') + 1));
    std::tm frozen{};
    frozen.tm_year = 124;
    frozen.tm_mday = 1;
    const int64_t expected = static_cast<int64_t>(timegm(&frozen)) * kMsPerSecond - LocalWallMs();
    EXPECT_NEAR(static_cast<double>(error), static_cast<double>(expected), 5000.0);
}

}  // namespace
