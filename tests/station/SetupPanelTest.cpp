/*
 * Drives the station window's set-up panel through StationFixture: fields are filled, changed and
 * confirmed by emitting editingFinished, Start or Check is pressed, and the findings list, the
 * store's row count and the recorder journal are read back. One parameterised suite checks that
 * every fault in the inputs is listed, one line each, with no recorder call before that; another
 * runs a shift against both the embedded store and a PostgreSQL server. A loopback socket that
 * accepts and never answers shows that counting rows and loading inputs keep the window answering,
 * and a cluster stopped and started mid-shift shows the shift carrying on by itself.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>
#include <memory>

#include "provision/Roster.h"
#include "provision/StoreCommands.h"
#include "station/RunPanel.h"
#include "station/SetupPanel.h"
#include "station/StationWindow.h"
#include "station/UnitTable.h"
#include "station/VerdictView.h"
#include "store/Store.h"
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
    // The state the case gives the box that takes the next roster row for each unit.
    bool assignNext;
    // Each finding must start one listed line; a case counts as ready when its last finding starts
    // with "numbers".
    std::vector<QString> findings;
};

// The first case changes nothing and must start a shift; in EveryFaultAtOnce the roster file gives
// two findings, so five changed fields give six lines.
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
         "\u2718 Store: the store cannot be used: the connection text carries a password (user:password@, "
         "password= or sslpassword=), which is never taken there; put the server's password in ~/.pgpass "
         "or the file PGPASSFILE names")}},
    {"ServerUriWithAPasswordParameter",
     {{"uri", std::string("postgresql://db.example/velmora?user=station&password=") + kSecret}},
     false,
     {QStringLiteral("\u2718 Store: the store cannot be used: the connection text carries a password")}},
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
    // Maps a case's field name to its line edit; "uri" first checks the server button so that
    // field is in use, and any other name falls through to the new-password field.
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
    // Scratch files that cases name as "@bad.csv" and "@folder"; "@missing.toml" is never made.
    Write("bad.csv", "device_number,officer_number\nVR1,1\n");
    std::filesystem::create_directory(Scratch("folder"));
    // FillSetup gives a valid filling, so each case's own changes are the only cause of its
    // findings.
    FillSetup();
    for (const auto& [field, text] : c.fields) {
        // "store roster" is no text field: it only checks the box, leaving the text unused.
        if (field == std::string("store roster")) {
            Window().Setup().StoreRosterBox().setChecked(true);
            continue;
        }
        QLineEdit& edit = Field(field);
        // A leading '@' names a scratch path instead of a literal text.
        edit.setText(QString::fromStdString(text[0] == '@' ? Scratch(text.substr(1)) : text));
        // setText alone does not emit editingFinished, which the panel reacts to, so it is emitted
        // by hand.
        Q_EMIT edit.editingFinished();
    }
    Window().Setup().AssignNextBox().setChecked(c.assignNext);
    // The recorder is attached only now, and the journal snapshot that follows shows any recorder
    // call the Start press makes.
    Control({"attach"});
    const std::vector<std::string> journal = JournalEntries();
    ASSERT_TRUE(PressStart());
    ASSERT_TRUE(StoreRowsCounted());
    // Cases whose last finding starts with "numbers" are expected to start the shift.
    const bool ready = c.findings.back().startsWith(QStringLiteral("numbers"));
    EXPECT_EQ(Window().ShiftRunning(), ready);
    QListWidget& findings = Window().Setup().Findings();
    if (!ready) {
        // Only a refused case must list exactly its findings, one line per fault.
        ASSERT_EQ(static_cast<size_t>(findings.count()), c.findings.size()) << "one line per fault";
    }
    for (const QString& finding : c.findings) {
        EXPECT_FALSE(findings.findItems(finding, Qt::MatchStartsWith).isEmpty()) << finding.toStdString();
    }
    // In every case the secret is shown neither in the findings nor in the store's row text.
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
    // Both password fields must echo nothing of what is typed.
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
    // For the server case: skip when no shared cluster starts, make a fresh database, create a
    // login role for the station, let the database's owner create the store and grant it to that
    // role, and keep the station role's URI for the panel.
    void SetUp() override {
        SetupPanelStore::SetUp();
        if (!GetParam().server) return;
        PostgresCluster* cluster = PostgresCluster::Shared();
        // GTEST_SKIP in SetUp skips the test body as well.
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
        // For the embedded store the server button is checked first, so checking the embedded one
        // is a change that triggers a new count.
        if (!GetParam().server) {
            Panel().ServerStoreButton().setChecked(true);
            Panel().EmbeddedStoreButton().setChecked(true);
            return;
        }
        Panel().ServerStoreButton().setChecked(true);
        Panel().ServerUriField().setText(QString::fromStdString(m_uri));
        // editingFinished makes the panel count the server store's rows again.
        Q_EMIT Panel().ServerUriField().editingFinished();
    }

    std::string m_uri;  // empty: the embedded store
};

// The rows already in the store give the numbers without a file; its free
// rows are counted when the store is chosen and again once the shift is over;
// the store takes the unit's record with the operator's name.
TEST_P(StationStoreTest, TheStoresRosterIsCountedAndGivenOut) {
    ChooseStore();
    ASSERT_TRUE(StoreRowsCounted());
    // A new store holds no rows yet.
    EXPECT_EQ(Panel().StoreRows().text(), QStringLiteral("0 free rows of 0"));
    {
        // In its own scope, so this Store object is gone before the panel counts again.
        Store store(Location());
        // Merges the scratch roster, which gives the ten rows counted next.
        StoreCommands::Merge(store, Roster::Load(Scratch("r.csv")));
    }
    ChooseStore();
    ASSERT_TRUE(StoreRowsCounted());
    EXPECT_EQ(Panel().StoreRows().text(), QStringLiteral("10 free rows of 10"));

    FillSetup();
    Panel().StoreRosterBox().setChecked(true);
    // With the store's roster in use, the roster file field is disabled.
    EXPECT_FALSE(Panel().RosterField().isEnabled()) << "the store's roster or a file, not both";
    Panel().AssignNextBox().setChecked(true);
    ASSERT_TRUE(PressStart());
    ASSERT_TRUE(Window().ShiftRunning()) << Panel().Findings().item(0)->text().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return Prompt() == QStringLiteral("Plug in a recorder."); }));
    PlugFresh("VR001-000001");
    ASSERT_TRUE(WaitUntil([&] { return Run().Finished() == 1; }));
    // The unit takes the store's first free row, and the row's other column shows in the table's
    // extra cell.
    EXPECT_EQ(Run().Table().Cell(0, UnitTable::Device), QStringLiteral("VR101"));
    EXPECT_EQ(Run().Table().ExtraCell(0, 0), QStringLiteral("Officer 101")) << "the store's other column";
    EXPECT_EQ(Run().Counts().text(), QStringLiteral("Done: 1   Failed: 0   Left: 9"));
    Window().EndShift();
    ASSERT_TRUE(WaitUntil([&] { return !Window().ShiftRunning(); }));
    // Ending the run brings back the set-up panel, which counts again: one row fewer is free.
    Run().EndButton().click();
    ASSERT_TRUE(StoreRowsCounted());
    EXPECT_EQ(Panel().StoreRows().text(), QStringLiteral("9 free rows of 10"));

    Store store(Location());
    // Exactly one record was stored, the one unit's, carrying its verdict, new number and
    // operator.
    const std::vector<Store::Record> records = store.Records("", "9999");
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].record.at("verdict"), "OK");
    EXPECT_EQ(records[0].record.at("device_number_after"), "VR101");
    EXPECT_EQ(records[0].record.at("operator"), "Sgt. Example");
}

INSTANTIATE_TEST_SUITE_P(Stores, StationStoreTest, ::testing::ValuesIn(kStoreCases),
                         ::testing::PrintToStringParamName());

// A server on the loopback that takes connections and never answers, as a
// hung one does.
class SilentServer {
public:
    // Binds to port 0 on the loopback so the system picks a free port, which getsockname then
    // reads; on any failure m_port stays 0. Nothing is accepted until ClientCameAndWent, so a
    // client's connection completes but gets no answer.
    SilentServer() : m_socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto* generic = reinterpret_cast<sockaddr*>(&address);
        if (m_socket < 0 || bind(m_socket, generic, length) != 0 || listen(m_socket, 4) != 0 ||
            getsockname(m_socket, generic, &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() {
        if (m_socket >= 0) close(m_socket);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    // 0 when no socket could be opened.
    int Port() const { return m_port; }

    // Waits until a client has connected and gone again; false after 30 s.
    bool ClientCameAndWent() const {
        // Waits up to kPatienceMs for a pending connection.
        pollfd waiting{m_socket, POLLIN, 0};
        if (poll(&waiting, 1, kPatienceMs) != 1) return false;
        const int client = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return false;
        bool gone = false;
        // Reads and drops what the client sends; end of file or an error means it has gone, and 30
        // s without bytes gives up with false.
        for (char bytes[256];;) {
            pollfd reading{client, POLLIN, 0};
            if (poll(&reading, 1, kPatienceMs) != 1) break;
            if (read(client, bytes, sizeof bytes) <= 0) {
                gone = true;
                break;
            }
        }
        close(client);
        return gone;
    }

private:
    static constexpr int kPatienceMs = 30000;

    int m_socket;
    int m_port = 0;
};

// The rows are counted and the inputs loaded on threads of their own: the
// window answers while the server keeps it waiting, and then lists the fault.
TEST_F(SetupPanelStore, AServerThatDoesNotAnswerNeverHoldsUpTheWindow) {
    const SilentServer server;
    ASSERT_NE(server.Port(), 0) << "no loopback socket";
    // The first count must be done before the store is changed.
    ASSERT_TRUE(StoreRowsCounted());
    FillSetup();
    Panel().ServerStoreButton().setChecked(true);
    // connect_timeout=5 bounds the client's wait, and the finding it leads to is expected to end
    // with "timeout expired".
    Panel().ServerUriField().setText(
        QStringLiteral("postgresql://127.0.0.1:%1/velmora?user=station&connect_timeout=5")
            .arg(server.Port()));
    Q_EMIT Panel().ServerUriField().editingFinished();
    // The placeholder shows at once, while the count is still waiting on the server.
    EXPECT_EQ(Panel().StoreRows().text(), QStringLiteral("(counting the store's rows…)"));
    // The first press starts loading; the second comes while the first is still being checked and,
    // as the single store finding below shows, must not be taken.
    Panel().StartButton().click();
    EXPECT_TRUE(Panel().Loading());
    Panel().StartButton().click();

    bool answered = false;
    // A zero-delay timer runs only when the event loop turns, so answered becoming true shows the
    // loop runs while the connection still waits.
    QTimer::singleShot(0, &Panel(), [&answered] { answered = true; });
    ASSERT_TRUE(WaitUntil([&answered] { return answered; }));
    EXPECT_TRUE(Panel().Loading()) << "the window answered only once the server had";

    ASSERT_TRUE(WaitUntil([&] { return !Panel().Loading(); }));
    EXPECT_FALSE(Window().ShiftRunning());
    const QList<QListWidgetItem*> store =
        Panel().Findings().findItems(QStringLiteral("\u2718 Store: "), Qt::MatchStartsWith);
    ASSERT_EQ(store.size(), 1) << "the second press was not taken while the first was checked";
    EXPECT_TRUE(store[0]->text().endsWith(QStringLiteral("timeout expired")))
        << store[0]->text().toStdString();
    EXPECT_FALSE(store[0]->text().contains(QLatin1Char('\\'))) << "the server's line breaks shown escaped";
    ASSERT_TRUE(StoreRowsCounted());
    // After the failure the row text is a note in parentheses rather than a count.
    EXPECT_TRUE(Panel().StoreRows().text().startsWith(QLatin1Char('(')))
        << Panel().StoreRows().text().toStdString();
}

// Check lists what each unit would get and leaves the panel as it is: no
// shift, the password still typed.
// The window goes at once, while the server keeps its count waiting; the
// count's end, when it comes, finds no window and is dropped.
TEST_F(SetupPanelStore, AWindowClosedWhileTheServerIsSilentDropsTheCount) {
    const SilentServer server;
    ASSERT_NE(server.Port(), 0) << "no loopback socket";
    Panel().ServerStoreButton().setChecked(true);
    Panel().ServerUriField().setText(
        QStringLiteral("postgresql://127.0.0.1:%1/velmora?user=station&connect_timeout=2")
            .arg(server.Port()));
    Q_EMIT Panel().ServerUriField().editingFinished();
    // The window goes while the count's thread is still connecting.
    DestroyWindow();
    EXPECT_TRUE(server.ClientCameAndWent()) << "the count's connection never ended";
    // Whatever the count's thread could still hand over is dropped, not run.
    QApplication::processEvents();
}

// The database server going away mid-shift: the unit plugged in meanwhile is
// left untouched and said to be so, and the shift goes on by itself once the
// server is back.
TEST_F(SetupPanelStore, TheShiftGoesOnByItselfOnceTheDatabaseServerIsBack) {
    std::string failure;
    // A cluster of the test's own, not the shared one, since this test stops and starts its
    // server.
    const std::unique_ptr<PostgresCluster> cluster = PostgresCluster::Start(false, failure);
    if (!cluster) GTEST_SKIP() << "PostgreSQL cannot be started here: " << failure;
    const std::string database = cluster->CreateDatabase();
    ASSERT_FALSE(database.empty()) << "no database could be created in the cluster";
    const std::string uri = cluster->Uri(database, database);
    // The database's owner creates the store before the panel uses it.
    Store(StoreLocation::Parse(uri)).Init();
    FillSetup();
    Panel().ServerStoreButton().setChecked(true);
    Panel().ServerUriField().setText(QString::fromStdString(uri));
    ASSERT_TRUE(PressStart());
    ASSERT_TRUE(Window().ShiftRunning()) << Panel().Findings().item(0)->text().toStdString();
    // One unit: wait for the plug-in prompt, plug a recorder with this ID text, wait for one more
    // finished unit and the unplug prompt, then detach it.
    const auto unit = [&](const std::string& idText) {
        ASSERT_TRUE(WaitUntil([&] { return Prompt() == QStringLiteral("Plug in a recorder."); }));
        const unsigned finished = Run().Finished();
        PlugFresh(idText);
        ASSERT_TRUE(WaitUntil([&] { return Run().Finished() == finished + 1; })) << idText;
        ASSERT_TRUE(WaitUntil([&] { return Prompt() == QStringLiteral("Unplug it."); })) << idText;
        Control({"detach"});
    };
    unit("VR101-000001");
    EXPECT_TRUE(Run().Verdict().Spoken().startsWith(QStringLiteral("OK:")))
        << Run().Verdict().Spoken().toStdString();
    // With the server stopped, the next unit must fail without the recorder being changed.
    ASSERT_TRUE(cluster->StopServer());
    unit("VR102-000001");
    EXPECT_EQ(Run().Verdict().Spoken(),
              QStringLiteral("FAILED: The database server cannot be reached; the recorder was not touched. "
                             "Not changed: plug it in again once the database server answers."));
    // The ID text is still the one it was plugged in with.
    EXPECT_EQ(State().idText, "VR102-000001") << "the recorder was changed";
    ASSERT_TRUE(cluster->StartServer());
    // The same recorder plugged in again once the server is back gets its new ID text.
    unit("VR102-000001");
    EXPECT_TRUE(Run().Verdict().Spoken().startsWith(QStringLiteral("OK:")))
        << Run().Verdict().Spoken().toStdString();
    EXPECT_EQ(State().idText, "VR102-000102");
    Window().EndShift();
    ASSERT_TRUE(WaitUntil([&] { return !Window().ShiftRunning(); }));
    // Two records: the unit that failed while the server was down left none.
    EXPECT_EQ(Store(StoreLocation::Parse(uri)).Records("", "9999").size(), 2U);
}

TEST_F(SetupPanelStore, CheckListsWhatEachUnitGetsAndStartsNothing) {
    FillSetup();
    Panel().CheckButton().click();
    ASSERT_TRUE(WaitUntil([&] { return !Panel().Loading(); }));
    EXPECT_FALSE(Window().ShiftRunning());
    EXPECT_FALSE(Panel()
                     .Findings()
                     .findItems(QStringLiteral("resolution: 1280x720 60fps"), Qt::MatchExactly)
                     .isEmpty());
    // Check leaves the typed password in place.
    EXPECT_EQ(Panel().PasswordField().text(), QString::fromLatin1(kPassword));
    // A check makes no recorder call at all.
    EXPECT_TRUE(JournalEntries().empty()) << "a check calls no recorder";
}

TEST_F(SetupPanelStore, TheServerNeedsItsUri) {
    Panel().ServerStoreButton().setChecked(true);
    // Choosing the server enables its URI field, and the row text asks for a URI.
    EXPECT_TRUE(Panel().ServerUriField().isEnabled());
    EXPECT_EQ(Panel().StoreRows().text(), QStringLiteral("(enter the server's URI)"));
}

TEST_F(SetupPanelStore, TheRosterDialogOffersCsvUnicodeTextAndAllFiles) {
    QPushButton* choose = nullptr;
    // The button is found by its accessible name.
    for (QPushButton* button : Panel().findChildren<QPushButton*>()) {
        if (button->accessibleName() == QStringLiteral("Choose the roster")) choose = button;
    }
    ASSERT_NE(choose, nullptr);
    choose->click();
    // click returns before the dialog is answered, and the dialog is a QFileDialog child of the
    // panel, so the test reaches it here.
    auto* dialog = Panel().findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{QStringLiteral("Rosters: CSV and Unicode text (*.csv *.txt)"),
                           QStringLiteral("All files (*)")}));
    dialog->selectFile(QString::fromStdString(Scratch("r.csv")));
    // Accepting with the file selected puts its path into the roster field.
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(Panel().RosterField().text(), QString::fromStdString(Scratch("r.csv")));
}

}  // namespace
