#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "lang/CLangIni.h"
#include "tests/reliability/WindowChainFixture.h"
#include "ui/CAboutDlg.h"

namespace {

class DesktopTest : public WindowChainFixture {};

struct Placement {
    Qt::WindowType type;
    const QWindow* transientParent;
};

Placement PlacementOf(const CDialogEx& dialog) {
    const QWidget* widget = dialog.Widget();
    return {widget->windowType(),
            widget->windowHandle() ? widget->windowHandle()->transientParent() : nullptr};
}

const QWindow* Handle(const CDialogEx& dialog) { return dialog.Widget()->windowHandle(); }

// The login and basic windows are ordinary windows with task-bar entries, not
// dialogs kept above a hidden leader; the advanced window stays with the basic one.
TEST_F(DesktopTest, ChainWindowsAreTopLevelExceptTheAdvancedWindow) {
    ASSERT_TRUE(LogIn());
    Press(Normal(), ids::normal::kSetting);
    ASSERT_TRUE(More().IsWindowVisible());
    const Placement login = PlacementOf(Login());
    const Placement basic = PlacementOf(Normal());
    const Placement advanced = PlacementOf(More());
    EXPECT_EQ(login.type, Qt::Window);
    EXPECT_EQ(login.transientParent, nullptr);
    EXPECT_EQ(basic.type, Qt::Window);
    EXPECT_EQ(basic.transientParent, nullptr);
    EXPECT_EQ(advanced.type, Qt::Dialog);
    ASSERT_NE(Handle(Normal()), nullptr);
    EXPECT_EQ(advanced.transientParent, Handle(Normal()));
}

// A prompt belongs to the window it was opened over.
TEST_F(DesktopTest, APromptBelongsToTheWindowThatOpenedIt) {
    ASSERT_TRUE(LogIn());
    std::vector<Placement> seen;
    PromptDriver prompts;
    prompts.OnEachPrompt([&](const SeenPrompt&) {
        if (CDialogEx* prompt = CDialogEx::FindVisibleDialog(ids::caution::kTemplate)) {
            seen.push_back(PlacementOf(*prompt));
        }
    });
    Click(Normal(), ids::normal::kSetId);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, Qt::Dialog);
    EXPECT_EQ(seen[0].transientParent, Handle(Normal()));
}

// The About box belongs to the login window; with no window shown, a box is a
// window of its own rather than one kept above a hidden leader.
TEST_F(DesktopTest, TheAboutBoxBelongsToTheLoginWindow) {
    ASSERT_TRUE(LogIn());
    Click(Normal(), ids::normal::kReturn);
    ASSERT_TRUE(Login().IsWindowVisible());
    const CLangIni lang = CLangIni::Load();
    for (const bool loginShown : {true, false}) {
        if (!loginShown) Login().ShowWindow(SW_HIDE);
        CAboutDlg about(lang);
        Placement placement{};
        QTimer::singleShot(0, [&] {
            placement = PlacementOf(about);
            about.EndDialog(IDOK);
        });
        about.DoModal();
        EXPECT_EQ(placement.type, loginShown ? Qt::Dialog : Qt::Window) << "login shown: " << loginShown;
        EXPECT_EQ(placement.transientParent, loginShown ? Handle(Login()) : nullptr)
            << "login shown: " << loginShown;
    }
}

}  // namespace
