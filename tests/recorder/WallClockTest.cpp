/*
 * Tests WallClock's conversions between calendar times and seconds from 1970, in both directions,
 * over known times from 1969 to 2099. It also checks that a second count beyond the C library's
 * years gives no calendar, and that milliseconds are floored to whole seconds toward minus
 * infinity. Finally, LocalMs is checked under TZ values that each test sets and then restores.
 */
#include "recorder/WallClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

// Calendar times and their seconds from 1970, worked out apart from the C library.
struct CalendarCase {
    // Labels the instantiated test.
    const char* name;
    WallClock::Calendar calendar;
    int64_t seconds;
};

class WallClockCalendar : public ::testing::TestWithParam<CalendarCase> {};

// The same table drives both directions, so each pair must convert exactly both ways.
TEST_P(WallClockCalendar, ConvertsToItsSeconds) {
    EXPECT_EQ(WallClock::Seconds(GetParam().calendar), GetParam().seconds);
}

TEST_P(WallClockCalendar, IsTheCalendarOfItsSeconds) {
    EXPECT_EQ(WallClock::CalendarAt(GetParam().seconds), GetParam().calendar);
}

// The two leap-day cases are 2 seconds apart (1709251198 and 1709251200), so they also check that
// 29 February rolls over into 1 March.
INSTANTIATE_TEST_SUITE_P(
    KnownTimes, WallClockCalendar,
    ::testing::Values(
        CalendarCase{.name = "TheStartOf1970", .calendar = {1970, 1, 1, 0, 0, 0}, .seconds = 0},
        CalendarCase{.name = "TheLastSecondBefore1970",
                     .calendar = {1969, 12, 31, 23, 59, 59},
                     .seconds = -1},
        CalendarCase{.name = "TheFirstDayARecorderHolds",
                     .calendar = {2000, 1, 1, 0, 0, 0},
                     .seconds = 946684800},
        CalendarCase{.name = "ALeapDayJustBeforeMidnight",
                     .calendar = {2024, 2, 29, 23, 59, 58},
                     .seconds = 1709251198},
        CalendarCase{.name = "TheDayAfterALeapDay", .calendar = {2024, 3, 1, 0, 0, 0}, .seconds = 1709251200},
        CalendarCase{.name = "TheLastSecondARecorderHolds",
                     .calendar = {2099, 12, 31, 23, 59, 59},
                     .seconds = 4102444799}),
    ::testing::PrintToStringParamName());

TEST(WallClockCalendarRange, AYearBeyondTheCLibraryRangeHasNoCalendar) {
    // The largest int64_t second count lies past any year the C library can hold, so CalendarAt
    // must give nullopt rather than a wrong date.
    EXPECT_EQ(WallClock::CalendarAt(std::numeric_limits<int64_t>::max()), std::nullopt);
}

struct FloorCase {
    const char* name;
    int64_t ms;
    int64_t seconds;
};

class WallClockFloor : public ::testing::TestWithParam<FloorCase> {};

// Flooring rather than truncating: -1 ms gives -1 s, where truncation would give 0; -1000 gives -1
// and -1001 gives -2.
TEST_P(WallClockFloor, ShowsTheWholeSecondReached) {
    EXPECT_EQ(WallClock::FloorSeconds(GetParam().ms), GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, WallClockFloor,
    ::testing::Values(FloorCase{.name = "Zero", .ms = 0, .seconds = 0},
                      FloorCase{.name = "TheLastMsOfASecond", .ms = 999, .seconds = 0},
                      FloorCase{.name = "AWholeSecond", .ms = 1000, .seconds = 1},
                      FloorCase{.name = "OneMsBeforeZero", .ms = -1, .seconds = -1},
                      FloorCase{.name = "AWholeSecondBeforeZero", .ms = -1000, .seconds = -1},
                      FloorCase{.name = "JustPastAWholeSecondBeforeZero", .ms = -1001, .seconds = -2}),
    ::testing::PrintToStringParamName());

struct ZoneCase {
    const char* name;
    const char* zone;  // a POSIX TZ value: the offset is west of UTC
    int64_t offsetMs;  // local time minus UTC
};

class WallClockZone : public ::testing::TestWithParam<ZoneCase> {
protected:
    void SetUp() override {
        // The old TZ is saved before it is overwritten so that TearDown can put it back.
        const char* old = std::getenv("TZ");
        if (old) m_oldZone = old;
        setenv("TZ", GetParam().zone, 1);
        // tzset makes the C library read the new TZ value before the test calls LocalMs.
        tzset();
    }
    void TearDown() override {
        // TZ is unset again when it was unset before, so later tests see the process's original
        // zone.
        if (m_oldZone) {
            setenv("TZ", m_oldZone->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Holds nullopt when TZ was unset at SetUp.
    std::optional<std::string> m_oldZone;
};

int64_t UtcMs() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

TEST_P(WallClockZone, LocalTimeIsUtcPlusTheZoneOffset) {
    // LocalMs is bracketed by two UTC reads, so the test tolerates the time that passes between
    // the calls.
    const int64_t before = UtcMs();
    const int64_t local = WallClock::LocalMs();
    const int64_t after = UtcMs();
    EXPECT_GE(local, before + GetParam().offsetMs);
    EXPECT_LE(local, after + GetParam().offsetMs);
}

// The POSIX sign points west: "XST-2" gives +7 200 000 ms, and "XST5:30" gives -(18 000 + 1 800) ×
// 1000 = -19 800 000 ms.
INSTANTIATE_TEST_SUITE_P(
    Zones, WallClockZone,
    ::testing::Values(
        ZoneCase{.name = "Utc", .zone = "UTC0", .offsetMs = 0},
        ZoneCase{.name = "TwoHoursEast", .zone = "XST-2", .offsetMs = 2 * 3600 * 1000},
        ZoneCase{.name = "FiveAndAHalfHoursWest", .zone = "XST5:30", .offsetMs = -(5 * 3600 + 1800) * 1000}),
    ::testing::PrintToStringParamName());

}  // namespace
