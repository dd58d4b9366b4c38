#pragma once

#include "CWinApp.h"

// The application: one running copy per user and executable name, then the
// login window for the whole run.
class CVelmoraApp : public CWinApp {
public:
    // Shows "have not found file!" and ends the process with -1.
    static void ReportMissingLanguageFile();
    // What a second start asks of the running copy: its visible window is
    // restored when minimised, raised and activated.
    static void BringVisibleWindowForward();

protected:
    bool InitInstance() override;
};
