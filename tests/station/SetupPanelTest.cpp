#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>

#include "station/SetupPanel.h"
#include "station/StationWindow.h"
#include "tests/station/StationFixture.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

// What the operator changes in a filled set-up panel: "@name" is a scratch file.
struct SetupCase {
    const char* name;
    std::vector<std::pair<const char*, std::string>> fields;  // field, text
    bool assignNext;
    std::vector<QString> findings;
};

const SetupCase kSetupCases[] = {
    {"ReadyShowsWhatEachUnitGets",
     {},
     false,
     {QStringLiteral("resolution: 1280x720 60fps"), QStringLiteral("numbers: from the roster, 10 rows")}},
    {"EveryFaultAtOnce",
     {{"profile", "@missing.toml"},
      {"roster", "@bad.csv"},
      {"operator", ""},
      {"password", ""},
      {"new password", "12345"}},
     false,
     {QStringLiteral("\u2718 Profile: "), QStringLiteral("\u2718 Roster: "),
      QStringLiteral("\u2718 Roster: "), QStringLiteral("\u2718 Enter the operator's name."),
      QStringLiteral("\u2718 The password must be 1 to 6 characters."),
      QStringLiteral("\u2718 The new password must be 6 characters.")}},
    {"NoProfileChosen", {{"profile", ""}}, false, {QStringLiteral("\u2718 Choose a profile.")}},
    {"NextRowNeedsARoster",
     {{"roster", ""}},
     true,
     {QStringLiteral("\u2718 Taking the next row needs a roster.")}},
    {"AuditLogThatIsNoFile", {{"audit", "@folder"}}, false, {QStringLiteral("\u2718 Audit log: ")}},
};

class SetupPanelTest : public StationFixture, public ::testing::WithParamInterface<SetupCase> {
protected:
    QLineEdit& Field(const std::string& name) {
        SetupPanel& setup = Window().Setup();
        if (name == "profile") return setup.ProfileField();
        if (name == "roster") return setup.RosterField();
        if (name == "audit") return setup.AuditField();
        if (name == "operator") return setup.OperatorField();
        if (name == "password") return setup.PasswordField();
        return setup.NewPasswordField();
    }
};

TEST_P(SetupPanelTest, ChecksEverythingBeforeAnyRecorderCall) {
    const SetupCase& c = GetParam();
    Write("bad.csv", "device_number,officer_number\nVR1,1\n");
    std::filesystem::create_directory(Scratch("folder"));
    FillSetup();
    for (const auto& [field, text] : c.fields)
        Field(field).setText(QString::fromStdString(text[0] == '@' ? Scratch(text.substr(1)) : text));
    Window().Setup().AssignNextBox().setChecked(c.assignNext);
    Control({"attach"});
    const std::vector<std::string> journal = JournalEntries();
    Window().Setup().StartButton().click();
    const bool ready = c.findings.back().startsWith(QStringLiteral("numbers"));
    EXPECT_EQ(Window().ShiftRunning(), ready);
    QListWidget& findings = Window().Setup().Findings();
    if (!ready) {
        ASSERT_EQ(static_cast<size_t>(findings.count()), c.findings.size()) << "one line per fault";
    }
    for (const QString& finding : c.findings) {
        EXPECT_FALSE(findings.findItems(finding, Qt::MatchStartsWith).isEmpty()) << finding.toStdString();
    }
    if (!ready) {
        EXPECT_EQ(JournalEntries(), journal) << "no recorder call before the faults are put right";
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, SetupPanelTest, ::testing::ValuesIn(kSetupCases),
                         ::testing::PrintToStringParamName());

class SetupPanelSecrets : public StationFixture {};

TEST_F(SetupPanelSecrets, PasswordFieldsHideWhatIsTyped) {
    SetupPanel& setup = Window().Setup();
    for (QLineEdit* field : {&setup.PasswordField(), &setup.NewPasswordField()}) {
        EXPECT_EQ(field->echoMode(), QLineEdit::Password) << field->accessibleName().toStdString();
    }
}

}  // namespace
