/*
 * Checks how ShiftReport turns attempt records into units. Attempts are grouped by device and
 * officer number, and the last attempt decides a unit's final state. Roster events and attempts
 * outside the range are left out, and roster columns are merged across a unit's attempts. Audit
 * records that carry a roster row are parsed with AuditRecord::Parse to show when a failure and a
 * later success count as one recorder and when as two. Counts per state, attempt totals and the
 * first and last attempt times are checked along the way.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "report/AuditRecord.h"
#include "report/ShiftReport.h"
#include "tests/report/ReportSamples.h"
#include "tests/support/CaseName.h"

namespace {

using reportsamples::Attempt;
using reportsamples::Ms;
using testsupport::PrintTo;

// The attempts of a single unit and the final state they should give it.
struct StateCase {
    const char* name;
    std::vector<bool> outcomes;  // one unit's attempts in time order: true when it ended well
    FinalState state;
};

class FinalStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(FinalStateTest, TheLastAttemptDecidesAndEveryAttemptIsKept) {
    std::vector<ReportRecord> records;
    // Each outcome gets the next minute from 07:10 on, so the attempts are in time order. Past
    // fifty outcomes the minute would exceed 59, giving a time the sample parser refuses.
    int minute = 10;
    for (const bool ok : GetParam().outcomes)
        records.push_back(Attempt("07:" + std::to_string(minute++), "VR101", "000101", ok));
    const ShiftReport report(records, {}, 0);
    ASSERT_EQ(report.Units().size(), 1U);
    EXPECT_EQ(report.Units()[0].state, GetParam().state);
    EXPECT_EQ(report.Units()[0].attempts.size(), GetParam().outcomes.size());
    // The unit's own state and the per-state count must agree: exactly one unit is in the expected
    // state.
    EXPECT_EQ(report.Count(GetParam().state), 1U);
}

// A success after any number of failures gives DoneOnRetry. A later failure undoes an earlier
// success, and two successes stay Done.
INSTANTIATE_TEST_SUITE_P(
    Attempts, FinalStateTest,
    ::testing::Values(StateCase{"DoneAtOnce", {true}, FinalState::Done},
                      StateCase{"Failed", {false}, FinalState::Failed},
                      StateCase{"FailedThenDoneOnRetry", {false, true}, FinalState::DoneOnRetry},
                      StateCase{"FailedTwiceThenDone", {false, false, true}, FinalState::DoneOnRetry},
                      StateCase{"DoneThenFailedLater", {true, false}, FinalState::Failed},
                      StateCase{"DoneTwice", {true, true}, FinalState::Done}),
    ::testing::PrintToStringParamName());

TEST(ShiftReportTest, GroupsAttemptsByTheirNumbersWhateverTheirOrder) {
    // Given out of time order, as records of two stations may come.
    const ShiftReport report({Attempt("07:20", "VR102", "000102", true),
                              Attempt("07:05", "VR101", "000101", false),
                              Attempt("07:10", "VR102", "000102", false),
                              Attempt("07:30", "VR101", "000101", true),
                              Attempt("07:40", "VR101", "000999", true)},
                             {}, 0);
    // Three units result, because the two VR101 attempts with officer 000101 become one: failed at
    // 07:05, then done at 07:30.
    ASSERT_EQ(report.Units().size(), 3U);
    EXPECT_EQ(report.Units()[0].deviceNumber, "VR101");
    EXPECT_EQ(report.Units()[0].state, FinalState::DoneOnRetry);
    // First() is the earliest attempt, even though it came second in the list.
    EXPECT_EQ(report.Units()[0].First().timeMs, Ms("2026-12-13T07:05:00Z"));
    EXPECT_EQ(report.Units()[1].deviceNumber, "VR102");
    EXPECT_EQ(report.Units()[1].state, FinalState::DoneOnRetry);
    // Another officer number is another unit.
    EXPECT_EQ(report.Units()[2].officerNumber, "000999");
    EXPECT_EQ(report.AttemptCount(), 5U);
    // FirstMs and LastMs span the attempts of every unit.
    EXPECT_EQ(report.FirstMs(), Ms("2026-12-13T07:05:00Z"));
    EXPECT_EQ(report.LastMs(), Ms("2026-12-13T07:40:00Z"));
}

TEST(ShiftReportTest, AttemptsThatReadNoNumbersAreUnitsOfTheirOwn) {
    // Empty numbers do not group, so each such attempt is a failed unit of its own.
    const ShiftReport report({Attempt("07:05", "", "", false, "login refused"),
                              Attempt("07:06", "", "", false, "login refused")},
                             {}, 0);
    ASSERT_EQ(report.Units().size(), 2U);
    EXPECT_EQ(report.Count(FinalState::Failed), 2U);
}

// A claim released between two stations' attempts is the roster's record: the
// row given out again is one unit that ended well, not a retry.
TEST(ShiftReportTest, AReleasedClaimIsNoAttempt) {
    // A failed record marked as a roster event. Without the mark, the later success would make the
    // unit DoneOnRetry and the attempt count two.
    ReportRecord release = Attempt("07:10", "VR101", "000101", false);
    release.rosterEvent = true;
    const ShiftReport report({release, Attempt("07:30", "VR101", "000101", true)}, {}, 0);
    ASSERT_EQ(report.Units().size(), 1U);
    EXPECT_EQ(report.Units()[0].state, FinalState::Done);
    EXPECT_EQ(report.AttemptCount(), 1U);
}

// A unit's attempt as the run records it with a roster row: the numbers the
// recorder came with, whether it took the row's numbers, how storing them
// went, and what was read back.
std::string RowAttempt(const std::string& hhmm, const std::string& came, bool stored,
                       const std::string& storeNumbers, const std::string& readBack, bool ok) {
    // came must be five characters, a separator and the officer number, as in "VR001-000001", and
    // its parts become the numbers the recorder arrived with. The roster row is always VR101 with
    // 000101, and stored says whether the recorder took them.
    nlohmann::json record = {{"time", "2026-12-13T" + hhmm + ":00Z"},
                             {"device_number", came.substr(0, 5)},
                             {"officer_number", came.substr(6)},
                             {"roster",
                              {{"device_number", "VR101"}, {"officer_number", "000101"}, {"stored", stored}}},
                             {"steps", nlohmann::json::array()},
                             {"verdict", ok ? "OK" : "FAILED"}};
    // An empty storeNumbers leaves the steps list empty, and an empty readBack leaves out the
    // numbers read after.
    if (!storeNumbers.empty())
        record["steps"].push_back({{"step", "store numbers"}, {"result", storeNumbers}});
    if (!readBack.empty()) {
        record["device_number_after"] = readBack.substr(0, 5);
        record["officer_number_after"] = readBack.substr(6);
    }
    return record.dump();
}

// Audit records as JSON text, and the units they should give.
struct UnitsCase {
    const char* name;
    std::vector<std::string> records;
    // "DEVICE-OFFICER state" for each unit, in order.
    std::vector<std::string> units;
};

class RecorderUnitsTest : public ::testing::TestWithParam<UnitsCase> {};

// A unit is a recorder, not a roster row: a row given out again after a unit
// failed before taking its numbers goes to another recorder.
TEST_P(RecorderUnitsTest, EachRecorderIsARowOfItsOwn) {
    std::vector<ReportRecord> records;
    for (const std::string& json : GetParam().records) {
        // Each sample must parse, and a record the parser refuses stops the case.
        const auto record = AuditRecord::Parse(json);
        ASSERT_TRUE(record) << json;
        records.push_back(*record);
    }
    const ShiftReport report(records, {}, 0);
    std::vector<std::string> units;
    // Each unit is shown as its numbers and its state's words, so the whole grouping is compared
    // as one list.
    for (const UnitRow& unit : report.Units())
        units.push_back(unit.deviceNumber + "-" + unit.officerNumber + " " +
                        std::string(finalstate::Words(unit.state)));
    EXPECT_EQ(units, GetParam().units);
}

// In the first case the store was refused and nothing was stored, so the failure stays with the
// numbers the recorder came with. The next attempt, read back as VR101, is then a separate unit
// done at once. In the second case, two failures on the same arrival numbers with nothing stored
// stay two units. In the last two cases, a lost store or a failure after storing is followed by an
// attempt that arrives with the row's numbers, and the pair joins into one unit done on retry.
const UnitsCase kUnitsCases[] = {
    {"AFailureBeforeTheRowsNumbersIsNoRetryOfTheNextUnit",
     {RowAttempt("07:00", "VR001-000001", false, "refused", "", false),
      RowAttempt("07:05", "VR001-000001", true, "ok", "VR101-000101", true)},
     {"VR001-000001 failed", "VR101-000101 done"}},
    {"FreshUnitsFailingBeforeTheRowsNumbersAreRowsOfTheirOwn",
     {RowAttempt("07:00", "VR001-000001", false, "", "", false),
      RowAttempt("07:05", "VR001-000001", false, "", "", false)},
     {"VR001-000001 failed", "VR001-000001 failed"}},
    {"LostWhileTakingTheRowsNumbersThenDoneOnRetry",
     {RowAttempt("07:00", "VR001-000001", false, "lost", "", false),
      RowAttempt("07:05", "VR101-000101", true, "", "VR101-000101", true)},
     {"VR101-000101 failed, then done on retry"}},
    {"FailedAfterTakingTheRowsNumbersThenDoneOnRetry",
     {RowAttempt("07:00", "VR001-000001", true, "ok", "", false),
      RowAttempt("07:05", "VR101-000101", true, "", "VR101-000101", true)},
     {"VR101-000101 failed, then done on retry"}},
};

INSTANTIATE_TEST_SUITE_P(Records, RecorderUnitsTest, ::testing::ValuesIn(kUnitsCases),
                         ::testing::PrintToStringParamName());

TEST(ShiftReportTest, TakesTheRangeFromItsStartUpToItsEnd) {
    // The start is inclusive and the end exclusive: 05:59 and 14:00 drop out, while 06:00 and
    // 13:59 stay.
    const ShiftReport report({Attempt("05:59", "VR100", "000100", true),
                              Attempt("06:00", "VR101", "000101", true),
                              Attempt("13:59", "VR102", "000102", true),
                              Attempt("14:00", "VR103", "000103", true)},
                             {Ms("2026-12-13T06:00:00Z"), Ms("2026-12-13T14:00:00Z")}, 0);
    ASSERT_EQ(report.Units().size(), 2U);
    EXPECT_EQ(report.Units()[0].deviceNumber, "VR101");
    EXPECT_EQ(report.Units()[1].deviceNumber, "VR102");
    EXPECT_EQ(report.AttemptCount(), 2U);
}

TEST(ShiftReportTest, WithoutAttemptsHasNoTimeSpan) {
    // A range with only a start still filters, and the 05:00 attempt falls before it, leaving no
    // units and no first or last time.
    const ShiftReport report({Attempt("05:00", "VR100", "000100", true)}, {Ms("2026-12-13T06:00:00Z"), {}},
                             0);
    EXPECT_TRUE(report.Units().empty());
    EXPECT_FALSE(report.FirstMs());
    EXPECT_FALSE(report.LastMs());
}

TEST(ShiftReportTest, ExtraColumnsInTheOrderMetAndFromTheLatestAttempt) {
    ReportRecord first = Attempt("07:00", "VR101", "000101", false);
    first.extraColumns = {{"name", "A. Okafor"}, {"team", "North"}};
    ReportRecord retry = Attempt("07:10", "VR101", "000101", true);
    retry.extraColumns = {{"name", "Ada Okafor"}};
    ReportRecord other = Attempt("07:20", "VR102", "000102", true);
    other.extraColumns = {{"badge", "17"}, {"name", "Ben"}};
    const ShiftReport report({first, retry, other}, {}, 0);
    // Headers follow the order in which columns are first met across all attempts: name and team
    // from the first record, badge from the third.
    EXPECT_EQ(report.ExtraHeaders(), (std::vector<std::string>{"name", "team", "badge"}));
    // Each column takes its value from the latest attempt that has it. Name comes from the retry,
    // team from the first attempt because the retry lacks it, and a column the unit never had
    // gives an empty text.
    EXPECT_EQ(ShiftReport::ExtraText(report.Units()[0], "name"), "Ada Okafor");
    EXPECT_EQ(ShiftReport::ExtraText(report.Units()[0], "team"), "North");
    EXPECT_EQ(ShiftReport::ExtraText(report.Units()[0], "badge"), "");
}

// The second device's two attempts make the one DoneOnRetry unit, and the VR104 unit and the one
// with no numbers are the two failures.
TEST(ShiftReportTest, CountsTheMorningShiftPerFinalState) {
    const ShiftReport report = reportsamples::MorningReport();
    EXPECT_EQ(report.Units().size(), 8U);
    EXPECT_EQ(report.Count(FinalState::Done), 5U);
    EXPECT_EQ(report.Count(FinalState::DoneOnRetry), 1U);
    EXPECT_EQ(report.Count(FinalState::Failed), 2U);
    EXPECT_EQ(report.AttemptCount(), 9U);
}

}  // namespace
