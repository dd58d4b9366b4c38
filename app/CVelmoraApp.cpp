/*
 * Starts the application: a second copy asks the running one to raise its window and then quits.
 * Otherwise language-file errors are routed to a message box, an optional support trace is started
 * and the login dialog runs modally. InitInstance always returns false, so the run ends once that
 * dialog closes.
 */
#include "app/CVelmoraApp.h"

#include <cstdlib>
#include <iostream>

#include "lang/CLangIni.h"
#include "platform/DeviceWatcher.h"
#include "platform/MessageBox.h"
#include "platform/SingleInstance.h"
#include "session/CallTrace.h"
#include "ui/CVelmoraDlg.h"

void CVelmoraApp::BringVisibleWindowForward() {
    for (CDialogEx* dialog : CDialogEx::AllDialogs()) {
        if (dialog->IsWindowVisible()) dialog->ShowWindow(SW_RESTORE);
    }
}

void CVelmoraApp::ReportLanguageFileError(const std::u16string& message) {
    AfxMessageBox(message);
    std::exit(-1);
}

bool CVelmoraApp::InitInstance() {
    SingleInstance instance(AppName());
    if (!instance.TryLock()) {
        instance.AskRunningCopyToRaise();
        // Returning false ends this copy without opening any window.
        return false;
    }
    instance.ListenForRaise(BringVisibleWindowForward);
    CLangIni::SetFileErrorHandler(ReportLanguageFileError);
    // The support trace is asked for from a terminal: an unusable file is said there,
    // and the tool runs on without it.
    if (std::string problem; !CallTrace::StartFromEnvironment(problem)) {
        std::cerr << "velmora: no support trace: " << problem << '\n';
    }
    // Kept alive until DoModal returns, so it covers the whole login session.
    DeviceWatcher watcher;
    CVelmoraDlg dlg;
    // The dialog lives on the stack, so the main-window pointer is cleared before it goes out of
    // scope.
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return false;
}
