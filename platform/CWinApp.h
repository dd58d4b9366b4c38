#pragma once

#include <string>

class CDialogEx;

// The application object: builds the toolkit's application, then hands over to
// InitInstance, which runs the program's main window.
class CWinApp {
public:
    CWinApp() = default;
    virtual ~CWinApp() = default;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Returns the process's exit code. Of the command line only the program's
    // name is used; the rest is ignored.
    int Run(int argc, char** argv);
    // The executable's file name without its extension: it names the single-instance lock.
    const std::string& AppName() const { return m_appName; }
    // The real program file's name (/proc/self/exe, whatever link or argv[0]
    // started it) without its extension; argv0's when the link cannot be read.
    static std::string ProgramName(const char* argv0);

    CDialogEx* m_pMainWnd = nullptr;

protected:
    virtual bool InitInstance() = 0;

private:
    std::string m_appName;
};
