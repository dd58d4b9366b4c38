/*
 * Drives the login window through the fixture's virtual recorder and checks its status line, its
 * login state and which windows are shown. Recorder commands such as "attach", "detach", "reset",
 * "fail" and "set" put the recorder in a state before StartLogin builds the window. Clicks, typed
 * or pasted text and device-change messages then act on that window. Each expected status text
 * comes from Msg, indexed by the kMsg constants. Loops that start several windows in one test
 * destroy each window and reset m_login before the next start, as TearDown does for the last one.
 */
#include <QLineEdit>
#include <QTimer>
#include <clocale>

#include "platform/DesktopServices.h"
#include "platform/MessageBox.h"
#include "tests/support/CaseName.h"
#include "tests/ui/LoginWindowFixture.h"
#include "tests/ui/UiTestEnv.h"
#include "ui/CMoreSettingDlg.h"
#include "ui/CNormalSettingsDlg.h"
#include "ui/CVelmoraDlg.h"

namespace {

using testsupport::PrintTo;

using namespace ids::login;

// The demo file's English message texts, by entry.
std::u16string Msg(int n) {
    // The order of this array is the message numbering that the kMsg constants index, so entry n
    // must sit at the same place as the constant for its text. n must lie in 0..10.
    static const char* const texts[] = {"Recorder attached.",
                                        "No recorder attached!",
                                        "Please connect the recorder first.",
                                        "Recorder connected.",
                                        "Connecting the recorder failed.",
                                        "The recorder was removed!",
                                        "Login succeeded.",
                                        "Login failed. Check the password.",
                                        "Please log in again.",
                                        "Please enter the password.",
                                        "Caution"};
    return U(texts[n]);
}

class LoginTest : public LoginWindowFixture {
protected:
    // Reads the status line of the window built by the last StartLogin, so it must not be called
    // before a start.
    std::u16string Status() const { return m_login->GetDlgItemText(kStatusLine); }
};

TEST_F(LoginTest, StartShowsWhetherARecorderIsAttached) {
    // Presence is read when the window is built, so each pass sets the recorder's state first and
    // then starts a fresh window whose status line and DevicePresent must agree with it.
    for (const bool attached : {true, false}) {
        Recorder({attached ? "attach" : "detach"});
        CVelmoraDlg& login = StartLogin();
        EXPECT_EQ(Status(), Msg(attached ? kMsgPresent : kMsgAbsent));
        EXPECT_EQ(login.DevicePresent(), attached);
        login.DestroyWindow();
        m_login.reset();
    }
}

TEST_F(LoginTest, ConnectAndLoginInEveryState) {
    // Fields left out mean no Connect click, no injected failure, no password typed and not logged
    // in. message has no default, so every case names the status it expects.
    struct Case {
        const char* what;
        bool attached;
        bool connect = false;
        const char* failFunction = nullptr;
        const char* password = nullptr;
        int message;
        bool loggedIn = false;
    };
    // Example trace of "login before connect": the recorder is attached, Connect is not clicked
    // and "000000" is typed and submitted. The status then shows kMsgNotOpened, and the login
    // window stays up while the basic one stays hidden.
    const Case cases[] = {
        {.what = "connect while absent", .attached = false, .connect = true, .message = kMsgAbsent},
        {.what = "connect", .attached = true, .connect = true, .message = kMsgOpened},
        {.what = "connect refused",
         .attached = true,
         .connect = true,
         .failFunction = "Open_Device",
         .message = kMsgOpenFailed},
        {.what = "login while absent", .attached = false, .password = "000000", .message = kMsgAbsent},
        {.what = "login before connect", .attached = true, .password = "000000", .message = kMsgNotOpened},
        {.what = "login",
         .attached = true,
         .connect = true,
         .password = "000000",
         .message = kMsgLoggedIn,
         .loggedIn = true},
        {.what = "wrong password",
         .attached = true,
         .connect = true,
         .password = "123456",
         .message = kMsgLoginFailed},
    };
    for (const Case& c : cases) {
        // Each case starts from a reset recorder, then sets its presence. Only "connect refused"
        // makes Open_Device fail.
        Recorder({"reset"});
        Recorder({c.attached ? "attach" : "detach"});
        if (c.failFunction) Recorder({"fail", c.failFunction, "always"});
        CVelmoraDlg& login = StartLogin();
        if (c.connect) Click(login, kConnect);
        if (c.password) {
            TypeInto(login, kPasswordEdit, QString::fromUtf8(c.password));
            Click(login, kLogin);
        }
        EXPECT_EQ(Status(), Msg(c.message)) << c.what;
        EXPECT_EQ(login.LoggedIn(), c.loggedIn) << c.what;
        // A successful login swaps the windows, hiding the login window and showing the basic one.
        // Every other case leaves the login window up and the basic one hidden.
        EXPECT_EQ(login.IsWindowVisible(), !c.loggedIn) << c.what;
        EXPECT_EQ(Normal().IsWindowVisible(), c.loggedIn) << c.what;
        login.DestroyWindow();
        m_login.reset();
    }
}

TEST_F(LoginTest, LoginBeforeConnectCallsNothing) {
    CVelmoraDlg& login = StartLogin();
    // The reset comes after StartLogin, so the journal read below holds only what the Login click
    // caused. Without a "Login" entry, the click never reached the recorder.
    Recorder({"reset"});
    TypeInto(login, kPasswordEdit, QStringLiteral("000000"));
    Click(login, kLogin);
    EXPECT_EQ(Status(), Msg(kMsgNotOpened));
    EXPECT_EQ(Recorder({"journal"}).find("Login"), std::string::npos);
}

TEST_F(LoginTest, EmptyOrBlankPasswordAsksWithMessage9AndKeepsTheStatusLine) {
    // A null QString and three spaces both count as empty once the password is trimmed.
    for (const QString& password : {QString(), QStringLiteral("   ")}) {
        CVelmoraDlg& login = StartLogin();
        Click(login, kConnect);
        const std::u16string before = Status();
        TypeInto(login, kPasswordEdit, password);
        PromptDriver prompts;
        Click(login, kLogin);
        // Exactly one prompt must appear: the empty-password text under the caution title, without
        // a cancel button. The status line keeps what Connect put there.
        ASSERT_EQ(prompts.Seen().size(), 1u);
        EXPECT_EQ(prompts.Seen()[0].message, Msg(kMsgEmptyPassword));
        EXPECT_EQ(prompts.Seen()[0].title, Msg(kMsgCaution));
        EXPECT_FALSE(prompts.Seen()[0].cancelVisible);
        EXPECT_EQ(Status(), before);
        EXPECT_FALSE(login.LoggedIn());
        login.DestroyWindow();
        m_login.reset();
    }
}

TEST_F(LoginTest, PasswordIsTrimmedAndLimitedToSixCharacters) {
    // The recorder accepts "1234", so the login only succeeds if the spaces around the typed "
    // 1234 " are trimmed. The stored password is trimmed, while the edit field keeps what was
    // typed.
    Recorder({"set", "password", "1234"});
    CVelmoraDlg& login = StartLogin();
    ConnectAndLogIn(QStringLiteral(" 1234 "));
    EXPECT_TRUE(login.LoggedIn());
    EXPECT_EQ(login.Password(), u"1234");
    EXPECT_EQ(login.GetDlgItemText(kPasswordEdit), u" 1234 ");

    // Keys reach only a window that is shown.
    login.ShowWindow(SW_SHOW);
    TypeInto(login, kPasswordEdit, QStringLiteral("12345678"));
    // Eight digits are typed, and the field keeps only the first six.
    EXPECT_EQ(login.GetDlgItemText(kPasswordEdit), u"123456");
}

struct TrimCase {
    const char* name;
    const char* locale;
    std::u16string typed;
};

class PasswordTrimTest : public LoginTest, public ::testing::WithParamInterface<TrimCase> {
protected:
    void TearDown() override {
        // The locale is set back before the base teardown, so a case's locale does not carry into
        // the tests that follow.
        std::setlocale(LC_ALL, "C.UTF-8");
        LoginTest::TearDown();
    }
};

// Every white-space character of Unicode goes, whatever the locale calls white space.
TEST_P(PasswordTrimTest, UnicodeWhiteSpaceIsTrimmedInEveryLocale) {
    const TrimCase& c = GetParam();
    // The case stops here if the system lacks the locale.
    ASSERT_NE(std::setlocale(LC_ALL, c.locale), nullptr);
    Recorder({"set", "password", "1234"});
    CVelmoraDlg& login = StartLogin();
    Click(login, kConnect);
    // Pasted: key presses carry no such characters.
    login.SetDlgItemText(kPasswordEdit, c.typed);
    Click(login, kLogin);
    // The login can only succeed if the characters at both ends were removed, since the recorder's
    // password is plain "1234".
    EXPECT_TRUE(login.LoggedIn());
    EXPECT_EQ(login.Password(), u"1234");
}

// Each case places Unicode space characters before the digits, after them, or on both sides. The
// cases run under the plain C locale and under C.UTF-8.
INSTANTIATE_TEST_SUITE_P(Spaces, PasswordTrimTest,
                         ::testing::Values(TrimCase{"IdeographicSpaceInC", "C", u"\u30001234\u2003"},
                                           TrimCase{"NoBreakSpaceInUtf8", "C.UTF-8", u"\u00A01234\u202F"},
                                           TrimCase{"NextLineAndTabInC", "C", u"\u0085\t1234"},
                                           TrimCase{"LineSeparatorInUtf8", "C.UTF-8", u"1234\u2028\u205F"}),
                         ::testing::PrintToStringParamName());

// Trace: once connected, a change with the recorder still attached keeps kMsgOpened. After detach,
// the first change reports kMsgLost because the recorder had been opened. A second change reports
// kMsgAbsent. After attach, kMsgPresent shows, but the recorder is not open, so a login gets
// kMsgNotOpened.
TEST_F(LoginTest, DeviceChangesFollowTheRecorder) {
    CVelmoraDlg& login = StartLogin();
    // Another device came or went; the recorder stays: nothing changes.
    Click(login, kConnect);
    DeviceChange();
    EXPECT_EQ(Status(), Msg(kMsgOpened));
    EXPECT_TRUE(login.DeviceOpened());

    Recorder({"detach"});
    DeviceChange();
    EXPECT_EQ(Status(), Msg(kMsgLost));
    EXPECT_FALSE(login.DevicePresent());
    DeviceChange();
    EXPECT_EQ(Status(), Msg(kMsgAbsent));

    Recorder({"attach"});
    DeviceChange();
    EXPECT_EQ(Status(), Msg(kMsgPresent));
    EXPECT_TRUE(login.DevicePresent());
    EXPECT_FALSE(login.DeviceOpened());
    // Found again: the recorder must be opened anew.
    TypeInto(login, kPasswordEdit, QStringLiteral("000000"));
    Click(login, kLogin);
    EXPECT_EQ(Status(), Msg(kMsgNotOpened));
}

TEST_F(LoginTest, PullingTheRecorderHidesTheBasicWindowButNotTheAdvancedOne) {
    CVelmoraDlg& login = StartLogin();
    ConnectAndLogIn(QStringLiteral("000000"));
    ASSERT_TRUE(Normal().IsWindowVisible());
    CMoreSettingDlg& more = *Normal().MoreSettingDlg();
    {
        // The PromptDriver exists only while the Setting click runs.
        PromptDriver prompts;
        Click(Normal(), ids::normal::kSetting);
    }
    ASSERT_TRUE(more.IsWindowVisible());
    // Pulling the recorder while logged in brings back the login window and hides the basic one.
    // The advanced window that was open stays up, and the session is closed.
    Recorder({"detach"});
    DeviceChange();
    EXPECT_TRUE(login.IsWindowVisible());
    EXPECT_FALSE(Normal().IsWindowVisible());
    EXPECT_TRUE(more.IsWindowVisible());
    EXPECT_EQ(Status(), Msg(kMsgLost));
    EXPECT_FALSE(login.DeviceOpened());
    EXPECT_FALSE(login.LoggedIn());

    // A language change then builds a hidden successor.
    ChooseComboItem(login, kLangCombo, 1);
    ASSERT_NE(Normal().MoreSettingDlg(), nullptr);
    EXPECT_FALSE(Normal().MoreSettingDlg()->IsWindowVisible());
}

TEST_F(LoginTest, LanguageChangeIsWrittenThenAppliedToEveryWindow) {
    CVelmoraDlg& login = StartLogin();
    Click(login, kConnect);
    // Choosing combo item 1 writes "langsel=1" to the language file and relabels every window in
    // German. It also clears the status line, and the advanced window stays hidden.
    ChooseComboItem(login, kLangCombo, 1);
    EXPECT_NE(ReadLangFile().find("langsel=1"), std::string::npos);
    EXPECT_EQ(login.GetDlgItemText(kConnect), U("Gerät verbinden"));
    EXPECT_EQ(Status(), u"");
    EXPECT_EQ(Normal().GetWindowText(), U("Grundeinstellungen"));
    EXPECT_EQ(Normal().GetDlgItemText(ids::normal::kReturn), U("Zurück"));
    EXPECT_EQ(Normal().MoreSettingDlg()->GetWindowText(), U("Erweiterte Einstellungen"));
    EXPECT_FALSE(Normal().MoreSettingDlg()->IsWindowVisible());
}

TEST_F(LoginTest, UnwritableFileKeepsTheOldLanguage) {
    CVelmoraDlg& login = StartLogin();
    // The file and its folder are made read-only so that writing the choice fails. Their rights
    // are given back before the check, so a skip still leaves them writable.
    std::filesystem::permissions(LangFile(), std::filesystem::perms::owner_read);
    std::filesystem::permissions(LangFile().parent_path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    ChooseComboItem(login, kLangCombo, 1);
    std::filesystem::permissions(LangFile().parent_path(), std::filesystem::perms::owner_all);
    std::filesystem::permissions(LangFile(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // If the choice was written anyway, the process could write regardless of the rights, and the
    // test cannot show the fallback.
    if (ReadLangFile().find("langsel=1") != std::string::npos)
        GTEST_SKIP() << "running with rights to write anyway";
    EXPECT_EQ(login.GetDlgItemText(kConnect), U("Connect device"));
}

TEST_F(LoginTest, CloseBoxWritesTheChoiceAndExitDoesNot) {
    for (const bool closeBox : {true, false}) {
        std::string content = ReadLangFile();
        const size_t at = content.find("langsel=");
        // Nine characters are replaced: "langsel=" plus one digit, so the stored value must be a
        // single character. If "langsel=" is missing, find returns npos and replace throws
        // std::out_of_range.
        content.replace(at, 9, "langsel=0");
        WriteLangFile(content);
        CVelmoraDlg login;
        // Trace: the file holds langsel=0 when the window opens, and another writer sets it to 1
        // meanwhile. Closing by the close box writes the window's own choice 0 back. Exit leaves
        // the other writer's 1.
        RunModal(login, [&] {
            // Someone else changes the file meanwhile.
            std::string changed = ReadLangFile();
            changed.replace(changed.find("langsel=0"), 9, "langsel=1");
            WriteLangFile(changed);
            if (closeBox) {
                CloseBox(login);
            } else {
                Click(login, kExit);
            }
        });
        EXPECT_NE(ReadLangFile().find(closeBox ? "langsel=0" : "langsel=1"), std::string::npos) << closeBox;
    }
}

TEST_F(LoginTest, StoredSelectionThatNamesNoLanguageShowsTheFirst) {
    for (const char* stored : {"7", "-1", "20"}) {
        std::string content = ReadLangFile();
        const size_t at = content.find("langsel=");
        // The value is replaced up to the end of its line, so values of more than one character
        // such as "-1" and "20" fit.
        content.replace(at, content.find('\n', at) - at, std::string("langsel=") + stored);
        WriteLangFile(content);
        CVelmoraDlg& login = StartLogin();
        // Each stored value falls back to the first entry: combo index 0 and the English labels on
        // both windows.
        EXPECT_EQ(login.GetDlgItemText(kConnect), U("Connect device")) << stored;
        EXPECT_EQ(login.ComboGetCurSel(kLangCombo), 0) << stored;
        EXPECT_EQ(Normal().GetDlgItemText(ids::normal::kReturn), U("Return")) << stored;
        login.DestroyWindow();
        m_login.reset();
    }
}

TEST_F(LoginTest, MissingMessageTextGivesTheErrorBoxAndTheWindowStaysUsable) {
    // The text table is cut off at the absent message, so that text is missing while kMsgPresent,
    // which comes before it, is still there. Starting with the recorder detached needs the missing
    // text and raises at least one error box. Connect while absent raises exactly one more. An
    // attach afterwards still shows its message.
    EndTextsAt(kFirstMessageText + kMsgAbsent);
    Recorder({"detach"});
    PromptDriver prompts;
    CVelmoraDlg& login = StartLogin();
    const int atStart = prompts.ErrorBoxes();
    EXPECT_GE(atStart, 1);
    Click(login, kConnect);
    EXPECT_EQ(prompts.ErrorBoxes(), atStart + 1);
    Recorder({"attach"});
    DeviceChange();
    EXPECT_EQ(Status(), Msg(kMsgPresent));
}

TEST_F(LoginTest, AboutBoxShowsTheSelectedLanguageWithLinks) {
    CVelmoraDlg& login = StartLogin();
    ChooseComboItem(login, kLangCombo, 1);
    std::u16string company, web, mail, label;
    // The singleShot runs inside the About box's modal loop, once the box is shown. It reads the
    // box's texts and closes it with OK, so SendSysCommand returns.
    QTimer::singleShot(0, [&] {
        CDialogEx* about = CDialogEx::FindVisibleDialog(ids::about::kTemplate);
        ASSERT_NE(about, nullptr);
        company = about->GetDlgItemText(ids::about::kCompanyName);
        web = about->GetDlgItemText(ids::about::kWebLink);
        mail = about->GetDlgItemText(ids::about::kMailLink);
        label = about->GetDlgItemText(ids::about::kCompanyLabel);
        SaveScreenshot(*about, "about");
        Click(*about, IDOK);
    });
    login.SendSysCommand(CVelmoraDlg::kAboutCommand);
    EXPECT_EQ(company, U("Tarvex Systems GmbH"));
    EXPECT_EQ(label, U("Firma:"));
    EXPECT_NE(web.find(u"<a href=\"www.tarvex.example\">www.tarvex.example</a>"), std::u16string::npos);
    EXPECT_NE(mail.find(u"<a href="), std::u16string::npos);
    EXPECT_EQ(DesktopServices::WebUrl(u"www.tarvex.example"), u"https://www.tarvex.example");
    EXPECT_EQ(DesktopServices::WebUrl(u"http://a.example"), u"http://a.example");
    EXPECT_EQ(DesktopServices::MailUrl(u"support@tarvex.example"), u"mailto:support@tarvex.example");
}

}  // namespace
