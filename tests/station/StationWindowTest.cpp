/*
 * Runs the station window end to end against the virtual recorder. Each TEST_F starts from
 * StationFixture's set-up, plugs units in through Control, and waits on the run panel's finished
 * count and prompts. The ten-unit test then checks that the unit table, the counts, the store's
 * records and the audit log all agree. The other tests cover ending a shift mid-unit, the step
 * list and progress bar, and the support trace named by CallTrace::kFileVariable. The last test
 * checks prompt fonts scaled from the desktop font.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <map>

#include "session/CallTrace.h"
#include "station/LargeType.h"
#include "station/RunPanel.h"
#include "station/SetupPanel.h"
#include "station/StationWindow.h"
#include "station/UnitTable.h"
#include "station/VerdictView.h"
#include "store/Store.h"
#include "tests/station/StationFixture.h"

namespace {

// Differs from the fixture's kPassword; the shift test also checks that it never appears in the
// audit log.
constexpr char kWrongPassword[] = "424242";

// What the operator does with a unit, and what the window then says of it.
enum class Plug {
    Fresh,          // a fresh unit holding the ID text
    FailingStore,   // a fresh unit whose storing of the numbers fails once
    WrongPassword,  // a fresh unit whose password is not the station's
    // Attaches without a reset, so the unit keeps whatever the previous attempt left on it.
    Again,          // the unit at hand, plugged in again as it is
};

struct UnitStep {
    const char* idText;
    Plug plug;
    // The text before the ':' that the spoken verdict must start with.
    const char* headline;  // of the verdict
};

// Ten units from a roster of ten rows: the fourth fails mid-way and is
// retried, the fifth has a password of its own, the seventh comes back.
const UnitStep kShift[] = {
    {"VR101-000000", Plug::Fresh, "OK"},           {"VR102-000000", Plug::Fresh, "OK"},
    {"VR103-000000", Plug::Fresh, "OK"},           {"VR104-000000", Plug::FailingStore, "FAILED"},
    {"VR104-000000", Plug::Again, "OK"},           {"VR105-000000", Plug::WrongPassword, "FAILED"},
    {"VR106-000000", Plug::Fresh, "OK"},           {"VR107-000000", Plug::Fresh, "OK"},
    {"VR107-000107", Plug::Again, "ALREADY DONE"}, {"VR108-000000", Plug::Fresh, "OK"},
    {"VR109-000000", Plug::Fresh, "OK"},           {"VR110-000000", Plug::Fresh, "OK"},
};

// The table's rows as "state device officer | roster's officer column", in order.
const std::vector<std::string> kTableAfterTheShift = {
    "OK VR101 000101 | Officer 101",
    "OK VR102 000102 | Officer 102",
    "OK VR103 000103 | Officer 103",
    "OK after a retry VR104 000104 | Officer 104",
    "FAILED (not read) (not read) | ",
    "OK VR106 000106 | Officer 106",
    "came back, already done VR107 000107 | Officer 107",
    "OK VR108 000108 | Officer 108",
    "OK VR109 000109 | Officer 109",
    "OK VR110 000110 | Officer 110",
};

// Far after any record's time: the records to the end.
constexpr char kEndOfTime[] = "9999";

// The numbers a record says the unit holds, as the window names them.
std::pair<std::string, std::string> NumbersOf(const nlohmann::json& record) {
    // Prefers the value after writing and falls back to the value before it. An empty or missing
    // value reads "(not read)", as for the unit with the wrong password, whose table row shows the
    // same text.
    const auto number = [&](const char* after, const char* before) {
        const std::string text = record.value(after, record.value(before, ""));
        return text.empty() ? std::string("(not read)") : text;
    };
    return {number("device_number_after", "device_number"), number("officer_number_after", "officer_number")};
}

QString ClockText(const nlohmann::json& record) {
    const auto seconds = [&](const char* key) {
        // at() requires the key, so a record without it makes the test throw.
        const long long value = record.at(key).get<long long>();
        // Positive values get an explicit '+' and zero or negative ones do not: 3 gives "+3 s", 0
        // gives "0 s", and -2 gives "-2 s".
        return (value > 0 ? QStringLiteral("+") : QString()) + QString::number(value) + QStringLiteral(" s");
    };
    // With only the first reading the cell shows one value; with both readings it shows "before →
    // after", for example "+3 s → 0 s".
    if (!record.contains("clock_difference_after_s")) return seconds("clock_difference_before_s");
    return seconds("clock_difference_before_s") + QStringLiteral(" \u2192 ") +
           seconds("clock_difference_after_s");
}

class StationWindowTest : public StationFixture {
protected:
    RunPanel& Run() { return Window().Run(); }

    void Handle(const UnitStep& step) {
        // Read before plugging, so the wait below sees this unit finish and not an earlier one.
        const unsigned finished = Run().Finished();
        switch (step.plug) {
        case Plug::Fresh:
            PlugFresh(step.idText);
            break;
        case Plug::FailingStore:
            PlugFresh(step.idText);
            // The fresh unit is detached again so the one-time set_id failure can be armed, then
            // attached again so the station's pass meets that failure.
            Control({"detach"});
            Control({"fail", "set_id", "once"});
            Control({"attach"});
            break;
        case Plug::WrongPassword:
            PlugFresh(step.idText, kWrongPassword);
            break;
        case Plug::Again:
            Control({"attach"});
            break;
        }
        // One more finished unit means the window reached a verdict for this step; the ID text in
        // the message names the step that stalled.
        ASSERT_TRUE(WaitUntil([&] { return Run().Finished() == finished + 1; })) << step.idText;
        const QString spoken = Run().Verdict().Spoken();
        EXPECT_TRUE(spoken.startsWith(QString::fromLatin1(step.headline) + QStringLiteral(":")))
            << step.idText << ": " << spoken.toStdString();
        EXPECT_EQ(Window().statusBar()->accessibleName(), spoken) << "the verdict is announced";
        // The unit is detached only after the window asks for it, and the step ends only once the
        // window asks for a recorder again, so two steps never overlap.
        ASSERT_TRUE(WaitUntil([&] { return Prompt() == QStringLiteral("Unplug it."); })) << step.idText;
        Control({"detach"});
        ASSERT_TRUE(WaitUntil([&] { return Prompt() == QStringLiteral("Plug in a recorder."); }))
            << step.idText;
    }

    // Renders each row in the same form as kTableAfterTheShift; ExtraCell(row, 0) is the roster's
    // officer column.
    std::vector<std::string> TableRows() {
        std::vector<std::string> rows;
        UnitTable& table = Run().Table();
        for (int row = 0; row < table.rowCount(); ++row) {
            rows.push_back((table.Cell(row, UnitTable::State) + QLatin1Char(' ') +
                            table.Cell(row, UnitTable::Device) + QLatin1Char(' ') +
                            table.Cell(row, UnitTable::Officer) + QStringLiteral(" | ") +
                            table.ExtraCell(row, 0))
                               .toStdString());
        }
        return rows;
    }
};

TEST_F(StationWindowTest, RunsAShiftOfTenUnitsHandsFree) {
    StartShift();
    ASSERT_FALSE(HasFatalFailure());
    // Starting the shift must leave the password field empty.
    EXPECT_TRUE(Window().Setup().PasswordField().text().isEmpty()) << "the password stays in memory only";
    for (const UnitStep& step : kShift) {
        Handle(step);
        // A fatal assertion inside Handle only leaves Handle, so the loop checks for it here and
        // stops instead of plugging in further units.
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(TableRows(), kTableAfterTheShift);
    // Nine of the ten roster rows are done, VR105's row is the one left, and its unit is the one
    // failed table row.
    EXPECT_EQ(Run().Counts().text(), QStringLiteral("Done: 9   Failed: 1   Left: 1"));

    // The store holds what the window showed: each unit's last record, with
    // the operator the set-up named.
    Store store(StoreLocation::Parse(""));
    // Keyed by the device number the record reports, so a later record for the same device
    // replaces an earlier one. For example, VR104's OK record replaces its FAILED one.
    std::map<std::string, nlohmann::json> last;
    std::vector<std::string> verdicts;
    // Bounded above by kEndOfTime, the loop takes every stored record in the order the store
    // returns them.
    for (const Store::Record& stored : store.Records("", kEndOfTime)) {
        verdicts.push_back(stored.record.at("verdict").get<std::string>());
        last[NumbersOf(stored.record).first] = stored.record;
    }
    // Eleven records for twelve steps: VR104 has two, and VR107's second plug adds none.
    EXPECT_EQ(verdicts, (std::vector<std::string>{"OK", "OK", "OK", "FAILED", "OK", "FAILED", "OK", "OK",
                                                  "OK", "OK", "OK"}))
        << "one record per unit touched; none for the unit that came back";
    std::vector<std::string> logged;
    for (const auto& record : AuditRecords()) logged.push_back(record.at("verdict").get<std::string>());
    EXPECT_EQ(logged, verdicts) << "the audit log has the same records";
    UnitTable& table = Run().Table();
    for (int row = 0; row < table.rowCount(); ++row) {
        const std::string device = table.Cell(row, UnitTable::Device).toStdString();
        // The failed row shows "(not read)" as its device. This is also the key NumbersOf gives a
        // record without a device number, so that row too finds its record.
        ASSERT_TRUE(last.contains(device)) << device;
        const nlohmann::json& record = last[device];
        // Only the "FAILED" prefix marks a row as failed. "OK after a retry" and "came back,
        // already done" therefore count as OK, and their records must say OK.
        const bool ok = !table.Cell(row, UnitTable::State).startsWith(QStringLiteral("FAILED"));
        const std::string shown = std::string(ok ? "OK" : "FAILED") + " " + device + " " +
                                  table.Cell(row, UnitTable::Officer).toStdString() + " Sgt. Example";
        const auto [recordedDevice, recordedOfficer] = NumbersOf(record);
        EXPECT_EQ(shown, record.at("verdict").get<std::string>() + " " + recordedDevice + " " +
                             recordedOfficer + " " + record.at("operator").get<std::string>());
        if (ok) {
            // Only OK rows are compared, because ClockText needs the clock reading that a failed
            // unit's record may lack.
            EXPECT_EQ(table.Cell(row, UnitTable::ClockError), ClockText(record)) << device;
        }
    }
    const std::string log = ReadFile(AuditPath());
    // The password given to the recorder must not appear anywhere in the audit log's text.
    EXPECT_EQ(log.find(kWrongPassword), std::string::npos);

    // The first click ends the shift; once it has ended, a second click on the same button goes
    // back to the set-up panel.
    Run().EndButton().click();
    ASSERT_TRUE(WaitUntil([&] { return !Window().ShiftRunning(); }));
    EXPECT_EQ(Prompt(), QStringLiteral("The shift has ended."));
    Run().EndButton().click();
    EXPECT_TRUE(Window().Setup().isVisible()) << "back to the set-up for the next shift";
}

TEST_F(StationWindowTest, EndsTheShiftOnlyAfterTheUnitAtHand) {
    StartShift();
    ASSERT_FALSE(HasFatalFailure());
    Control({"set", "id_text", "VR101-000000"});
    // Slows the resolution write, so the End click lands while this unit is still being worked on.
    Control({"delay", "set_Resolution", "800"});
    Control({"attach"});
    ASSERT_TRUE(WaitUntil([&] { return Prompt().startsWith(QStringLiteral("Working on it")); }));
    Run().EndButton().click();
    EXPECT_EQ(Prompt(), QStringLiteral("Stopping after this recorder."));
    // The button stays disabled while the unit at hand is finished, so it cannot be pressed a
    // second time meanwhile.
    EXPECT_FALSE(Run().EndButton().isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return !Window().ShiftRunning(); }));
    EXPECT_EQ(Run().Verdict().Spoken().left(3), QStringLiteral("OK:")) << "the unit at hand was finished";
    // Exactly one record: the unit at hand was finished, and no further unit was taken.
    ASSERT_EQ(AuditRecords().size(), 1U);
    EXPECT_EQ(AuditRecords()[0].at("verdict"), "OK");
    EXPECT_EQ(Prompt(), QStringLiteral("The shift has ended."));
}

TEST_F(StationWindowTest, ShowsEachStepOfTheUnitWithItsProgress) {
    StartShift();
    ASSERT_FALSE(HasFatalFailure());
    PlugFresh("VR101-000000");
    ASSERT_TRUE(WaitUntil([&] { return Run().Finished() == 1; }));
    QStringList steps;
    for (int row = 0; row < Run().Steps().count(); ++row) steps << Run().Steps().item(row)->text();
    EXPECT_EQ(steps, (QStringList{QStringLiteral("\u2714 open"), QStringLiteral("\u2714 login"),
                                  QStringLiteral("\u2714 read"),
                                  QStringLiteral("\u2714 write resolution: 2 (1280x720 60fps)"),
                                  QStringLiteral("\u2714 store numbers: VR101-000101"),
                                  QStringLiteral("\u2714 read back"), QStringLiteral("\u2714 compare")}));
    // The maximum was set from the plan before the steps ran; it equals the seven steps shown, and
    // the value reaches it once all of them are done.
    EXPECT_EQ(Run().Progress().maximum(), steps.size()) << "the plan counted every step";
    EXPECT_EQ(Run().Progress().value(), Run().Progress().maximum());
}

// VELMORA_TRACE makes the station write its recorder calls to the support
// trace, as velmora-provision does; one that cannot be used is a set-up fault.
TEST_F(StationWindowTest, TheSupportTraceTakesTheShiftsRecorderCalls) {
    const std::string trace = Scratch("trace.log");
    // The variable is set only around StartShift and removed at once, so later tests run without a
    // trace.
    setenv(CallTrace::kFileVariable, trace.c_str(), 1);
    StartShift();
    unsetenv(CallTrace::kFileVariable);
    ASSERT_FALSE(HasFatalFailure());
    PlugFresh("VR101-000000");
    ASSERT_TRUE(WaitUntil([&] { return Run().Finished() == 1; }));
    // Stops the trace before the file is read.
    CallTrace::Stop();
    const std::string text = ReadFile(trace);
    // The trace shows the password masked, together with the call's result.
    EXPECT_NE(text.find("Login(******, 6) -> true"), std::string::npos) << text;
    EXPECT_NE(text.find("set_id(\"VR101-000101\""), std::string::npos) << text;
}

TEST_F(StationWindowTest, ASupportTraceThatCannotBeWrittenIsAFault) {
    // Points the trace at a path that the test expects cannot be written as a file.
    setenv(CallTrace::kFileVariable, Scratch("").c_str(), 1);
    FillSetup();
    // PressStart still returns true, because the check ends; it ends with a finding instead of a
    // running shift.
    EXPECT_TRUE(PressStart());
    unsetenv(CallTrace::kFileVariable);
    EXPECT_FALSE(Window().ShiftRunning());
    const QListWidget& findings = Window().Setup().Findings();
    // Exactly one finding, the trace variable's, so nothing else in the set-up was at fault.
    ASSERT_EQ(findings.count(), 1);
    EXPECT_TRUE(findings.item(0)->text().startsWith(QStringLiteral("\u2718 VELMORA_TRACE: ")))
        << findings.item(0)->text().toStdString();
}

TEST(StationLargeType, FollowsTheDesktopFontSize) {
    const QFont desktop = QApplication::font();
    // Two sizes show that the prompt follows the desktop font and does not just happen to match
    // one value.
    for (const double size : {9.0, 20.0}) {
        QFont font = desktop;
        font.setPointSizeF(size);
        QApplication::setFont(font);
        // The window is built after setFont, so its prompt picks up the size just set.
        StationWindow window({});
        EXPECT_DOUBLE_EQ(window.Run().Prompt().font().pointSizeF(), size * LargeType::kPrompt);
    }
    // Restores the desktop font so that later tests see the usual size.
    QApplication::setFont(desktop);
}

}  // namespace
