#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>

#include "provision/Roster.h"
#include "provision/StoreCommands.h"
#include "station/RunPanel.h"
#include "station/SetupPanel.h"
#include "station/StationWindow.h"
#include "station/UnitTable.h"
#include "store/StoreLocation.h"
#include "tests/station/StationFixture.h"
#include "tests/store/PostgresCluster.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

// A password typed into the server's URI: refused, and never shown back.
constexpr char kSecret[] = "Hunter2x";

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
     {QStringLiteral("resolution: 1280x720 60fps"),
      QStringLiteral("numbers: from the roster, 10 free rows of 10")}},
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
    {"OperatorWithControlCharacters",
     {{"operator", "Sgt.\x1b[31m Example"}},
     false,
     {QStringLiteral(
         "\u2718 The operator's name must be 1 to 200 bytes of text without control characters.")}},
    {"FactoryPasswordAsTheNewOne",
     {{"new password", "000000"}},
     false,
     {QStringLiteral("\u2718 The new password is the recorder's factory password: choose another.")}},
    {"CurrentPasswordAsTheNewOne",
     {{"password", "483920"}, {"new password", "483920"}},
     false,
     {QStringLiteral("\u2718 The new password is the current password: choose another.")}},
    {"OneCharacterRepeatedAsTheNewOne",
     {{"new password", "777777"}},
     false,
     {QStringLiteral("\u2718 The new password is one character repeated: choose another.")}},
    {"NoProfileChosen", {{"profile", ""}}, false, {QStringLiteral("\u2718 Choose a profile.")}},
    {"NextRowNeedsARoster",
     {{"roster", ""}},
     true,
     {QStringLiteral("\u2718 Taking the next row needs a roster.")}},
    {"AuditLogThatIsNoFile", {{"audit", "@folder"}}, false, {QStringLiteral("\u2718 Audit log: ")}},
    {"ServerUriWithAPassword",
     {{"uri", std::string("postgresql://station:") + kSecret + "@db.example/velmora"}},
     false,
     {QStringLiteral(
         "\u2718 Store: the store cannot be used: the URI carries a password, which is never taken "
         "there; put it in ~/.pgpass or the file PGPASSFILE names")}},
    {"ServerUriWithAPasswordParameter",
     {{"uri", std::string("postgresql://db.example/velmora?user=station&password=") + kSecret}},
     false,
     {QStringLiteral("\u2718 Store: the store cannot be used: the URI carries a password")}},
    {"ServerWithoutAUri",
     {{"uri", ""}},
     false,
     {QStringLiteral("\u2718 Store: enter the server's connection URI")}},
    {"ServerUriThatIsNoServer",
     {{"uri", "sqlite:/tmp/x.db"}},
     false,
     {QStringLiteral("\u2718 Store: enter")}},
    {"StoreRosterWithoutRows",
     {{"store roster", ""}},
     false,
     {QStringLiteral("\u2718 The store's roster has no rows: choose a roster file.")}},
};

class SetupPanelTest : public StationFixture, public ::testing::WithParamInterface<SetupCase> {
protected:
    QLineEdit& Field(const std::string& name) {
        SetupPanel& setup = Window().Setup();
        if (name == "profile") return setup.ProfileField();
        if (name == "roster") return setup.RosterField();
        if (name == "audit") return setup.AuditField();
        if (name == "operator") return setup.OperatorField();
        if (name == "uri") {
            setup.ServerStoreButton().setChecked(true);
            return setup.ServerUriField();
        }
        if (name == "password") return setup.PasswordField();
        return setup.NewPasswordField();
    }
};

TEST_P(SetupPanelTest, ChecksEverythingBeforeAnyRecorderCall) {
    const SetupCase& c = GetParam();
    Write("bad.csv", "device_number,officer_number\nVR1,1\n");
    std::filesystem::create_directory(Scratch("folder"));
    FillSetup();
    for (const auto& [field, text] : c.fields) {
        if (field == std::string("store roster")) {
            Window().Setup().StoreRosterBox().setChecked(true);
            continue;
        }
        QLineEdit& edit = Field(field);
        edit.setText(QString::fromStdString(text[0] == '@' ? Scratch(text.substr(1)) : text));
        Q_EMIT edit.editingFinished();
    }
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
    EXPECT_TRUE(findings.findItems(QString::fromLatin1(kSecret), Qt::MatchContains).isEmpty());
    EXPECT_FALSE(Window().Setup().StoreRows().text().contains(QString::fromLatin1(kSecret)));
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

class SetupPanelStore : public StationFixture {
protected:
    SetupPanel& Panel() { return Window().Setup(); }
    RunPanel& Run() { return Window().Run(); }
};

struct StoreCase {
    const char* name;
    bool server;  // a PostgreSQL server, else the embedded store
};

const StoreCase kStoreCases[] = {{"Embedded", false}, {"PostgresqlServer", true}};

// The role a station logs in as, in each test database.
constexpr char kStationRole[] = "station";

class StationStoreTest : public SetupPanelStore, public ::testing::WithParamInterface<StoreCase> {
protected:
    void SetUp() override {
        SetupPanelStore::SetUp();
        if (!GetParam().server) return;
        PostgresCluster* cluster = PostgresCluster::Shared();
        if (!cluster) GTEST_SKIP() << "PostgreSQL cannot be started here: " << PostgresCluster::Failure();
        const std::string database = cluster->CreateDatabase();
        ASSERT_FALSE(database.empty()) << "no database could be created in the cluster";
        cluster->Superuser("postgres", std::string("CREATE ROLE ") + kStationRole + " LOGIN");
        Store owner(StoreLocation::Parse(cluster->Uri(database, database)));
        owner.Init();
        owner.GrantStation(kStationRole);
        m_uri = cluster->Uri(database, kStationRole);
    }

    StoreLocation Location() const { return StoreLocation::Parse(m_uri); }

    // Chooses the store in the panel, which counts its rows again.
    void ChooseStore() {
        if (!GetParam().server) {
            Panel().ServerStoreButton().setChecked(true);
            Panel().EmbeddedStoreButton().setChecked(true);
            return;
        }
        Panel().ServerStoreButton().setChecked(true);
        Panel().ServerUriField().setText(QString::fromStdString(m_uri));
        Q_EMIT Panel().ServerUriField().editingFinished();
    }

    std::string m_uri;  // empty: the embedded store
};

// The rows already in the store give the numbers without a file; its free
// rows are counted when the store is chosen and again once the shift is over;
// the store takes the unit's record with the operator's name.
TEST_P(StationStoreTest, TheStoresRosterIsCountedAndGivenOut) {
    ChooseStore();
    EXPECT_EQ(Panel().StoreRows().text(), QStringLiteral("0 free rows of 0"));
    {
        Store store(Location());
        StoreCommands::Merge(store, Roster::Load(Scratch("r.csv")));
    }
    ChooseStore();
    EXPECT_EQ(Panel().StoreRows().text(), QStringLiteral("10 free rows of 10"));

    FillSetup();
    Panel().StoreRosterBox().setChecked(true);
    EXPECT_FALSE(Panel().RosterField().isEnabled()) << "the store's roster or a file, not both";
    Panel().AssignNextBox().setChecked(true);
    Panel().StartButton().click();
    ASSERT_TRUE(Window().ShiftRunning()) << Panel().Findings().item(0)->text().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return Prompt() == QStringLiteral("Plug in a recorder."); }));
    PlugFresh("VR001-000001");
    ASSERT_TRUE(WaitUntil([&] { return Run().Finished() == 1; }));
    EXPECT_EQ(Run().Table().Cell(0, UnitTable::Device), QStringLiteral("VR101"));
    EXPECT_EQ(Run().Table().ExtraCell(0, 0), QStringLiteral("Officer 101")) << "the store's other column";
    EXPECT_EQ(Run().Counts().text(), QStringLiteral("Done: 1   Failed: 0   Left: 9"));
    Window().EndShift();
    ASSERT_TRUE(WaitUntil([&] { return !Window().ShiftRunning(); }));
    Run().EndButton().click();
    EXPECT_EQ(Panel().StoreRows().text(), QStringLiteral("9 free rows of 10"));

    Store store(Location());
    const std::vector<Store::Record> records = store.Records("", "9999");
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].record.at("verdict"), "OK");
    EXPECT_EQ(records[0].record.at("device_number_after"), "VR101");
    EXPECT_EQ(records[0].record.at("operator"), "Sgt. Example");
}

INSTANTIATE_TEST_SUITE_P(Stores, StationStoreTest, ::testing::ValuesIn(kStoreCases),
                         ::testing::PrintToStringParamName());

TEST_F(SetupPanelStore, TheServerNeedsItsUri) {
    Panel().ServerStoreButton().setChecked(true);
    EXPECT_TRUE(Panel().ServerUriField().isEnabled());
    EXPECT_EQ(Panel().StoreRows().text(), QStringLiteral("(enter the server's URI)"));
}

TEST_F(SetupPanelStore, TheRosterDialogOffersCsvUnicodeTextAndAllFiles) {
    QPushButton* choose = nullptr;
    for (QPushButton* button : Panel().findChildren<QPushButton*>()) {
        if (button->accessibleName() == QStringLiteral("Choose the roster")) choose = button;
    }
    ASSERT_NE(choose, nullptr);
    choose->click();
    auto* dialog = Panel().findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{QStringLiteral("Rosters: CSV and Unicode text (*.csv *.txt)"),
                           QStringLiteral("All files (*)")}));
    dialog->selectFile(QString::fromStdString(Scratch("r.csv")));
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(Panel().RosterField().text(), QString::fromStdString(Scratch("r.csv")));
}

}  // namespace
