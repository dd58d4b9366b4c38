/*
 * Checks that exceptions thrown during event handling become error boxes instead of ending the
 * process. One test throws from a dialog's system-command handler, then checks the matching box
 * text and that the same dialog handles the next command. The other throws out of a plain object's
 * event handler that the toolkit calls directly.
 */
#include <QCoreApplication>
#include <QEvent>
#include <functional>
#include <new>
#include <stdexcept>

#include "platform/MessageBox.h"
#include "tests/support/CaseName.h"
#include "tests/ui/UiTestEnv.h"
#include "ui/CAboutDlg.h"

namespace {

using testsupport::PrintTo;

// A window whose system-menu handler fails the way the case says.
class FailingDialog : public CDialogEx {
public:
    // Built on the about dialog's template; the behaviour under test comes from the handler passed
    // in.
    explicit FailingDialog(std::function<void()> fail)
        : CDialogEx(CAboutDlg::kTemplateId), m_fail(std::move(fail)) {}

protected:
    void OnSysCommand(unsigned) override { m_fail(); }

private:
    std::function<void()> m_fail;
};

struct HandlerFailure {
    const char* name;
    std::function<void()> fail;
    // Expected message of the single box.
    const char16_t* box;
};

const HandlerFailure kHandlerFailures[] = {
    {"outOfMemory", [] { throw std::bad_alloc(); }, kOutOfMemoryText},
    {"improperArgument", [] { throw std::out_of_range("index"); }, kInvalidArgumentText},
};

class HandlerFailureTest : public UiTest, public ::testing::WithParamInterface<HandlerFailure> {};

// The handler stops, its box says why, and the window's next handler runs.
TEST_P(HandlerFailureTest, ShowsItsBoxAndTheWindowGoesOn) {
    int calls = 0;
    FailingDialog dialog([&] {
        // Only the first call fails, so the second send shows whether the window still handles
        // commands.
        if (++calls == 1) GetParam().fail();
    });
    PromptDriver driver;
    dialog.SendSysCommand(0x10);
    dialog.SendSysCommand(0x10);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(driver.Seen().size(), 1u);
    EXPECT_TRUE(driver.Seen()[0].errorBox);
    EXPECT_EQ(driver.Seen()[0].message, GetParam().box);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandlerFailureTest, ::testing::ValuesIn(kHandlerFailures),
                         ::testing::PrintToStringParamName());

// An object the toolkit delivers events to directly, outside every window handler.
class FailingReceiver : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) throw std::bad_alloc();
        return QObject::event(event);
    }
};

TEST_F(UiTest, MemoryRunningOutInAnyEventShowsTheBoxInsteadOfEndingTheProcess) {
    FailingReceiver receiver;
    PromptDriver driver;
    QEvent event(QEvent::User);
    // The delivery reports the event as not handled, and one out-of-memory box is shown.
    EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &event));
    ASSERT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(driver.Seen()[0].message, kOutOfMemoryText);
}

}  // namespace
