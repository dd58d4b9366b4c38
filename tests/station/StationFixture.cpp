/*
 * Drives a StationWindow the way an operator would. SetUp detaches the virtual recorder, writes a
 * profile and a ten-row roster into the scratch folder, opens the window, and then waits until the
 * store's row count has finished. FillSetup, PressStart and StartShift stand in for the operator's
 * actions. Every wait goes through WaitUntil, which pumps Qt events so that the window's queued
 * work moves on while the test thread polls. PlugFresh resets the virtual recorder through Control
 * and attaches it again, so the running shift sees a new unit.
 */
#include "tests/station/StationFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <thread>

#include "station/RunPanel.h"
#include "station/SetupPanel.h"
#include "station/StationWindow.h"

namespace {

// Upper bound for every WaitUntil; the header's "false after 30 s" depends on this value.
constexpr auto kPatience = std::chrono::seconds(30);

// One header line and one row per unit from 101 to 110. For example, unit 101 gives
// "VR101,000101,Officer 101", which are the same numbers the tests later expect in the table and
// the store.
std::string TenRowRoster() {
    std::string roster = "device_number,officer_number,officer\n";
    for (int unit = 101; unit <= 110; ++unit) {
        const std::string number = std::to_string(unit);
        roster += "VR" + number + ",000" + number + ",Officer " + number + "\n";
    }
    return roster;
}

}  // namespace

void StationFixture::SetUp() {
    ProvisionFixture::SetUp();
    // Starts unplugged, so the window meets no recorder until a test plugs one in.
    Control({"detach"});
    Write("p.toml", kProfile);
    Write("r.csv", TenRowRoster());
    m_window = std::make_unique<StationWindow>(std::vector<std::string>{VELMORA_DEMO_LANG});
    m_window->show();
    // No count runs on a thread of its own while a test changes the environment.
    ASSERT_TRUE(StoreRowsCounted());
}

void StationFixture::TearDown() {
    // The window is destroyed before the base TearDown runs, so it is gone before the fixture's
    // own clean-up.
    m_window.reset();
    ProvisionFixture::TearDown();
}

void StationFixture::FillSetup() {
    SetupPanel& setup = m_window->Setup();
    setup.ProfileField().setText(QString::fromStdString(Scratch("p.toml")));
    setup.RosterField().setText(QString::fromStdString(Scratch("r.csv")));
    setup.AuditField().setText(QString::fromStdString(AuditPath()));
    setup.OperatorField().setText(QStringLiteral("Sgt. Example"));
    setup.PasswordField().setText(QString::fromLatin1(kPassword));
}

void StationFixture::StartShift() {
    FillSetup();
    ASSERT_TRUE(PressStart());
    ASSERT_TRUE(m_window->ShiftRunning()) << "the shift did not start";
    // The shift only takes units once the run panel asks for one.
    ASSERT_TRUE(WaitUntil([this] { return Prompt() == QStringLiteral("Plug in a recorder."); }));
}

bool StationFixture::PressStart() {
    m_window->Setup().StartButton().click();
    // The click starts the input check; Loading stays true until that check ends, whether the
    // shift then starts or not.
    return WaitUntil([this] { return !m_window->Setup().Loading(); });
}

bool StationFixture::StoreRowsCounted() {
    return WaitUntil(
        [this] { return !m_window->Setup().StoreRows().text().startsWith(QStringLiteral("(counting")); });
}

bool StationFixture::WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Handles up to 10 ms of events per pass and then sleeps 5 ms, so the loop does not spin
        // while done() is still false.
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

QString StationFixture::Prompt() { return m_window->Run().Prompt().text(); }

void StationFixture::PlugFresh(const std::string& idText, const std::string& password) {
    Control({"reset"});
    Control({"set", "id_text", idText});
    // Only a password that differs from kPassword is set; the default keeps what reset left on the
    // unit, which is what FillSetup gives the station.
    if (password != kPassword) Control({"set", "password", password});
    Control({"attach"});
}
