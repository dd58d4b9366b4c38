// What the running copy does when a second start asks it to come forward.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <functional>

#include "app/CVelmoraApp.h"
#include "platform/CDialogEx.h"
#include "ui/CAboutDlg.h"

namespace {

// Processes events in slices of up to 20 ms until done holds or five seconds pass, then checks
// done once more. Activation through the window system is not immediate, so a single check could
// fail too early.
bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A shown window, minimised, while another window of the process has the focus.
class BringForward : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dialog.Create(nullptr));
        m_dialog.ShowWindow(SW_SHOW);
        m_other.show();
        m_other.activateWindow();
        // Waits until m_other is truly active, so that any later activation of the dialog can only
        // come from BringVisibleWindowForward.
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &m_other; }));
        m_dialog.Widget()->setWindowState(Qt::WindowMinimized);
        ASSERT_TRUE(m_dialog.Widget()->isMinimized());
    }
    void TearDown() override { m_dialog.DestroyWindow(); }

    CDialogEx m_dialog{CAboutDlg::kTemplateId};
    QWidget m_other;
};

TEST_F(BringForward, MinimisedWindowIsRestoredRaisedAndActivated) {
    // The dialog is visible but minimised: it must be restored before it can be raised and take
    // the focus from m_other.
    CVelmoraApp::BringVisibleWindowForward();
    EXPECT_FALSE(m_dialog.Widget()->isMinimized());
    EXPECT_TRUE(m_dialog.IsWindowVisible());
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == m_dialog.Widget(); }));
}

TEST_F(BringForward, HiddenWindowsStayHidden) {
    // The hidden dialog is not shown by the call, and the focus stays on m_other.
    m_dialog.ShowWindow(SW_HIDE);
    CVelmoraApp::BringVisibleWindowForward();
    EXPECT_FALSE(m_dialog.IsWindowVisible());
    EXPECT_EQ(QApplication::activeWindow(), &m_other);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Set before QApplication is built, because the platform is chosen then. The tests then need
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
