/*
 * Tests the chain of login, basic-settings and advanced-settings windows. It checks that the login
 * window starts in the stored language with both settings windows made but hidden, and that their
 * widgets are built only when first shown. It also checks the window size in dialog units, the
 * order of destruction on Exit and on the close box, and that Enter and Escape do nothing.
 * Finally, it checks that each window needs the language file when built. Several tests run the
 * login window modally through RunModal and act inside its callback.
 */
#include <QApplication>
#include <QFontInfo>
#include <QWidget>
#include <filesystem>
#include <stdexcept>

#include "lang/CLangIni.h"
#include "platform/DialogWidget.h"
#include "tests/support/CaseName.h"
#include "tests/ui/UiTestEnv.h"
#include "ui/CAboutDlg.h"
#include "ui/CCautionDlg.h"
#include "ui/CMoreSettingDlg.h"
#include "ui/CNormalSettingsDlg.h"
#include "ui/CVelmoraDlg.h"

namespace {

class ChainTest : public UiTest {};

// Looks for the dialog's widgets without building them (Widget() would).
bool HasWidgets(const CDialogEx& dialog) {
    // Scans the top-level widgets and maps each back to its dialog, so the check never calls
    // Widget().
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (DialogWidget::DialogOf(widget) == &dialog) return true;
    }
    return false;
}

}  // namespace

TEST_F(ChainTest, LoginWindowStartsInStoredLanguageWithHiddenSettingsWindows) {
    std::string content = ReadLangFile();
    // "langsel=0" is 9 characters long; storing 1 selects the second language, German, as the
    // expected texts show.
    content.replace(content.find("langsel=0"), 9, "langsel=1");
    WriteLangFile(content);

    CVelmoraDlg login;
    // The callback runs while the login window is modal; clicking Exit ends it with IDCANCEL.
    int result = RunModal(login, [&] {
        EXPECT_TRUE(login.IsWindowVisible());
        EXPECT_EQ(login.GetWindowText(), U("Velmora Connect"));
        EXPECT_EQ(login.GetDlgItemText(ids::login::kConnect), U("Gerät verbinden"));
        EXPECT_EQ(QFontInfo(login.Widget()->font()).family(), QStringLiteral("Liberation Sans Narrow"));

        CNormalSettingsDlg* normal = login.NormalSettingsDlg();
        ASSERT_NE(normal, nullptr);
        ASSERT_TRUE(normal->IsWindow());
        EXPECT_FALSE(normal->IsWindowVisible());
        ASSERT_NE(normal->MoreSettingDlg(), nullptr);
        EXPECT_TRUE(normal->MoreSettingDlg()->IsWindow());
        EXPECT_FALSE(normal->MoreSettingDlg()->IsWindowVisible());

        SaveScreenshot(login, "login");
        SaveScreenshot(*normal, "normal-settings");
        SaveScreenshot(*normal->MoreSettingDlg(), "more-settings");
        Click(login, ids::login::kExit);
    });
    EXPECT_EQ(result, IDCANCEL);
}

// The hidden settings windows are made, and read the language, at start; their
// widgets come when first shown, holding what was set on them before.
TEST_F(ChainTest, TheSettingsWindowsBuildTheirWidgetsWhenFirstShown) {
    CVelmoraDlg login;
    RunModal(login, [&] {
        CNormalSettingsDlg& normal = *login.NormalSettingsDlg();
        CMoreSettingDlg& more = *normal.MoreSettingDlg();
        EXPECT_TRUE(HasWidgets(login));
        EXPECT_FALSE(HasWidgets(normal));
        EXPECT_FALSE(HasWidgets(more));

        normal.ShowWindow(SW_SHOW);
        EXPECT_TRUE(HasWidgets(normal));
        EXPECT_FALSE(HasWidgets(more));
        EXPECT_EQ(normal.GetWindowText(), U("Basic settings"));

        more.ShowWindow(SW_SHOW);
        EXPECT_TRUE(HasWidgets(more));
        EXPECT_EQ(more.GetWindowText(), U("Advanced settings"));
        EXPECT_GT(more.ComboGetCount(ids::more::kResolutionBox), 0);
        EXPECT_EQ(more.ComboGetCurSel(ids::more::kResolutionBox), 0);
        Click(login, ids::login::kExit);
    });
}

TEST_F(ChainTest, WindowsHaveTheirTemplateSizeInDialogUnits) {
    CVelmoraDlg login;
    ASSERT_TRUE(login.Create(nullptr));
    const QWidget* window = login.Widget();
    // 394 x 221 dialog units; the base units come from the dialog font.
    const QFontMetrics metrics(window->font());
    // Example: if the 52 letters advance 312 pixels, 312 / 26 = 12, plus 1 is 13, halved gives a
    // baseX of 6, and the width is (394 * 6 + 2) / 4 = 591.
    const int baseX =
        (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
             26 +
         1) /
        2;
    // Adding 2 before dividing by 4, and 4 before dividing by 8, rounds to the nearest pixel; a
    // font height of 16 gives (221 * 16 + 4) / 8 = 442.
    EXPECT_EQ(window->width(), (394 * baseX + 2) / 4);
    EXPECT_EQ(window->height(), (221 * metrics.height() + 4) / 8);
    login.DestroyWindow();
}

TEST_F(ChainTest, ExitDestroysLoginThenBasicThenAdvanced) {
    // The observer lambda captures nothing, so order is static for it to reach; it is cleared
    // because a static keeps its contents across runs of the test.
    static std::vector<int> order;
    order.clear();
    CDialogEx::SetDestroyObserver([](CDialogEx& dialog) { order.push_back(dialog.TemplateId()); });
    CVelmoraDlg login;
    RunModal(login, [&] { Click(login, ids::login::kExit); });
    // The observer is removed before the checks, so later destructions are not recorded.
    CDialogEx::SetDestroyObserver(nullptr);
    EXPECT_EQ(order, (std::vector<int>{ids::login::kTemplate, ids::normal::kTemplate, ids::more::kTemplate}));
    EXPECT_FALSE(login.IsWindow());
}

TEST_F(ChainTest, CloseBoxDestroysTheSettingsWindowsThenTheLoginWindow) {
    static std::vector<int> order;
    order.clear();
    CDialogEx::SetDestroyObserver([](CDialogEx& dialog) { order.push_back(dialog.TemplateId()); });
    CVelmoraDlg login;
    const int result = RunModal(login, [&] { CloseBox(login); });
    CDialogEx::SetDestroyObserver(nullptr);
    EXPECT_EQ(result, IDCANCEL);
    // Unlike Exit, the close box destroys the settings windows first and the login window last.
    EXPECT_EQ(order, (std::vector<int>{ids::normal::kTemplate, ids::more::kTemplate, ids::login::kTemplate}));
}

TEST_F(ChainTest, EnterAndEscapeDoNothingInTheChainWindows) {
    CVelmoraDlg login;
    ASSERT_TRUE(login.Create(nullptr));
    login.ShowWindow(SW_SHOW);
    CNormalSettingsDlg& normal = *login.NormalSettingsDlg();
    CMoreSettingDlg& more = *normal.MoreSettingDlg();
    for (CDialogEx* window : std::vector<CDialogEx*>{&login, &normal, &more}) {
        window->ShowWindow(SW_SHOW);
        // A driver for each window records any prompt the keys might raise; none is expected.
        PromptDriver prompts;
        PressKey(*window, Qt::Key_Escape);
        PressKey(*window, Qt::Key_Return);
        ProcessEvents();
        EXPECT_TRUE(window->IsWindowVisible()) << window->TemplateId();
        EXPECT_TRUE(prompts.Seen().empty()) << window->TemplateId();
    }
    login.DestroyWindow();
}

namespace {

using testsupport::PrintTo;

// Every window, the prompt and the About box read the language file when they
// are built: without it each takes the missing-file path (in tests it throws).
struct BuiltWindow {
    const char* name;
    void (*build)();
};

class ReadsTheFileWhenBuilt : public ChainTest, public ::testing::WithParamInterface<BuiltWindow> {};

TEST_P(ReadsTheFileWhenBuilt, TakesTheMissingFilePathWithoutIt) {
    // With the file gone, constructing the object alone must throw, which shows that the
    // constructor reads the file.
    std::filesystem::remove(LangFile());
    EXPECT_THROW(GetParam().build(), std::runtime_error);
}

// Each case's build only constructs one object, which goes out of scope at once; the names become
// the test names.
INSTANTIATE_TEST_SUITE_P(Windows, ReadsTheFileWhenBuilt,
                         ::testing::Values(BuiltWindow{"Login", [] { CVelmoraDlg window; }},
                                           BuiltWindow{"BasicSettings", [] { CNormalSettingsDlg window; }},
                                           BuiltWindow{"AdvancedSettings", [] { CMoreSettingDlg window; }},
                                           BuiltWindow{"CautionPrompt", [] { CCautionDlg prompt; }},
                                           BuiltWindow{"AboutBox", [] { CAboutDlg about{CLangIni()}; }}),
                         ::testing::PrintToStringParamName());

}  // namespace
