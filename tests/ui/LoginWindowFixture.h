#pragma once

#include <QString>
#include <memory>

#include "tests/ui/UiTestEnv.h"
#include "ui/CNormalSettingsDlg.h"
#include "ui/CVelmoraDlg.h"

// A test with the login window built, shown, and taken down after it, against
// the virtual recorder of UiTest.
class LoginWindowFixture : public UiTest {
protected:
    void TearDown() override;

    // Builds and shows the login window, of a test's own class when one is given.
    template <class Window = CVelmoraDlg>
    Window& StartLogin() {
        auto window = std::make_unique<Window>();
        Window& started = *window;
        m_login = std::move(window);
        m_loginCreated = m_login->Create(nullptr);
        m_login->ShowWindow(SW_SHOW);
        return started;
    }
    // Whether the last StartLogin built its window.
    bool LoginCreated() const { return m_loginCreated; }
    // Connect, the password, Login; true when the basic window took over.
    bool ConnectAndLogIn(const QString& password);
    void DeviceChange();

    CVelmoraDlg& Login() const { return *m_login; }
    CNormalSettingsDlg& Normal() const { return *m_login->NormalSettingsDlg(); }

    std::unique_ptr<CVelmoraDlg> m_login;

private:
    bool m_loginCreated = false;
};
