/*
 * Takes down the login window after each test and provides the shared steps of logging in and of
 * announcing a device change.
 */
#include "tests/ui/LoginWindowFixture.h"

#include "platform/Messages.h"
#include "res/ControlIds.h"

void LoginWindowFixture::TearDown() {
    // The window is destroyed before the object is freed, and the base teardown runs last.
    if (m_login) m_login->DestroyWindow();
    m_login.reset();
    UiTest::TearDown();
}

bool LoginWindowFixture::ConnectAndLogIn(const QString& password) {
    Click(*m_login, ids::login::kConnect);
    TypeInto(*m_login, ids::login::kPasswordEdit, password);
    Click(*m_login, ids::login::kLogin);
    return Normal().IsWindowVisible() && !m_login->IsWindowVisible();
}

void LoginWindowFixture::DeviceChange() { m_login->SendMessage(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0); }
