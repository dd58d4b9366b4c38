/*
 * Checks the provision code's clock helpers directly, without running the program. clocktext turns
 * second counts into text, and Clock validates calendar times and subtracts them. ZoneChanges
 * compares a parsed Profile's time zone with its offset changes. Each zone test parses the profile
 * with a given now and passes the same now to Coming or Missed, so both see one instant.
 * PcZoneChangeComingTest sets the PC's zone through ScopedTimeZone for the case, since a profile
 * without time_zone follows the PC's time.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "provision/Clock.h"
#include "provision/ClockText.h"
#include "provision/ItemTexts.h"
#include "provision/Profile.h"
#include "provision/ZoneChanges.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedTimeZone.h"

namespace {

using testsupport::PrintTo;

struct ErrorCase {
    const char* name;
    long long seconds;
    const char* words;
};

class ClockErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// A difference of -1 s still reads as on time, and units with a zero count are left out. Days are
// not used, so 90061 s is 25 h (90000 s) plus 1 min plus 1 s.
TEST_P(ClockErrorTest, IsSaidInWords) { EXPECT_EQ(clocktext::Error(GetParam().seconds), GetParam().words); }

INSTANTIATE_TEST_SUITE_P(Errors, ClockErrorTest,
                         ::testing::Values(ErrorCase{"Exact", 0, "on time"},
                                           ErrorCase{"ASecondIsAReadingApart", -1, "on time"},
                                           ErrorCase{"SecondsAhead", 3, "3 s ahead"},
                                           ErrorCase{"HoursAndSecondsBehind", -3602, "1 h 2 s behind"},
                                           ErrorCase{"HoursAndMinutesAhead", 5400, "1 h 30 min ahead"},
                                           ErrorCase{"AWholeMinuteBehind", -60, "1 min behind"},
                                           ErrorCase{"DaysAreHours", 90061, "25 h 1 min 1 s ahead"}),
                         ::testing::PrintToStringParamName());

struct OffsetCase {
    const char* name;
    long seconds;
    const char* text;
};

class OffsetTextTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(OffsetTextTest, ShowsHoursAndMinutes) {
    // Minutes appear only when the offset is not a whole number of hours. 19800 s is 5 h 30 min,
    // giving UTC+5:30, and -12600 s gives UTC-3:30 with the sign before the hours.
    EXPECT_EQ(clocktext::Offset(GetParam().seconds), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Offsets, OffsetTextTest,
                         ::testing::Values(OffsetCase{"Utc", 0, "UTC+0"}, OffsetCase{"East", 3600, "UTC+1"},
                                           OffsetCase{"West", -10800, "UTC-3"},
                                           OffsetCase{"HalfHourEast", 19800, "UTC+5:30"},
                                           OffsetCase{"HalfHourWest", -12600, "UTC-3:30"},
                                           OffsetCase{"QuarterHour", 20700, "UTC+5:45"}),
                         ::testing::PrintToStringParamName());

struct CalendarCase {
    const char* name;
    CalendarTime time;
    bool valid;
};

class CalendarValidityTest : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(CalendarValidityTest, KnowsTheCalendar) {
    // Validity follows the real calendar: 29 February passes only in a leap year such as 2028, and
    // hour 24, minute 60 and second 60 are all rejected.
    EXPECT_EQ(Clock::IsValid(GetParam().time), GetParam().valid);
    // No difference is made of a time that is none.
    EXPECT_EQ(Clock::Difference(GetParam().time, {2026, 12, 13, 10, 0, 0}).has_value(), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Times, CalendarValidityTest,
    ::testing::Values(CalendarCase{"AnOrdinaryTime", {2026, 12, 13, 10, 0, 0}, true},
                      CalendarCase{"LeapDay", {2028, 2, 29, 23, 59, 59}, true},
                      CalendarCase{"LeapDayOfACommonYear", {2026, 2, 29, 10, 0, 0}, false},
                      CalendarCase{"ThirtiethOfFebruary", {2026, 2, 30, 10, 0, 0}, false},
                      CalendarCase{"ThirtyFirstOfApril", {2026, 4, 31, 10, 0, 0}, false},
                      CalendarCase{"MonthThirteen", {2026, 13, 1, 10, 0, 0}, false},
                      CalendarCase{"MonthZero", {2026, 0, 1, 10, 0, 0}, false},
                      CalendarCase{"DayZero", {2026, 1, 0, 10, 0, 0}, false},
                      CalendarCase{"HourTwentyFive", {2026, 12, 13, 25, 0, 0}, false},
                      CalendarCase{"HourTwentyFour", {2026, 12, 13, 24, 0, 0}, false},
                      CalendarCase{"MinuteSixty", {2026, 12, 13, 10, 60, 0}, false},
                      CalendarCase{"SecondSixty", {2026, 12, 13, 10, 0, 60}, false},
                      CalendarCase{"NegativeHour", {2026, 12, 13, -1, 0, 0}, false}),
    ::testing::PrintToStringParamName());

TEST(ClockDifferenceTest, CountsAcrossDaysAndYears) {
    // Difference returns the first time minus the second, in seconds. 2027-01-01 00:00:01 less
    // 2026-12-31 23:59:59 is 2. From 28 February to 1 March 2028 is two days, because the span
    // includes the leap day.
    EXPECT_EQ(Clock::Difference({2027, 1, 1, 0, 0, 1}, {2026, 12, 31, 23, 59, 59}), 2);
    EXPECT_EQ(Clock::Difference({2028, 3, 1, 0, 0, 0}, {2028, 2, 28, 0, 0, 0}), 2 * 24 * 3600);
}

// Noon UTC on the days named.
constexpr time_t k20March2027 = 1805544000;
// k13March2027 is 604800 s, seven days, before k20March2027.
constexpr time_t k13March2027 = 1804939200;
constexpr time_t k25October2027 = 1824465600;
constexpr time_t k5April2027 = 1806926400;
constexpr time_t k10January2027 = 1799582400;

struct ComingCase {
    const char* name;
    const char* zone;  // the profile's time_zone value
    time_t now;
    std::optional<std::string> warning;
};

class ZoneChangeComingTest : public ::testing::TestWithParam<ComingCase> {};

// Coming warns only when the zone's next offset change falls within two weeks of now. A move
// forward leaves a recorder set now an hour behind; a move back leaves it an hour ahead.
TEST_P(ZoneChangeComingTest, IsToldWithinTwoWeeks) {
    const Profile profile = Profile::Parse(std::string("[clock]\ntime_zone = ") + GetParam().zone + "\n",
                                           "p.toml", ItemTexts(), GetParam().now);
    EXPECT_EQ(ZoneChanges::Coming(profile, GetParam().now), GetParam().warning);
}

// From 20 March, Berlin's change on the 28th is 8 days off and is warned of; from 13 March it is
// 15 days off and is not. k10January2027 plus 50 days is 1 March, 13 days before New York's
// change. A fixed offset such as 1 and a zone without summer time never warn.
INSTANTIATE_TEST_SUITE_P(
    Zones, ZoneChangeComingTest,
    ::testing::Values(
        ComingCase{
            "SummerTimeInEightDays", "\"Europe/Berlin\"", k20March2027,
            "Europe/Berlin moves to UTC+2 on 2027-03-28; recorders set now will be an hour behind then"},
        ComingCase{
            "WinterTimeInSixDays", "\"Europe/Berlin\"", k25October2027,
            "Europe/Berlin moves to UTC+1 on 2027-10-31; recorders set now will be an hour ahead then"},
        ComingCase{
            "WestOfUtc", "\"America/New_York\"", k10January2027 + 50 * 24 * 3600,
            "America/New_York moves to UTC-4 on 2027-03-14; recorders set now will be an hour behind then"},
        ComingCase{"ChangeJustBeyondTwoWeeks", "\"Europe/Berlin\"", k13March2027, std::nullopt},
        ComingCase{"NoChangeInWinter", "\"Europe/Berlin\"", k10January2027, std::nullopt},
        ComingCase{"ZoneWithoutSummerTime", "\"Asia/Tokyo\"", k20March2027, std::nullopt},
        ComingCase{"WholeHoursNeverMove", "1", k20March2027, std::nullopt}),
    ::testing::PrintToStringParamName());

struct PcZoneCase {
    const char* name;
    const char* pcZone;
    time_t now;
    std::optional<std::string> warning;
};

class PcZoneChangeComingTest : public ::testing::TestWithParam<PcZoneCase> {};

// A profile without a zone sets recorders to the PC's own time.
TEST_P(PcZoneChangeComingTest, IsToldForAProfileWithoutAZone) {
    // The case's zone is held only for this test, so a profile that names no zone is checked
    // against it.
    const ScopedTimeZone pc(GetParam().pcZone);
    const Profile profile = Profile::Parse("[clock]\nset = true\n", "p.toml", ItemTexts(), GetParam().now);
    EXPECT_EQ(ZoneChanges::Coming(profile, GetParam().now), GetParam().warning);
}

// Etc/UTC has no offset changes, so it gets no warning. The texts name the PC's time zone rather
// than a zone name.
INSTANTIATE_TEST_SUITE_P(
    Zones, PcZoneChangeComingTest,
    ::testing::Values(
        PcZoneCase{
            "SummerTimeInEightDays", "Europe/Berlin", k20March2027,
            "The PC's time zone moves to UTC+2 on 2027-03-28; recorders set now will be an hour behind "
            "then"},
        PcZoneCase{
            "WestOfUtc", "America/New_York", k10January2027 + 50 * 24 * 3600,
            "The PC's time zone moves to UTC-4 on 2027-03-14; recorders set now will be an hour behind "
            "then"},
        PcZoneCase{"NoChangeInWinter", "Europe/Berlin", k10January2027, std::nullopt},
        PcZoneCase{"Utc", "Etc/UTC", k20March2027, std::nullopt}),
    ::testing::PrintToStringParamName());

struct MissedCase {
    const char* name;
    int recorderHours;
    time_t now;
    std::optional<std::string> said;
};

class ZoneChangeMissedTest : public ::testing::TestWithParam<MissedCase> {};

// Missed takes the recorder's offset in whole hours. It names the zone's latest change when the
// recorder still shows the offset from before that change.
TEST_P(ZoneChangeMissedTest, NamesTheChangeTheRecorderMissed) {
    const Profile profile =
        Profile::Parse("[clock]\ntime_zone = \"Europe/Berlin\"\n", "p.toml", ItemTexts(), GetParam().now);
    EXPECT_EQ(ZoneChanges::Missed(profile, GetParam().recorderHours, GetParam().now), GetParam().said);
}

// On 5 April Berlin is UTC+2, so a recorder at 1 missed the 28 March change. k25October2027 plus 7
// days is 1 November, after the move to UTC+1, so a recorder at 2 is out of date. An offset of 5
// matches neither side and gets no text.
INSTANTIATE_TEST_SUITE_P(Recorders, ZoneChangeMissedTest,
                         ::testing::Values(MissedCase{"StillOnWinterTime", 1, k5April2027,
                                                      "out of date: Europe/Berlin is UTC+2 since 2027-03-28"},
                                           MissedCase{"StillOnSummerTime", 2, k25October2027 + 7 * 24 * 3600,
                                                      "out of date: Europe/Berlin is UTC+1 since 2027-10-31"},
                                           MissedCase{"SomeOtherZone", 5, k5April2027, std::nullopt}),
                         ::testing::PrintToStringParamName());

}  // namespace
