#include "platform/CWinApp.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string_view>

#include "platform/GuardedApplication.h"
#include "platform/MessageBox.h"
#include "platform/ModalLoops.h"

namespace {

// What the kernel adds to the link of a program file replaced while it runs.
constexpr std::string_view kDeletedSuffix = " (deleted)";

}  // namespace

std::string CWinApp::ProgramName(const char* argv0) {
    std::error_code error;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (exe.ends_with(kDeletedSuffix)) exe.resize(exe.size() - kDeletedSuffix.size());
    if (error || exe.empty()) exe = argv0 && *argv0 ? argv0 : "velmora";
    return std::filesystem::path(exe).stem().string();
}

int CWinApp::Run(int argc, char** argv) {
    const char* argv0 = argc > 0 ? argv[0] : nullptr;
    m_appName = ProgramName(argv0);
    // The program reads no command line: the toolkit gets the program's name
    // alone, so that options such as -platform or -reverse change nothing (its
    // environment variables still apply).
    std::string programName = argv0 && *argv0 ? argv0 : m_appName;
    int toolkitArgc = 1;
    char* toolkitArgv[] = {programName.data(), nullptr};
    GuardedApplication application(toolkitArgc, toolkitArgv);
    QApplication::setApplicationName(QString::fromStdString(m_appName));
    QApplication::setQuitOnLastWindowClosed(false);
    // Texts are converted with the code set of the environment's locale.
    std::setlocale(LC_ALL, "");
    try {
        InitInstance();
    } catch (const std::bad_alloc&) {
        // Outside every window's handlers (building the first window): nothing to go on with.
        ShowOutOfMemoryError();
        return EXIT_FAILURE;
    }
    return ModalLoops::QuitCode();
}
