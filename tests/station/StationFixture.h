#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "tests/provision/ProvisionFixture.h"

class StationWindow;

// Failure messages show a window's texts as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// A station window on a fresh virtual recorder (unplugged), with a profile, a
// roster of ten rows VR101 … VR110 (with a column "officer": "Officer 101" …) and the audit log in a scratch
// folder.
class StationFixture : public ProvisionFixture {
protected:
    static constexpr char kProfile[] = "[parameters]\nresolution = 2\n";

    void SetUp() override;
    void TearDown() override;

    StationWindow& Window() { return *m_window; }
    // Closes and destroys the window before the test ends.
    void DestroyWindow() { m_window.reset(); }
    // Fills the set-up panel with the scratch folder's files and the factory password.
    void FillSetup();
    // Fills the set-up panel and starts the shift.
    void StartShift();
    // Presses "Start the shift" and waits until the inputs are checked; false after 30 s.
    bool PressStart();
    // Waits until the set-up panel has counted the store's rows; false after 30 s.
    bool StoreRowsCounted();
    // Processes the window's events until done() holds; false after 30 s.
    static bool WaitUntil(const std::function<bool()>& done);
    QString Prompt();

    // A fresh unit from the factory holding idText, its password changed when given.
    void PlugFresh(const std::string& idText, const std::string& password = kPassword);

private:
    std::unique_ptr<StationWindow> m_window;
};
