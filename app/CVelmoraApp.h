#pragma once

#include <string>

#include "platform/CWinApp.h"

// The application: one running copy per user and executable name, then the
// login window for the whole run.
class CVelmoraApp : public CWinApp {
public:
    // Shows why the language file cannot be used (missing, too large, no memory
    // left to read it) in a message box and ends the process with -1.
    static void ReportLanguageFileError(const std::u16string& message);
    // What a second start asks of the running copy: its visible window is
    // restored when minimised, raised and activated.
    static void BringVisibleWindowForward();

protected:
    bool InitInstance() override;
};
