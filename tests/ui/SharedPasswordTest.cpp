#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <memory>
#include <string>

#include "session/RecorderLock.h"
#include "tests/support/ProgramRun.h"
#include "tests/ui/UiTestEnv.h"
#include "ui/CNormalSettingsDlg.h"
#include "ui/CVelmoraDlg.h"

namespace {

using ids::login::kConnect;
using ids::login::kLogin;
using ids::login::kPasswordEdit;
using ids::login::kStatusLine;
using namespace ids::normal;

// "äöüäöü": six characters the recorder's code page holds, twelve bytes in UTF-8.
const std::u16string kUmlauts = u"\u00e4\u00f6\u00fc\u00e4\u00f6\u00fc";
const std::string kUmlautsUtf8 = "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc";
constexpr char kFactoryPassword[] = "000000";

// The windows and velmora-provision on one recorder, under a UTF-8 locale (the
// test main's): a password one program sets opens the recorder in the other.
class SharedPasswordTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
    }
    void TearDown() override {
        if (m_login) m_login->DestroyWindow();
        m_login.reset();
        UiTest::TearDown();
    }

    std::string WritePrivate(const std::string& name, const std::string& text) const {
        const std::string path = (WorkDir() / name).string();
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0) << path;
        EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size())) << path;
        close(fd);
        return path;
    }

    // velmora-provision with the given password file's text and arguments.
    ProgramRun Provision(const std::string& password, std::vector<std::string> args) const {
        std::vector<std::string> words = {VELMORA_PROVISION,
                                          "--lang",
                                          LangFile().string(),
                                          "--audit",
                                          (WorkDir() / "audit.jsonl").string(),
                                          "--password-file",
                                          WritePrivate("password", password + "\n")};
        words.insert(words.end(), args.begin(), args.end());
        return ProgramRun::Execute(words, (WorkDir() / "out").string(), (WorkDir() / "err").string());
    }

    // A fresh login window, the password pasted and Login pressed.
    CVelmoraDlg& LogIn(const std::u16string& password) {
        if (m_login) m_login->DestroyWindow();
        m_login = std::make_unique<CVelmoraDlg>();
        m_login->Create(nullptr);
        m_login->ShowWindow(SW_SHOW);
        Click(*m_login, kConnect);
        m_login->SetDlgItemText(kPasswordEdit, password);
        Click(*m_login, kLogin);
        return *m_login;
    }

private:
    std::unique_ptr<CVelmoraDlg> m_login;
};

TEST_F(SharedPasswordTest, APasswordSetByTheProvisioningProgramOpensTheRecorderInTheWindows) {
    const ProgramRun run =
        Provision(kFactoryPassword, {"--new-password-file", WritePrivate("new", kUmlautsUtf8 + "\n"), "apply",
                                     WritePrivate("p.toml", "")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(LogIn(kUmlauts).LoggedIn());
}

TEST_F(SharedPasswordTest, APasswordSetInTheWindowsOpensTheRecorderInTheProvisioningProgram) {
    CVelmoraDlg& login = LogIn(u"000000");
    ASSERT_TRUE(login.LoggedIn());
    CNormalSettingsDlg& normal = *login.NormalSettingsDlg();
    normal.SetDlgItemText(kOldPassword, u"000000");
    normal.SetDlgItemText(kNewPassword, kUmlauts);
    normal.SetDlgItemText(kConfirmPassword, kUmlauts);
    PromptDriver prompts;
    Click(normal, kModify);
    ASSERT_EQ(prompts.Seen().size(), 1U);

    // The windows are done with the recorder, as when they are closed.
    RecorderLock::Release();
    const ProgramRun run = Provision(kUmlautsUtf8, {"show"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
}

// A password with a character outside the code page cannot be the recorder's: the
// login fails without a call.
TEST_F(SharedPasswordTest, ALoginPasswordOutsideTheCodePageIsNotSent) {
    const std::string journalBefore = Recorder({"journal"});
    CVelmoraDlg& login = LogIn(u"00000\u03a9");
    EXPECT_FALSE(login.LoggedIn());
    EXPECT_EQ(login.GetDlgItemText(kStatusLine), U("Login failed. Check the password."));
    const std::string journal = Recorder({"journal"});
    EXPECT_EQ(journal.find("Login(", journalBefore.size()), std::string::npos) << journal;
}

}  // namespace
