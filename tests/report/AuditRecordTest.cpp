/*
 * Tests AuditRecord::Parse on single JSON audit lines: the fields of a verified run, which device
 * and officer numbers a record stands for given its roster and read-back parts, roster columns in
 * two shapes, named operator and station winning over account and host, telling roster events from
 * attempts, and rejecting text without a proper time. Parse yields an empty result for text that
 * is no record, so each test asserts it first before reading fields. Ms from the report samples
 * turns a timestamp into milliseconds for comparison.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "report/AuditRecord.h"
#include "tests/report/ReportSamples.h"
#include "tests/support/CaseName.h"

namespace {

using reportsamples::Ms;
using testsupport::PrintTo;

// A record as a verified run with a roster writes it.
constexpr char kVerified[] = R"({"time":"2026-12-13T07:30:00.250Z","host":"desk-2","user":"dana",
  "device_number":"VR101","officer_number":"000001","firmware":"VR-1.0.1","clock_difference_before_s":-3,
  "roster":{"file":"r.csv","line":2,"device_number":"VR101","officer_number":"000101","stored":true,
            "columns":[["name","Ada Okafor"],["team","North"],["badge","17"]]},
  "device_number_after":"VR101","officer_number_after":"000101","clock_difference_after_s":0,
  "verdict":"OK","exit_status":0})";

TEST(AuditRecordTest, ReadsAVerifiedRecord) {
    const auto record = AuditRecord::Parse(kVerified);
    ASSERT_TRUE(record);
    // The .250 fraction adds 250 ms to the whole-second time.
    EXPECT_EQ(record->timeMs, Ms("2026-12-13T07:30:00Z") + 250);
    EXPECT_EQ(record->deviceNumber, "VR101");
    // The stored roster number wins over the 000001 the record started with.
    EXPECT_EQ(record->officerNumber, "000101");
    // A verdict of "OK" gives ok true.
    EXPECT_TRUE(record->ok);
    EXPECT_EQ(record->firmware, "VR-1.0.1");
    // A negative clock difference stays signed.
    EXPECT_EQ(record->clockBeforeSeconds, -3);
    EXPECT_EQ(record->clockAfterSeconds, 0);
    // With no operator or station key, user and host fill these fields.
    EXPECT_EQ(record->operatorName, "dana");
    EXPECT_EQ(record->station, "desk-2");
    // In the roster's order, not sorted.
    EXPECT_EQ(record->extraColumns, (std::vector<ReportRecord::Column>{{"name", "Ada Okafor"},
                                                                       {"team", "North"},
                                                                       {"badge", "17"}}));
}

struct NumbersCase {
    const char* name;
    const char* json;
    const char* device;
    const char* officer;
    bool standsAlone;
};

class AuditRecordNumbersTest : public ::testing::TestWithParam<NumbersCase> {};

// No case here has an OK verdict, so ok is always false.
TEST_P(AuditRecordNumbersTest, KnowsTheUnitByTheNumbersItCarries) {
    const auto record = AuditRecord::Parse(GetParam().json);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->deviceNumber, GetParam().device);
    EXPECT_EQ(record->officerNumber, GetParam().officer);
    EXPECT_EQ(record->standsAlone, GetParam().standsAlone);
    EXPECT_FALSE(record->ok);
}

// With stored true, or with a store step that was lost, the roster's numbers count. A read-back
// equal to the original numbers, or a refused store, keeps the original numbers and marks the
// record as standing alone. A read-back without a roster gives the read-back numbers. An early
// failure keeps the original numbers. No numbers, or fields of the wrong JSON type, give empty
// strings, and the record still parses because its time is valid.
INSTANTIATE_TEST_SUITE_P(
    Records, AuditRecordNumbersTest,
    ::testing::Values(
        NumbersCase{"RowsNumbersOnceTheRecorderTookThem",
                    R"({"time":"2026-12-13T07:30:00Z","device_number":"VR001","officer_number":"000001",
                        "roster":{"device_number":"VR101","officer_number":"000101","stored":true},
                        "verdict":"FAILED","reason":"set clock: the recorder refused it"})",
                    "VR101", "000101", false},
        NumbersCase{"RowsNumbersWhenLostWhileTakingThem",
                    R"({"time":"2026-12-13T07:30:00Z","device_number":"VR001","officer_number":"000001",
                        "roster":{"device_number":"VR101","officer_number":"000101","stored":false},
                        "steps":[{"step":"store numbers","result":"lost"}],"verdict":"FAILED"})",
                    "VR101", "000101", false},
        NumbersCase{"ReadBackWhenTheRecorderNeverTookTheRowsNumbers",
                    R"({"time":"2026-12-13T07:30:00Z","device_number":"VR001","officer_number":"000001",
                        "roster":{"device_number":"VR101","officer_number":"000101","stored":false},
                        "device_number_after":"VR001","officer_number_after":"000001","verdict":"FAILED"})",
                    "VR001", "000001", true},
        NumbersCase{"AsItCameWhenTheRecorderRefusedTheRowsNumbers",
                    R"({"time":"2026-12-13T07:30:00Z","device_number":"VR001","officer_number":"000001",
                        "roster":{"device_number":"VR101","officer_number":"000101","stored":false},
                        "steps":[{"step":"store numbers","result":"refused"}],"verdict":"FAILED"})",
                    "VR001", "000001", true},
        NumbersCase{"ReadBackWithoutRoster",
                    R"({"time":"2026-12-13T07:30:00Z","device_number":"VR001","officer_number":"000001",
                        "device_number_after":"VR002","officer_number_after":"000002","verdict":"FAILED"})",
                    "VR002", "000002", false},
        NumbersCase{"AsItCameWhenItFailedBeforeTheEnd",
                    R"({"time":"2026-12-13T07:30:00Z","device_number":"VR001","officer_number":"000001",
                        "verdict":"FAILED","reason":"write gps: the recorder was lost"})",
                    "VR001", "000001", false},
        NumbersCase{"NoneWhenTheLoginWasRefused",
                    R"({"time":"2026-12-13T07:30:00Z","verdict":"FAILED","reason":"login: refused"})", "", "",
                    false},
        NumbersCase{"FieldsOfTheWrongKindCountAsMissing",
                    R"({"time":"2026-12-13T07:30:00Z","device_number":7,"officer_number":["x"],
                        "roster":"VR101","verdict":true})",
                    "", "", false}),
    ::testing::PrintToStringParamName());

// Pair entries that are not two strings ([\"team\"], [1,\"x\"], \"y\") are skipped. The object
// form keeps keys in the order written, with team before name, rather than sorting them.
TEST(AuditRecordTest, RosterColumnsAsPairsOrAsAnObject) {
    const auto pairs = AuditRecord::Parse(
        R"({"time":"2026-12-13T07:30:00Z","roster":{"columns":[["name","Ada"],["team"],[1,"x"],"y",["unit","7"]]}})");
    ASSERT_TRUE(pairs);
    EXPECT_EQ(pairs->extraColumns, (std::vector<ReportRecord::Column>{{"name", "Ada"}, {"unit", "7"}}));
    const auto object = AuditRecord::Parse(
        R"({"time":"2026-12-13T07:30:00Z","roster":{"columns":{"team":"North","name":"Ada"}}})");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->extraColumns, (std::vector<ReportRecord::Column>{{"team", "North"}, {"name", "Ada"}}));
}

TEST(AuditRecordTest, NamedOperatorAndStationComeBeforeAccountAndHost) {
    const auto record = AuditRecord::Parse(
        R"({"time":"2026-12-13T07:30:00Z","user":"dana","operator":"Dana Whitfield","host":"pc7",
            "station":"desk-2","verdict":"OK"})");
    ASSERT_TRUE(record);
    // The operator key beats user, and station beats host.
    EXPECT_EQ(record->operatorName, "Dana Whitfield");
    EXPECT_EQ(record->station, "desk-2");
}

TEST(AuditRecordTest, KnowsARecordOfTheRosterFromAnAttempt) {
    const auto release = AuditRecord::Parse(
        R"({"time":"2026-12-13T07:10:00.000Z","event":"release","device_number":"VR101","verdict":"RELEASED"})");
    ASSERT_TRUE(release);
    // The event key marks a roster event; kVerified has no event key, so it is an attempt.
    EXPECT_TRUE(release->rosterEvent);
    const auto attempt = AuditRecord::Parse(kVerified);
    ASSERT_TRUE(attempt);
    EXPECT_FALSE(attempt->rosterEvent);
}

TEST(AuditRecordTest, LeavesOutWhatIsNoRecordWithATime) {
    // Rejected inputs: empty text, text that is not JSON, an array, no time, a time that is not a
    // date, a time with no zone, and a number instead of a string.
    for (const char* text : {"", "not json", "[1,2]", R"({"verdict":"OK"})", R"({"time":"yesterday"})",
                             R"({"time":"2026-12-13T07:30:00"})", R"({"time":1765611000})"}) {
        EXPECT_FALSE(AuditRecord::Parse(text)) << text;
    }
}

}  // namespace
