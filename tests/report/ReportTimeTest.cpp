/*
 * Checks how report times are read and shown: times an operator types (dates, times, offsets and
 * the words today and yesterday), recorded times that must carry a zone, and the local and UTC
 * output texts. The expected values assume the Berlin zone the suite runs in. So a plain date
 * starts at 23:00 UTC the day before in winter and at 22:00 in summer.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "report/ReportTime.h"
#include "tests/report/ReportSamples.h"
#include "tests/support/CaseName.h"

// The suite runs with TZ=Europe/Berlin (UTC+1 in winter, UTC+2 in summer).
namespace {

using reportsamples::Ms;
using testsupport::PrintTo;

// The input text, whether a plain date means the start or the end of its day, and the expected UTC
// text.
struct TypedCase {
    const char* name;
    const char* text;
    ReportTime::Day day;
    std::optional<const char*> utc;  // empty when the text is refused
};

class TypedTimeTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedTimeTest, ReadsWhatAnOperatorTypes) {
    // 2026-12-13 09:30 in Berlin.
    const std::time_t now = static_cast<std::time_t>(Ms("2026-12-13T08:30:00Z") / 1000);
    // now matters only for the words today and yesterday.
    const auto parsed = ReportTime::ParseTyped(GetParam().text, now, GetParam().day);
    if (!GetParam().utc) {
        // The streamed message is built only when the assertion fails, so *parsed is read only
        // when a value came back.
        EXPECT_FALSE(parsed) << ReportTime::UtcText(*parsed);
        return;
    }
    ASSERT_TRUE(parsed);
    EXPECT_EQ(ReportTime::UtcText(*parsed), *GetParam().utc);
}

using Day = ReportTime::Day;

// With Day::End, a plain date gives the next local midnight, so the whole day falls before it. A
// text with a time gives that moment either way. An offset of +05:30 takes 08:30 back to 03:00
// UTC, and -0500 moves it on to 13:30. Today starts at the local midnight of now's day, and
// yesterday a day earlier. Impossible days and hours, offsets past eighteen hours, other date
// orders, trailing text, signed years, an hour alone and capitalised words are all refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedTimeTest,
    ::testing::Values(
        TypedCase{"DateStartsAtLocalMidnight", "2026-12-13", Day::Start, "2026-12-12T23:00:00.000Z"},
        TypedCase{"DateAsAnEndTakesTheWholeDay", "2026-12-13", Day::End, "2026-12-13T23:00:00.000Z"},
        TypedCase{"SummerDateInSummerTime", "2026-07-01", Day::Start, "2026-06-30T22:00:00.000Z"},
        TypedCase{"DateAndTimeWithT", "2026-12-13T08:30", Day::Start, "2026-12-13T07:30:00.000Z"},
        TypedCase{"DateAndTimeAsAnEndIsThatMoment", "2026-12-13T08:30", Day::End, "2026-12-13T07:30:00.000Z"},
        TypedCase{"DateAndTimeWithSpaceAndSeconds", "2026-12-13 08:30:15", Day::Start,
                  "2026-12-13T07:30:15.000Z"},
        TypedCase{"Utc", "2026-12-13T08:30Z", Day::Start, "2026-12-13T08:30:00.000Z"},
        TypedCase{"OffsetWithColon", "2026-12-13T08:30+05:30", Day::Start, "2026-12-13T03:00:00.000Z"},
        TypedCase{"OffsetWithoutColon", "2026-12-13T08:30:00-0500", Day::Start, "2026-12-13T13:30:00.000Z"},
        TypedCase{"Fraction", "2026-12-13T08:30:00.25Z", Day::Start, "2026-12-13T08:30:00.250Z"},
        TypedCase{"LeapDay", "2028-02-29", Day::Start, "2028-02-28T23:00:00.000Z"},
        TypedCase{"Today", "today", Day::Start, "2026-12-12T23:00:00.000Z"},
        TypedCase{"TodayAsAnEnd", "today", Day::End, "2026-12-13T23:00:00.000Z"},
        TypedCase{"Yesterday", "yesterday", Day::Start, "2026-12-11T23:00:00.000Z"},
        TypedCase{"NoSuchDay", "2026-02-29", Day::Start, std::nullopt},
        TypedCase{"ThirtiethOfFebruary", "2026-02-30", Day::Start, std::nullopt},
        TypedCase{"MonthThirteen", "2026-13-01", Day::Start, std::nullopt},
        TypedCase{"DayZero", "2026-12-00", Day::Start, std::nullopt},
        TypedCase{"HourTwentyFive", "2026-12-13T25:00", Day::Start, std::nullopt},
        TypedCase{"MinuteSixty", "2026-12-13T08:60", Day::Start, std::nullopt},
        TypedCase{"OffsetPastEighteenHours", "2026-12-13T08:30+19:00", Day::Start, std::nullopt},
        TypedCase{"GermanOrder", "13.12.2026", Day::Start, std::nullopt},
        TypedCase{"TrailingText", "2026-12-13T08:30 please", Day::Start, std::nullopt},
        TypedCase{"HourWithoutMinutes", "2026-12-13T08", Day::Start, std::nullopt},
        TypedCase{"SignedYear", "+026-12-13", Day::Start, std::nullopt},
        TypedCase{"Empty", "", Day::Start, std::nullopt},
        TypedCase{"TodayInCapitals", "TODAY", Day::Start, std::nullopt}),
    ::testing::PrintToStringParamName());

TEST(ReportTimeTest, ARecordedTimeNeedsItsZone) {
    // Fractions are read to the millisecond: .123 adds 123.
    EXPECT_EQ(ReportTime::ParseRecorded("2026-12-13T07:30:00.123Z"), Ms("2026-12-13T07:30:00Z") + 123);
    EXPECT_EQ(ReportTime::ParseRecorded("2026-12-13T08:30:00+01:00"), Ms("2026-12-13T07:30:00Z"));
    // Without Z or an offset a recorded time is refused, as are a date alone and the relative
    // words.
    EXPECT_FALSE(ReportTime::ParseRecorded("2026-12-13T07:30:00"));
    EXPECT_FALSE(ReportTime::ParseRecorded("2026-12-13Z"));
    EXPECT_FALSE(ReportTime::ParseRecorded("today"));
}

TEST(ReportTimeTest, ShowsLocalAndUtcTimes) {
    // Local text drops the seconds and follows the season's offset: 07:30 UTC is 08:30 in winter
    // and 09:30 in summer.
    EXPECT_EQ(ReportTime::LocalText(Ms("2026-12-13T07:30:00Z")), "2026-12-13 08:30");
    EXPECT_EQ(ReportTime::LocalText(Ms("2026-07-01T07:30:00Z")), "2026-07-01 09:30");
    // UTC text keeps three fraction digits, so 7 ms is written .007.
    EXPECT_EQ(ReportTime::UtcText(Ms("2026-12-13T07:30:00Z") + 7), "2026-12-13T07:30:00.007Z");
    // Before 1970: the millisecond part is still counted forward.
    EXPECT_EQ(ReportTime::UtcText(-1), "1969-12-31T23:59:59.999Z");
}

}  // namespace
