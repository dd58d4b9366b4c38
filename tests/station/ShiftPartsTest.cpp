/*
 * Unit tests for the station's shift pieces, mostly driven by tables of named cases. StepTracker
 * is fed engine output lines and step results, and a logging listener records what it announces.
 * ShiftTally is given unit outcomes to check how it groups retries, returns and unread units into
 * entries. ShiftWarnings is checked against profile text, clock sync, rows left and a fixed time,
 * under a pinned PC time zone. DisplayText escaping of recorder bytes and the three parts of
 * UnitAdvice wording are checked case by case.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "provision/ItemTexts.h"
#include "provision/Profile.h"
#include "station/DisplayText.h"
#include "station/ShiftListener.h"
#include "station/ShiftTally.h"
#include "station/ShiftWarnings.h"
#include "station/StepTracker.h"
#include "station/UnitAdvice.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedTimeZone.h"

namespace {

using testsupport::PrintTo;

// Writes down what the tracker tells, one line per call.
class ListenerLog : public ShiftListener {
public:
    // One string per listener call, in call order, so a test compares the whole sequence at once,
    // duplicates and order included.
    std::vector<std::string> said;

    void WaitingForRecorder() override { said.push_back("waiting"); }
    void UnitStarted(unsigned number) override { said.push_back("unit " + std::to_string(number)); }
    void UnitRead(const std::string& summary) override { said.push_back("read " + summary); }
    void StepsPlanned(size_t total) override { said.push_back("planned " + std::to_string(total)); }
    void StepFinished(const std::string& step, bool ok, const std::string& detail) override {
        // Gives "ok step" or "failed step / detail"; the " / detail" part appears only when the
        // detail is non-empty.
        said.push_back((ok ? "ok " : "failed ") + step + (detail.empty() ? "" : " / " + detail));
    }
    void UnitFinished(const UnitOutcome&) override { said.push_back("finished"); }
    void WaitingForRemoval() override { said.push_back("removal"); }
    void ShiftEnded(bool) override { said.push_back("ended"); }
};

// The name becomes the generated test name through PrintToStringParamName, so it must be a valid
// identifier and unique in the table.
struct TrackerCase {
    const char* name;
    std::vector<std::string> lines;  // "!detail": a step ended with that detail
    std::vector<std::string> said;   // after the first "planned 5"
};

// In the first case, each change line raises the plan as expected: 5 to 6 for resolution, 7 for
// numbers, 8 for clock, and the password line adds three more, to 11.
const TrackerCase kTrackerCases[] = {
    {"PlanAddsAStepForEachChange",
     {"Changes:", "  resolution: 0 (2304x1296 30fps) -> 2 (1280x720 60fps)",
      "  numbers: VR001-000001 -> VR101-000101", "  clock: set to the time in UTC+1", "  password: changed"},
     {"planned 6", "planned 7", "planned 8", "planned 11"}},
    {"PasswordAlreadyNewAddsNothing", {"Changes:", "  password: already the new one"}, {"planned 5"}},
    {"NoChangesPlanNothing", {"No changes."}, {}},
    {"RetriedLoginAddsItsSteps", {"!the recorder refused it; trying the new password"}, {"planned 7"}},
    {"AFailedStepAddsNothing", {"!the recorder refused it"}, {}},
    {"WhatWasReadIsPassedOn",
     {"Recorder VR101-000001, firmware VR-1.0.1, clock -3 s from UTC+1"},
     {"read VR101-000001, firmware VR-1.0.1, clock -3 s from UTC+1"}},
    {"IndentedLinesAfterThePlanAreNoChanges",
     {"Changes:", "  gps: 0 -> 1", "Something else", "  gps: 0 -> 1"},
     {"planned 6"}},
};

class StepTrackerTest : public ::testing::TestWithParam<TrackerCase> {};

// Building the tracker already announces the base plan of 5 steps, so that line is checked and
// cleared before the case's own lines run.
TEST_P(StepTrackerTest, CountsTheSteps) {
    ListenerLog log;
    StepTracker tracker(log);
    ASSERT_EQ(log.said, std::vector<std::string>{"planned 5"});
    log.said.clear();
    for (const std::string& line : GetParam().lines) {
        // A leading '!' marks a step result rather than engine output; the rest of the line,
        // without the '!', is passed as the detail.
        if (line[0] == '!') {
            tracker.StepFinished(line.substr(1));
        } else {
            tracker.Take(line);
        }
    }
    EXPECT_EQ(log.said, GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(Lines, StepTrackerTest, ::testing::ValuesIn(kTrackerCases),
                         ::testing::PrintToStringParamName());

// Failed outcomes get ExitStatus::Refused and all other verdicts get Done; tests that need another
// status overwrite it afterwards.
UnitOutcome Outcome(UnitOutcome::Verdict verdict, const std::string& device, const std::string& row) {
    UnitOutcome outcome;
    outcome.verdict = verdict;
    outcome.deviceNumber = device;
    outcome.rosterDevice = row;
    outcome.status = verdict == UnitOutcome::Verdict::Failed ? ExitStatus::Refused : ExitStatus::Done;
    return outcome;
}

using Verdict = UnitOutcome::Verdict;

// Record returns the entry index. A failed unit read as VR001 on row VR102 and its later VR102
// success share entry 1. A CameBack for VR101 returns to entry 0. Each unread unit gets a new
// entry, 2 and then 3. That leaves two done entries (0 and 1) and two failed (2 and 3).
TEST(ShiftTallyTest, KeepsOneEntryPerUnitThroughRetriesAndReturns) {
    ShiftTally tally;
    EXPECT_EQ(tally.Record(Outcome(Verdict::Done, "VR101", "VR101")), 0U);
    EXPECT_EQ(tally.Record(Outcome(Verdict::Failed, "VR001", "VR102")), 1U);
    EXPECT_EQ(tally.Record(Outcome(Verdict::Failed, "VR001", "VR102")), 1U) << "failed again: the same unit";
    EXPECT_EQ(tally.Entries()[1].state, "FAILED again");
    EXPECT_EQ(tally.Record(Outcome(Verdict::Done, "VR102", "VR102")), 1U) << "the retry ends well";
    EXPECT_EQ(tally.Entries()[1].state, "OK after a retry");
    EXPECT_EQ(tally.Record(Outcome(Verdict::CameBack, "VR101", "")), 0U);
    EXPECT_EQ(tally.Entries()[0].state, "came back, already done");
    EXPECT_EQ(tally.Record(Outcome(Verdict::Failed, "", "")), 2U) << "a unit not read is one of its own";
    EXPECT_EQ(tally.Record(Outcome(Verdict::Failed, "", "")), 3U);
    EXPECT_EQ(tally.Done(), 2U);
    EXPECT_EQ(tally.Failed(), 2U);
    EXPECT_EQ(tally.Left(10), 8U);
    // Left(1) is expected to give 0 rather than a negative count, and an unknown total (nullopt)
    // stays unknown.
    EXPECT_EQ(tally.Left(1), 0U) << "never below none";
    EXPECT_EQ(tally.Left(std::nullopt), std::nullopt);
}

// Unlike a retry after a failure, a second Done for the same device and row is a separate entry,
// so Done counts both.
TEST(ShiftTallyTest, ANewUnitDoneAfterAnotherDoesNotReplaceIt) {
    ShiftTally tally;
    tally.Record(Outcome(Verdict::Done, "VR101", "VR101"));
    EXPECT_EQ(tally.Record(Outcome(Verdict::Done, "VR101", "VR101")), 1U);
    EXPECT_EQ(tally.Done(), 2U);
}

// 2027-03-20 12:00 UTC, eight days before Berlin's summer time; 2027-01-10 12:00 UTC.
constexpr time_t kBeforeSummerTime = 1805544000;
constexpr time_t kWinter = 1799582400;

// profile is TOML text parsed at now; rowsLeft is nullopt when the roster size is unknown, and
// that case never gives a rows warning here.
struct WarningCase {
    const char* name;
    const char* profile;
    bool synchronised;
    std::optional<size_t> rowsLeft;
    time_t now;
    std::vector<std::string> warnings;
};

// Berlin in January with 20 rows gives nothing; the same zone eight days before its change warns.
// A numeric zone of 1 never warns. Five rows and zero rows give different messages.
const WarningCase kWarningCases[] = {
    {"NothingToSay", "[clock]\ntime_zone = \"Europe/Berlin\"\n", true, 20, kWinter, {}},
    {"ClockNotSynchronised",
     "",
     false,
     std::nullopt,
     kWinter,
     {"The PC's clock is not synchronised: the recorders' clocks may be set wrong."}},
    {"SummerTimeWithinTwoWeeks",
     "[clock]\ntime_zone = \"Europe/Berlin\"\n",
     true,
     std::nullopt,
     kBeforeSummerTime,
     {"Europe/Berlin moves to UTC+2 on 2027-03-28; recorders set now will be an hour behind then."}},
    {"FixedZoneNeverMoves", "[clock]\ntime_zone = 1\n", true, std::nullopt, kBeforeSummerTime, {}},
    {"FewRowsLeft", "", true, 5, kWinter, {"Only 5 roster rows are left."}},
    {"NoRowsLeft", "", true, 0, kWinter, {"No roster rows are left: load a roster with more rows."}},
};

// With the PC pinned to Etc/UTC, profiles that name no zone fall back to a zone with no seasonal
// change, so only the case's own inputs can cause warnings.
class ShiftWarningsTest : public ::testing::TestWithParam<WarningCase> {
protected:
    // The PC's own zone, for a profile without one.
    const ScopedTimeZone m_pcZone{"Etc/UTC"};
};

TEST_P(ShiftWarningsTest, ListsWhatMatters) {
    const WarningCase& c = GetParam();
    const Profile profile = Profile::Parse(c.profile, "p.toml", ItemTexts(), c.now);
    EXPECT_EQ(ShiftWarnings::List(profile, c.synchronised, c.rowsLeft, c.now), c.warnings);
}

INSTANTIATE_TEST_SUITE_P(Shifts, ShiftWarningsTest, ::testing::ValuesIn(kWarningCases),
                         ::testing::PrintToStringParamName());

// This is a plain TEST, not the fixture, so it sets Europe/Berlin as the PC zone itself. An empty
// profile then takes the PC's zone, and the message says "The PC's time zone" instead of a zone
// name.
TEST(ShiftWarningsTest, ThePcsOwnZoneWhenTheProfileHasNone) {
    const ScopedTimeZone pcZone("Europe/Berlin");
    const Profile profile = Profile::Parse("", "p.toml", ItemTexts(), kBeforeSummerTime);
    const auto warnings = ShiftWarnings::List(profile, true, std::nullopt, kBeforeSummerTime);
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_EQ(warnings,
              std::vector<std::string>{"The PC's time zone moves to UTC+2 on 2027-03-28; recorders set "
                                       "now will be an hour behind then."});
}

// recorder holds the raw bytes as read from a device; shown is the exact QString expected on
// screen.
struct TextCase {
    const char* name;
    std::string recorder;
    QString shown;
};

// Control bytes such as 0x0a and 0x1b appear as literal \xNN text. The two-byte UTF-8 form of
// U+009B shows as \x9b. A lone 0xff becomes U+FFFD, and angle-bracket markup is kept as plain
// characters.
const TextCase kTextCases[] = {
    {"PlainTextStays", "VR101-000001", QStringLiteral("VR101-000001")},
    {"LineBreaksAndEscapesAreShown", "VR1\n\033[2J", QStringLiteral("VR1\\x0a\\x1b[2J")},
    {"C1ControlsAreShown",
     "A\xc2\x9b"
     "B",
     QStringLiteral("A\\x9bB")},
    {"InvalidBytesAreReplaced", "A\xff", QStringLiteral("A\ufffd")},
    {"MarkupIsText", "<b>OK</b>", QStringLiteral("<b>OK</b>")},
};

class DisplayTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(DisplayTextTest, ShowsRecorderTextAsData) {
    EXPECT_EQ(DisplayText::Of(GetParam().recorder), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Texts, DisplayTextTest, ::testing::ValuesIn(kTextCases),
                         ::testing::PrintToStringParamName());

// Each case sets the verdict, status, reason and engine advice, then gives the joined text it
// expects from UnitAdvice.
struct AdviceCase {
    const char* name;
    Verdict verdict;
    ExitStatus status;
    std::string reason;
    std::string advice;  // the engine's
    std::string said;    // headline, reason and what to do
};

// The reason is shown with its first letter capitalised and a full stop added. Engine advice, when
// present, is used as the instruction. Without it, LoginRefused and NoRecorder each get their own
// fallback text.
const AdviceCase kAdviceCases[] = {
    {"Done", Verdict::Done, ExitStatus::Done, "", "",
     "OK | Recorder VR101 is provisioned and verified. | Unplug it."},
    {"TheEnginesAdvice", Verdict::Failed, ExitStatus::Refused, "store numbers: the recorder refused it",
     "Only partly set up: plug it in again to retry, or set it aside.",
     "FAILED | Store numbers: the recorder refused it. | Only partly set up: plug it in again to retry, or set it "
     "aside."},
    {"WrongPasswordWithoutTheEnginesAdvice", Verdict::Failed, ExitStatus::LoginRefused,
     "login: the recorder refused it", "",
     "FAILED | Login: the recorder refused it. | Wrong password: set this unit aside for whoever knows its "
     "password, or end the shift and enter the right one."},
    {"Lost", Verdict::Failed, ExitStatus::NoRecorder, "read back: the recorder was lost", "",
     "FAILED | Read back: the recorder was lost. | The unit is only partly set up: plug it in again to retry."},
    {"CameBack", Verdict::CameBack, ExitStatus::Done, "", "",
     "ALREADY DONE | Recorder VR101 was done earlier in this shift; nothing was written. | Unplug it."},
};

class UnitAdviceTest : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(UnitAdviceTest, SaysWhatHappenedAndWhatToDo) {
    const AdviceCase& c = GetParam();
    // Status, reason and advice are overwritten after Outcome, so the table, not Outcome's
    // verdict-to-status mapping, decides them.
    UnitOutcome outcome = Outcome(c.verdict, "VR101", "VR101");
    outcome.status = c.status;
    outcome.reason = c.reason;
    outcome.advice = c.advice;
    // Joining the three parts with " | " lets one comparison cover headline, reason and
    // instruction, and a failure shows all three together.
    EXPECT_EQ(UnitAdvice::Headline(outcome) + " | " + UnitAdvice::Reason(outcome) + " | " +
                  UnitAdvice::WhatToDo(outcome),
              c.said);
}

INSTANTIATE_TEST_SUITE_P(Verdicts, UnitAdviceTest, ::testing::ValuesIn(kAdviceCases),
                         ::testing::PrintToStringParamName());

}  // namespace
