#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/CVelmoraApp.h"
#include "lang/CLangIni.h"
#include "lang/ProfileFile.h"
#include "tests/support/CaseName.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using testsupport::PrintTo;

// A private runtime folder, a recorder state folder and a working folder for the
// copies of the tool that a test starts.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Made());
        fs::create_directory(m_root / "runtime");
        fs::permissions(m_root / "runtime", fs::perms::owner_all);
        fs::create_directory(m_root / "recorder");
        fs::copy(VELMORA_DEMO_DIR, m_root / "work", fs::copy_options::recursive);
    }
    void TearDown() override {
        for (pid_t pid : m_children) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    pid_t Start(const fs::path& exe, const fs::path& workDir, std::vector<std::string> args = {}) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (m_withRuntimeFolder) {
                ::setenv("XDG_RUNTIME_DIR", (m_root / "runtime").c_str(), 1);
            } else {
                ::unsetenv("XDG_RUNTIME_DIR");
                ::setenv("TMPDIR", (m_root / "tmp").c_str(), 1);
                ::setenv("XDG_CACHE_HOME", (m_root / "cache").c_str(), 1);
            }
            ::setenv("VELMORA_RECORDER_DIR", (m_root / "recorder").c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            if (::chdir(workDir.c_str()) != 0) ::_exit(127);
            std::vector<char*> argv{const_cast<char*>(exe.c_str())};
            for (std::string& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
        m_children.push_back(pid);
        return pid;
    }

    // True when a running copy named name accepts connections on its socket
    // (a socket file left by a killed copy refuses them).
    bool Serving(const std::string& name) const {
        const fs::path folder = m_withRuntimeFolder ? m_root / "runtime" : m_root / "cache" / "velmora";
        const std::string path = (folder / (name + ".socket")).string();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return false;
        path.copy(address.sun_path, path.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool accepted =
            fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) ::close(fd);
        return accepted;
    }

    bool WaitUntilServing(const std::string& name) const {
        for (int i = 0; i < 200; ++i) {
            if (Serving(name)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The exit status of a child that must end by itself, or -1 if it keeps running.
    static int WaitForExit(pid_t pid) {
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    static bool Running(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }

    void ExpectSecondCopyEndsAndFirstGoesOn() {
        const pid_t first = Start(VELMORA_EXE, m_root / "work");
        ASSERT_TRUE(WaitUntilServing("velmora"));
        const pid_t second = Start(VELMORA_EXE, m_root / "work");
        EXPECT_EQ(WaitForExit(second), 0);
        EXPECT_TRUE(Running(first));
    }

    TempFolder m_folder{"velmora-app"};
    const fs::path m_root = m_folder.Path();
    std::vector<pid_t> m_children;
    // Without it, the copies look for the shared folder under m_root/tmp, then m_root/cache.
    bool m_withRuntimeFolder = true;
};

TEST_F(AppTest, SecondCopyEndsAtOnceAndTheFirstGoesOn) { ExpectSecondCopyEndsAndFirstGoesOn(); }

TEST_F(AppTest, KilledCopyLeavesNoLockBehind) {
    const pid_t first = Start(VELMORA_EXE, m_root / "work");
    ASSERT_TRUE(WaitUntilServing("velmora"));
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    m_children.clear();
    ASSERT_FALSE(Serving("velmora"));
    const pid_t next = Start(VELMORA_EXE, m_root / "work");
    ASSERT_TRUE(WaitUntilServing("velmora"));
    const pid_t another = Start(VELMORA_EXE, m_root / "work");
    EXPECT_EQ(WaitForExit(another), 0);
    EXPECT_TRUE(Running(next));
}

TEST_F(AppTest, ExecutablesWithDifferentNamesDoNotBlockEachOther) {
    const fs::path renamed = fs::path(VELMORA_EXE).parent_path() / "velmora-other-name";
    fs::copy_file(VELMORA_EXE, renamed, fs::copy_options::overwrite_existing);
    const pid_t first = Start(VELMORA_EXE, m_root / "work");
    const pid_t second = Start(renamed, m_root / "work");
    EXPECT_TRUE(WaitUntilServing("velmora"));
    EXPECT_TRUE(WaitUntilServing("velmora-other-name"));
    EXPECT_TRUE(Running(first));
    EXPECT_TRUE(Running(second));
    fs::remove(renamed);
}

// The lock is named after the program file, without its extension, whatever
// name started it.
TEST_F(AppTest, LockIsNamedAfterTheProgramFileWithoutItsExtension) {
    const fs::path link = m_root / "launcher-link.sh";
    fs::create_symlink(VELMORA_EXE, link);
    const fs::path withExtension = fs::path(VELMORA_EXE).parent_path() / "velmora-copy.bin";
    fs::copy_file(VELMORA_EXE, withExtension, fs::copy_options::overwrite_existing);
    const pid_t first = Start(link, m_root / "work");
    EXPECT_TRUE(WaitUntilServing("velmora"));
    const pid_t second = Start(withExtension, m_root / "work");
    EXPECT_TRUE(WaitUntilServing("velmora-copy"));
    EXPECT_FALSE(fs::exists(m_root / "runtime" / "launcher-link.sh.socket"));
    EXPECT_FALSE(fs::exists(m_root / "runtime" / "launcher-link.socket"));
    EXPECT_TRUE(Running(first));
    EXPECT_TRUE(Running(second));
    fs::remove(withExtension);
}

// The tool reads no command line: the toolkit's own options, a platform that does
// not exist and a reversed layout, neither stop it nor reach the toolkit.
TEST_F(AppTest, ToolkitOptionsOnTheCommandLineChangeNothing) {
    const pid_t tool = Start(VELMORA_EXE, m_root / "work", {"-platform", "nosuchplatform", "-reverse"});
    EXPECT_TRUE(WaitUntilServing("velmora"));
    EXPECT_TRUE(Running(tool));
}

// What the toolkit made of a command line, seen from inside the program.
class ToolkitView : public CWinApp {
public:
    QStringList arguments;
    QString platform;
    Qt::LayoutDirection direction = Qt::RightToLeft;

protected:
    bool InitInstance() override {
        arguments = QApplication::arguments();
        platform = QGuiApplication::platformName();
        direction = QGuiApplication::layoutDirection();
        return false;
    }
};

// VELMORA_TRACE makes the tool write its recorder calls to the support trace:
// the first is the look for a recorder when the login window opens.
TEST_F(AppTest, TheSupportTraceTakesTheToolsRecorderCalls) {
    const fs::path trace = m_root / "trace.log";
    ::setenv("VELMORA_TRACE", trace.c_str(), 1);
    Start(VELMORA_EXE, m_root / "work");
    ::unsetenv("VELMORA_TRACE");
    ASSERT_TRUE(WaitUntilServing("velmora"));
    std::string text;
    for (int i = 0; i < 200 && text.find('\n') == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream file(trace);
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(text.find("Check_Device_state() -> false"), std::string::npos) << text;
    EXPECT_EQ(fs::status(trace).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(ToolkitCommandLine, SeesOnlyTheProgramNameAndTheEnvironment) {
    const pid_t child = ChildProcess::Spawn([] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        char name[] = "velmora", platform[] = "-platform", minimal[] = "minimal", reverse[] = "-reverse";
        char* argv[] = {name, platform, minimal, reverse, nullptr};
        ToolkitView app;
        app.Run(4, argv);
        return app.arguments == QStringList{QStringLiteral("velmora")} &&
               app.platform == QStringLiteral("offscreen") && app.direction == Qt::LeftToRight;
    });
    EXPECT_TRUE(ChildProcess::Succeeded(child));
}

TEST(ProgramName, IsTheRunningProgramFileNotArgvZero) {
    EXPECT_EQ(CWinApp::ProgramName("/somewhere/else/launcher.sh"), "app_tests");
}

// Another user's file at the shared folder's name makes the tool use its cache folder.
TEST_F(AppTest, SharedFolderNameTakenStillStartsAndServes) {
    m_withRuntimeFolder = false;
    fs::create_directory(m_root / "tmp");
    const fs::path taken = m_root / "tmp" / ("velmora-" + std::to_string(::getuid()));
    fs::create_directory_symlink("/", taken);
    ExpectSecondCopyEndsAndFirstGoesOn();
}

// The real path of a language file the tool cannot use, in a child: the box
// names what is wrong and is answered, then the process ends with -1.
struct UnusableFileCase {
    const char* name;
    // Prepares the working folder; returns what the box's text must contain.
    std::vector<std::string> (*prepare)(const fs::path& work);
};

const UnusableFileCase kUnusableFileCases[] = {
    {"missing", [](const fs::path&) { return std::vector<std::string>{"have not found file!"}; }},
    // Sparse: larger than the limit, nothing written to disk.
    {"overTheSizeLimit",
     [](const fs::path& work) {
         fs::create_directory(work / "config");
         const fs::path file = work / "config" / "lang.ini";
         std::ofstream(file).put('[');
         const auto size = static_cast<off_t>(ProfileFile::kMaxFileBytes) + 1;
         if (::truncate(file.c_str(), size) != 0) return std::vector<std::string>{"truncate failed"};
         return std::vector<std::string>{file.string(), std::to_string(size) + " bytes"};
     }},
};

class UnusableLanguageFile : public AppTest, public ::testing::WithParamInterface<UnusableFileCase> {};

TEST_P(UnusableLanguageFile, ShowsTheBoxCreatesConfigAndEndsWithMinusOne) {
    const fs::path work = m_root / "empty";
    fs::create_directory(work);
    const std::vector<std::string> expected = GetParam().prepare(work);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(work.c_str()) != 0) ::_exit(127);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        int argc = 1;
        char name[] = "velmora";
        char* argv[] = {name, nullptr};
        QApplication application(argc, argv);
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&expected] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                if (!box || !box->isVisible()) continue;
                bool named = true;
                for (const std::string& part : expected)
                    named = named && box->text().contains(QString::fromStdString(part));
                // Only the expected box is answered: another one leaves the child hanging.
                if (named) box->button(QMessageBox::Ok)->click();
            }
        });
        answer.start(10);
        CLangIni::SetFileErrorHandler(CVelmoraApp::ReportLanguageFileError);
        CLangIni lang = CLangIni::Load();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_TRUE(fs::is_directory(work / "config"));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableLanguageFile, ::testing::ValuesIn(kUnusableFileCases),
                         ::testing::PrintToStringParamName());

}  // namespace
