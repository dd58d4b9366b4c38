/*
 * Checks keyboard and screen-reader behaviour of the login chain, the caution prompt and the About
 * box. Tab walks are compared with the tab stops that the dialog templates list. Accessible names
 * and descriptions are checked in both languages. Links are checked to open on Enter and Shift+F10
 * to open the context menu. Every visible text must fit its control, and screenshots are taken at
 * the scale set in the environment. Modal prompts are checked inside PromptDriver callbacks while
 * they are on screen.
 */
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <map>

#include "lang/CLangIni.h"
#include "platform/LinkMarkup.h"
#include "res/DialogTemplate.h"
#include "tests/ui/UiTestEnv.h"
#include "ui/CAboutDlg.h"
#include "ui/CCautionDlg.h"
#include "ui/CMoreSettingDlg.h"
#include "ui/CNormalSettingsDlg.h"
#include "ui/CVelmoraDlg.h"

namespace {

class AccessibilityTest : public UiTest {};

// The control id of a widget (or of the control an inner widget belongs to); 0 if none.
int ControlId(CDialogEx& dialog, QWidget* widget) {
    // Walks up from the widget through its parents, stopping at the dialog's window, and at each
    // level compares it with every template control's widget. An inner widget, such as a combo
    // box's edit part, therefore resolves to its control's id. Controls with id kNone are never
    // matched.
    const res::DialogTemplate* t = res::FindTemplate(dialog.TemplateId());
    for (QWidget* w = widget; w && w != dialog.Widget(); w = w->parentWidget()) {
        for (const res::ControlTemplate& c : t->controls) {
            if (c.id != ids::kNone && dialog.DlgItemWidget(c.id) == w) return c.id;
        }
    }
    return 0;
}

// Shows the window, then presses Tab on the focused control until the focus comes
// back to where it started; returns the controls it passed, starting one.
std::vector<int> TabOrder(CDialogEx& dialog) {
    // Showing the window first gives it a focus widget to start the walk from.
    if (!dialog.IsWindowVisible()) dialog.ShowWindow(SW_SHOW);
    ProcessEvents();
    QWidget* window = dialog.Widget();
    QWidget* first = window->focusWidget();
    std::vector<int> order;
    if (!first) return order;
    QWidget* current = first;
    // At most 40 presses, so a cycle that never returns to the first control still ends; losing
    // the focus ends the walk too. Each step records the control about to be left, so the starting
    // control comes first and is not repeated at the end.
    for (int i = 0; i < 40; ++i) {
        order.push_back(ControlId(dialog, current));
        QTest::keyClick(current, Qt::Key_Tab);
        current = window->focusWidget();
        if (!current || current == first) break;
    }
    return order;
}

// What the template says: its visible tab stops, in template order.
std::vector<int> TemplateTabStops(int templateId) {
    std::vector<int> ids;
    for (const res::ControlTemplate& c : res::FindTemplate(templateId)->controls) {
        // Hidden tab stops are dropped, because Tab passes over them, as the settings windows'
        // expectations show.
        if ((c.flags & res::kTabStop) && !(c.flags & res::kHidden)) ids.push_back(c.id);
    }
    return ids;
}

QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// Text that a control cannot show whole: wider than a button, or taller than a
// static's rectangle once wrapped.
std::vector<std::string> ClippedTexts(CDialogEx& dialog) {
    std::vector<std::string> clipped;
    for (const res::ControlTemplate& c : res::FindTemplate(dialog.TemplateId())->controls) {
        if (c.id == ids::kNone || (c.flags & res::kHidden)) continue;
        QWidget* w = dialog.DlgItemWidget(c.id);
        if (!w || !w->isVisible()) continue;
        const QFontMetrics metrics(w->font());
        // Link markup is stripped, so only the words that are shown get measured.
        const QString text = LinkMarkup::ToPlainText(QString::fromStdU16String(dialog.GetDlgItemText(c.id)));
        if (text.isEmpty()) continue;
        bool fits = true;
        if (c.kind == res::ControlKind::PushButton || c.kind == res::ControlKind::GroupBox) {
            // Buttons and group boxes are measured as one line, which must fit in the widget's
            // width less 4 pixels.
            fits = metrics.horizontalAdvance(text) <= w->width() - 4;
        } else if (c.kind == res::ControlKind::Static || c.kind == res::ControlKind::Link) {
            // The 10000-pixel height bound lets the wrapped text report its full height; controls
            // of any other kind always count as fitting.
            const QRect need = metrics.boundingRect(QRect(0, 0, w->width(), 10000), Qt::TextWordWrap, text);
            fits = need.width() <= w->width() && need.height() <= w->height();
        }
        if (!fits)
            clipped.push_back(std::to_string(dialog.TemplateId()) + "/" + std::to_string(c.id) + " \"" +
                              text.toStdString() + "\"");
    }
    return clipped;
}

double ScaleFromEnvironment() {
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    // atof gives 0 for text that is not a number.
    return scale ? std::atof(scale) : 1.0;
}

// With QT_SCALE_FACTOR unset the scale is 1.0, giving "@1x"; with 2 it gives "@2x".
std::string ScaleSuffix() { return ScaleFromEnvironment() >= 1.5 ? "@2x" : "@1x"; }

}  // namespace

TEST_F(AccessibilityTest, LoginTabOrderIsTheTemplateOrder) {
    CVelmoraDlg login;
    ASSERT_TRUE(login.Create(nullptr));
    // Checking both the template's list and the walk shows whether a mismatch comes from the
    // template or from the focus chain.
    const std::vector<int> expected = {1007, 2004, 2005, 2006, 1019};
    EXPECT_EQ(TemplateTabStops(129), expected);
    EXPECT_EQ(TabOrder(login), expected);
}

TEST_F(AccessibilityTest, BasicSettingsTabOrderIsTheTemplateOrder) {
    CVelmoraDlg login;
    ASSERT_TRUE(login.Create(nullptr));
    CNormalSettingsDlg& normal = *login.NormalSettingsDlg();
    // Exit (2023) stays hidden and is passed over.
    const std::vector<int> expected = {2008, 2009, 1001, 1002, 1003, 2014,
                                       1004, 1005, 2019, 2020, 2021, 2022};
    EXPECT_EQ(TemplateTabStops(102), expected);
    EXPECT_EQ(TabOrder(normal), expected);
}

TEST_F(AccessibilityTest, AdvancedSettingsTabOrderIsTheTemplateOrder) {
    CVelmoraDlg login;
    ASSERT_TRUE(login.Create(nullptr));
    CMoreSettingDlg& more = *login.NormalSettingsDlg()->MoreSettingDlg();
    // The hidden Set (2034) and the hidden lists 1013 and 1017 are passed over.
    const std::vector<int> expected = {2037, 2036, 1009, 1010, 1011, 1012, 1014,
                                       1015, 1016, 1019, 1071, 1021, 1022};
    EXPECT_EQ(TemplateTabStops(130), expected);
    EXPECT_EQ(TabOrder(more), expected);
}

TEST_F(AccessibilityTest, CautionPromptTabOrderIsTheTemplateOrder) {
    const std::vector<int> expected = {1, 2};
    EXPECT_EQ(TemplateTabStops(131), expected);
    std::vector<int> seen;
    PromptDriver driver({Answer::Cancel});
    // The prompt is modal, so the walk runs in the callback while the prompt is on screen; the
    // Cancel answer then makes ShowCaution return false.
    driver.OnEachPrompt([&](const SeenPrompt&) {
        if (CDialogEx* prompt = CDialogEx::FindVisibleDialog(131)) seen = TabOrder(*prompt);
    });
    CLangIni lang = CLangIni::Load();
    CCautionDlg prompt;
    EXPECT_FALSE(prompt.ShowCaution(u"Caution", u"Question?", lang, true));
    EXPECT_EQ(seen, expected);
}

// Records the links the About box opens instead of opening them.
class LinkRecordingAbout : public CAboutDlg {
public:
    using CAboutDlg::CAboutDlg;
    std::vector<std::pair<int, std::u16string>> opened;

protected:
    // Overriding the handler keeps the test from opening anything and records each click in order.
    void OnLinkClicked(int id, const std::u16string& target) override { opened.emplace_back(id, target); }
};

int FocusedControl(CDialogEx& dialog) { return ControlId(dialog, dialog.Widget()->focusWidget()); }

// Focus starts on OK; Tab and Shift+Tab pass each link once, as one stop.
TEST_F(AccessibilityTest, AboutBoxKeyboardWalksLinkLinkOkAndRound) {
    CLangIni lang = CLangIni::Load();
    LinkRecordingAbout about(lang);
    ASSERT_TRUE(about.Create(nullptr));
    about.ShowWindow(SW_SHOW);
    ProcessEvents();
    EXPECT_EQ(FocusedControl(about), 1);
    EXPECT_EQ(TemplateTabStops(100), (std::vector<int>{1065, 1066, 1}));
    std::vector<int> forward;
    std::vector<int> backward;
    // Four Tabs from OK run link, link, OK and wrap to the first link; the four Shift+Tabs then
    // start from that link and run the same cycle backwards.
    for (int i = 0; i < 4; ++i) {
        PressKey(about, Qt::Key_Tab);
        forward.push_back(FocusedControl(about));
    }
    for (int i = 0; i < 4; ++i) {
        PressKey(about, Qt::Key_Backtab);
        backward.push_back(FocusedControl(about));
    }
    EXPECT_EQ(forward, (std::vector<int>{1065, 1066, 1, 1065}));
    EXPECT_EQ(backward, (std::vector<int>{1, 1066, 1065, 1}));
}

TEST_F(AccessibilityTest, EnterOnAFocusedLinkOpensIt) {
    CLangIni lang = CLangIni::Load();
    LinkRecordingAbout about(lang);
    ASSERT_TRUE(about.Create(nullptr));
    about.ShowWindow(SW_SHOW);
    for (const auto& [id, target] :
         {std::pair{1065, u"www.tarvex.example"}, std::pair{1066, u"support@tarvex.example"}}) {
        about.DlgItemWidget(id)->setFocus();
        PressKey(about, Qt::Key_Return);
        // The assertion stops the loop before back() when a press recorded nothing.
        ASSERT_FALSE(about.opened.empty());
        EXPECT_EQ(about.opened.back(), std::make_pair(id, std::u16string(target)));
    }
    // Two entries mean each Enter opened exactly one link; the window staying visible shows that
    // Enter did not also close the box.
    EXPECT_EQ(about.opened.size(), 2u);
    EXPECT_TRUE(about.IsWindowVisible());
}

// The texts of the context menu that a key opens on the login window's focused button.
std::vector<QString> ContextMenuByKey(CVelmoraDlg& login, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    std::vector<QString> items;
    // The menu runs its own event loop, so keyClick returns only once the menu closes. The
    // zero-delay timer fires inside that loop, copies the action texts and closes the menu. When
    // no popup is active, it reads nothing.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) items.push_back(action->text());
        }
        menu->close();
    });
    // Control 2004 is the login window's connect button, as its entry in kNames names it.
    login.DlgItemWidget(2004)->setFocus();
    QTest::keyClick(login.Widget()->focusWidget(), key, modifiers);
    return items;
}

TEST_F(AccessibilityTest, ShiftF10OpensTheWindowsContextMenu) {
    CVelmoraDlg login;
    ASSERT_TRUE(login.Create(nullptr));
    login.ShowWindow(SW_SHOW);
    ProcessEvents();
    const std::vector<QString> about = {QStringLiteral("&About Tarvex Connect")};
    EXPECT_EQ(ContextMenuByKey(login, Qt::Key_F10, Qt::ShiftModifier), about);
    // F10 alone opens nothing.
    EXPECT_EQ(ContextMenuByKey(login, Qt::Key_F10, Qt::NoModifier), std::vector<QString>{});
}

// What a screen reader says for a control, in the demo's two languages.
struct NameCase {
    int dialog;
    int control;
    const char* english;
    const char* german;
    // Both description fields default to empty, so a control outside a group is expected to have
    // an empty description.
    const char* englishGroup = "";  // the accessible description
    const char* germanGroup = "";
};

// Each row gives a template id, a control id, the English and German names, and optional group
// descriptions in the same two languages.
const NameCase kNames[] = {
    {129, 1007, "Password", "Passwort"},
    {129, 1019, "Language", "Sprache"},
    {129, 2004, "Connect device", "Gerät verbinden"},
    {102, 1001, "Old password:", "Altes Passwort:"},
    {102, 1002, "New password:", "Neues Passwort:"},
    {102, 1003, "Confirm password:", "Bestätigung:"},
    {102, 1004, "Device ID", "Geräte-ID", "ID setting", "Kennungen"},
    {102, 1005, "Police ID", "Dienst-Nr.", "ID setting", "Kennungen"},
    {102, 2008, "Get", "Lesen", "Device time", "Gerätezeit"},
    {102, 2009, "Set", "Setzen", "Device time", "Gerätezeit"},
    {102, 2019, "Set", "Setzen", "ID setting", "Kennungen"},
    {130, 1009, "Resolution", "Auflösung"},
    {130, 1016, "Record warning", "Aufnahmewarnung"},
    {130, 1019, "Loop record", "Endlosaufnahme"},
    {130, 1071, "Time zone", "Zeitzone"},
    {130, 1022, "Pre-recording", "Voraufnahme"},
};

CDialogEx& WindowOfChain(CVelmoraDlg& login, int templateId) {
    // Maps the settings templates 102 and 130 to their windows in the chain; any other id means
    // the login window.
    if (templateId == 102) return *login.NormalSettingsDlg();
    if (templateId == 130) return *login.NormalSettingsDlg()->MoreSettingDlg();
    return login;
}

QString Description(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Description) : QString();
}

TEST_F(AccessibilityTest, InputsAreNamedByTheirLabelsInEveryLanguage) {
    CVelmoraDlg login;
    ASSERT_TRUE(login.Create(nullptr));
    login.ShowWindow(SW_SHOW);
    for (int language : {0, 1}) {
        // Item 0 of the login window's language list 1019 selects English and item 1 German,
        // matching how name and group are picked below.
        ChooseComboItem(login, 1019, language);
        for (const NameCase& c : kNames) {
            QWidget* widget = WindowOfChain(login, c.dialog).DlgItemWidget(c.control);
            ASSERT_NE(widget, nullptr) << c.control;
            const char* name = language ? c.german : c.english;
            const char* group = language ? c.germanGroup : c.englishGroup;
            EXPECT_EQ(AccessibleName(widget), QString::fromUtf8(name)) << c.dialog << "/" << c.control;
            EXPECT_EQ(Description(widget), QString::fromUtf8(group)) << c.dialog << "/" << c.control;
            // A drop-down box's edit part takes the focus and must answer alike.
            if (auto* combo = qobject_cast<QComboBox*>(widget)) {
                EXPECT_EQ(AccessibleName(combo->lineEdit()), QString::fromUtf8(name)) << c.control;
            }
        }
    }
}

// Every control that takes the focus has a name, and what it holds never becomes it.
TEST_F(AccessibilityTest, NoControlIsNamedAfterItsContents) {
    CVelmoraDlg login;
    ASSERT_TRUE(login.Create(nullptr));
    CNormalSettingsDlg& normal = *login.NormalSettingsDlg();
    CMoreSettingDlg& more = *normal.MoreSettingDlg();
    CLangIni lang = CLangIni::Load();
    CAboutDlg about(lang);
    ASSERT_TRUE(about.Create(nullptr));
    // Each window is shown for its checks and hidden afterwards, so the next window is checked on
    // its own.
    for (CDialogEx* dialog : std::vector<CDialogEx*>{&login, &normal, &more, &about}) {
        dialog->ShowWindow(SW_SHOW);
        for (const res::ControlTemplate& c : res::FindTemplate(dialog->TemplateId())->controls) {
            if (!(c.flags & res::kTabStop)) continue;
            QWidget* widget = dialog->DlgItemWidget(c.id);
            const QString before = AccessibleName(widget);
            EXPECT_FALSE(before.isEmpty()) << dialog->TemplateId() << "/" << c.id;
            // Contents are changed according to the control's kind, so a name copied from the
            // contents would change and fail the equality check below.
            if (c.kind == res::ControlKind::Edit) TypeInto(*dialog, c.id, QStringLiteral("42"));
            if (c.kind == res::ControlKind::ComboBox) dialog->ComboSetCurSel(c.id, 1);
            if (c.kind == res::ControlKind::Slider) dialog->SliderSetPos(c.id, 5);
            EXPECT_EQ(AccessibleName(widget), before) << dialog->TemplateId() << "/" << c.id;
            const QString contents = QString::fromStdU16String(dialog->GetDlgItemText(c.id));
            // Buttons and links show their name as their text, so for them an equal name and text
            // is allowed.
            if (c.kind != res::ControlKind::PushButton && c.kind != res::ControlKind::Link) {
                EXPECT_NE(AccessibleName(widget), contents) << dialog->TemplateId() << "/" << c.id;
            }
        }
        dialog->ShowWindow(SW_HIDE);
    }
}

TEST_F(AccessibilityTest, AboutLinksAreLinksNamedAfterTheirWords) {
    CLangIni lang = CLangIni::Load();
    CAboutDlg about(lang);
    ASSERT_TRUE(about.Create(nullptr));
    for (int id : {1065, 1066}) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(about.DlgItemWidget(id));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::Link);
        // A name without '<' shows that the link markup was stripped from it.
        EXPECT_FALSE(face->text(QAccessible::Name).contains(u'<')) << id;
        EXPECT_TRUE(face->state().focusable) << id;
    }
    EXPECT_EQ(AccessibleName(about.DlgItemWidget(1065)), QStringLiteral("www.tarvex.example"));
}

// The event a screen reader speaks is checked through AT-SPI (scripts/atspi-test.py):
// the toolkit raises none here, without an accessibility bridge.
TEST_F(AccessibilityTest, StatusLineIsAStatusBarNamedAfterItsMessage) {
    Recorder({"detach"});
    CVelmoraDlg login;
    ASSERT_TRUE(login.Create(nullptr));
    login.ShowWindow(SW_SHOW);
    // The interface is fetched once and read again after the device-change message, so its name is
    // expected to follow the status line's message as it changes.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(login.DlgItemWidget(1056));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::StatusBar);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("No recorder attached!"));
    Recorder({"attach"});
    login.SendMessage(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Recorder attached."));
}

TEST_F(AccessibilityTest, PromptButtonsAreNamedAfterTheirTexts) {
    std::vector<QString> names;
    PromptDriver driver({Answer::Ok});
    driver.OnEachPrompt([&](const SeenPrompt&) {
        if (CDialogEx* prompt = CDialogEx::FindVisibleDialog(131)) {
            // Ids 1 and 2 are the OK and Cancel buttons and 1057 the message text, in the order of
            // the expected names.
            for (int id : {1, 2, 1057}) names.push_back(AccessibleName(prompt->DlgItemWidget(id)));
        }
    });
    CLangIni lang = CLangIni::Load();
    CCautionDlg prompt;
    prompt.ShowCaution(u"Caution", u"Return without writing the parameters?", lang, true);
    const std::vector<QString> expected = {QStringLiteral("OK"), QStringLiteral("Cancel"),
                                           QStringLiteral("Return without writing the parameters?")};
    EXPECT_EQ(names, expected);
}

// Runs once as it is and once more with QT_SCALE_FACTOR=2 (a test of its own).
TEST_F(AccessibilityTest, ScreenshotsShowEveryTextWhole) {
    CVelmoraDlg login;
    ASSERT_TRUE(login.Create(nullptr));
    for (int language : {0, 1}) {
        login.ShowWindow(SW_SHOW);
        ChooseComboItem(login, 1019, language);
        // A language change may build the settings windows anew.
        CNormalSettingsDlg& normal = *login.NormalSettingsDlg();
        CMoreSettingDlg& more = *normal.MoreSettingDlg();
        // For example "-de@2x" for German at scale 2, and plain "@1x" for English unscaled.
        const std::string suffix = (language ? "-de" : "") + ScaleSuffix();
        for (CDialogEx* dialog : std::vector<CDialogEx*>{&login, &normal, &more}) {
            dialog->ShowWindow(SW_SHOW);
            ProcessEvents();
            // The window's pixel ratio must equal QT_SCALE_FACTOR, which shows the run really is
            // scaled.
            EXPECT_DOUBLE_EQ(dialog->Widget()->windowHandle()->devicePixelRatio(), ScaleFromEnvironment());
            EXPECT_EQ(ClippedTexts(*dialog), std::vector<std::string>{}) << "language " << language;
        }
        SaveScreenshot(login, "a11y-login" + suffix);
        SaveScreenshot(normal, "a11y-basic" + suffix);
        SaveScreenshot(more, "a11y-advanced" + suffix);
        // Advanced, then basic, are hidden before the next language is chosen.
        for (CDialogEx* dialog : std::vector<CDialogEx*>{&more, &normal}) dialog->ShowWindow(SW_HIDE);
    }
    std::vector<std::string> promptClipped;
    PromptDriver driver({Answer::Cancel});
    // The prompt is modal, so it is measured and captured in the callback; a Seen() count of 1
    // confirms exactly one prompt came up.
    driver.OnEachPrompt([&](const SeenPrompt&) {
        if (CDialogEx* prompt = CDialogEx::FindVisibleDialog(131)) {
            promptClipped = ClippedTexts(*prompt);
            SaveScreenshot(*prompt, "a11y-prompt" + ScaleSuffix());
        }
    });
    CLangIni lang = CLangIni::Load();
    CCautionDlg prompt;
    prompt.ShowCaution(u"Caution", u"Return without writing the parameters?", lang, true);
    EXPECT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(promptClipped, std::vector<std::string>{});
}
