/*
 * Implements the shared UI test base and its helpers. SetUp builds a temporary work folder from
 * the demo files, points the virtual recorder at a state folder inside it through an environment
 * variable, moves the process into the folder, then resets and attaches the recorder; TearDown
 * drains events and restores the old directory before the folder object is released. PromptDriver
 * polls on a 2 ms timer, so it finds prompts only while the window thread runs an event loop, such
 * as a modal dialog's. The free helpers act on widgets through Qt's own click, key and signal
 * calls.
 */
#include "tests/ui/UiTestEnv.h"

#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <regex>
#include <sstream>

#include "lang/CLangIni.h"
#include "platform/CDialogEx.h"
#include "platform/ModalLoops.h"
#include "recorder/RecorderControl.h"

namespace fs = std::filesystem;

void UiTest::SetUp() {
    m_folder = std::make_unique<TempFolder>("velmora-ui");
    ASSERT_TRUE(m_folder->Made());
    m_workDir = m_folder->Path();
    // Copies the demo files recursively into the new folder; the language file edits below then
    // change only this copy.
    fs::copy(DemoDir(), m_workDir, fs::copy_options::recursive);
    m_recorderDir = m_workDir / ".recorder";
    fs::create_directory(m_recorderDir);
    // Overwrites any earlier value, so each test's recorder state lives in its own folder.
    setenv("VELMORA_RECORDER_DIR", m_recorderDir.c_str(), 1);
    m_oldDir = fs::current_path();
    // Relative paths now resolve in the work folder; TearDown restores the old directory before
    // the folder object is released.
    fs::current_path(m_workDir);
    ModalLoops::ResetQuit();
    // reset before attach, so each test starts the recorder from a fresh state.
    Recorder({"reset"});
    Recorder({"attach"});
}

void UiTest::TearDown() {
    // Lets queued events run while the widgets and the work folder still exist.
    ProcessEvents();
    fs::current_path(m_oldDir);
    m_folder.reset();
}

fs::path UiTest::DemoDir() { return VELMORA_DEMO_DIR; }

std::string UiTest::ReadLangFile() const {
    std::ifstream in(LangFile(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void UiTest::WriteLangFile(const std::string& content) const {
    std::ofstream(LangFile(), std::ios::binary | std::ios::trunc) << content;
}

void UiTest::DropTexts(const std::vector<int>& indices) const {
    std::string content = ReadLangFile();
    for (int index : indices) {
        // The leading newline keeps index 7 from matching "17=" and leaves the preceding line's
        // end in place; e.g. "\n7=abc" goes whole. A key on the file's very first line is not
        // matched, and [^\n] also takes a trailing \r.
        content = std::regex_replace(content, std::regex("\n" + std::to_string(index) + "=[^\n]*"), "");
    }
    WriteLangFile(content);
}

void UiTest::EndTextsAt(int index) const {
    const std::string key = std::to_string(index);
    WriteLangFile(
        std::regex_replace(ReadLangFile(), std::regex("\n" + key + "=[^\r\n]*"), "\n" + key + "=end"));
}

std::string UiTest::Recorder(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    // Runs the control tool's entry point in-process with string streams, so its output comes back
    // as text and its error text goes into the failure message.
    const int status = RecorderControl::Main(args, out, err);
    // EXPECT, not ASSERT: a failing command is recorded but its output is still returned.
    EXPECT_EQ(status, 0) << err.str();
    return out.str();
}

std::string UiTest::RecorderField(const std::string& field) {
    const std::string status = Recorder({"status"});
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) {
        // Lines read "name=value"; values such as clock texts hold colons.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        // Leading spaces are trimmed from key and value, trailing ones are not; e.g. "
        // clock=12:00:05" gives "12:00:05" for field "clock".
        key.erase(0, key.find_first_not_of(' '));
        if (key != field) continue;
        std::string value = line.substr(equals + 1);
        value.erase(0, value.find_first_not_of(' '));
        return value;
    }
    // Returns an empty string after recording the failure, so the caller goes on.
    ADD_FAILURE() << "no field " << field << " in:\n" << status;
    return {};
}

struct PromptDriver::Timer {
    QTimer timer;
};

PromptDriver::PromptDriver(std::vector<Answer> answers)
    : m_answers(std::move(answers)), m_timer(std::make_unique<Timer>()) {
    // A prompt that opens inside a modal loop is found on that loop's next tick, at most about 2
    // ms later.
    m_timer->timer.setInterval(2);
    // The lambda captures this, which is why the driver cannot be copied.
    QObject::connect(&m_timer->timer, &QTimer::timeout, [this] { Poll(); });
    m_timer->timer.start();
}

PromptDriver::~PromptDriver() { m_timer->timer.stop(); }

// Past the end of the list every prompt gets OK; e.g. answers {Cancel} answer the first prompt
// with Cancel and the second with OK.
Answer PromptDriver::NextAnswer() { return m_next < m_answers.size() ? m_answers[m_next++] : Answer::Ok; }

namespace {

Rect RectOf(const QWidget* w) { return Rect{w->x(), w->y(), w->x() + w->width(), w->y() + w->height()}; }

void AnswerPrompt(CDialogEx& prompt, Answer answer) {
    QWidget* window = prompt.Widget();
    switch (answer) {
    case Answer::Ok:
        // Clicks the real button, so the dialog's own handlers run as for an operator's press.
        static_cast<QPushButton*>(prompt.DlgItemWidget(IDOK))->click();
        break;
    case Answer::Cancel:
        static_cast<QPushButton*>(prompt.DlgItemWidget(IDCANCEL))->click();
        break;
    case Answer::Enter:
        // The key goes to the focused control if there is one, else to the window, as a real
        // keystroke would.
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Return);
        break;
    case Answer::Escape:
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
        break;
    case Answer::Close:
        window->close();
        break;
    }
}

}  // namespace

void PromptDriver::Poll() {
    // Error boxes are looked for first and at most one is handled per tick; the caution prompt is
    // examined only when no message box is shown.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(top);
        if (!box || !box->isVisible()) continue;
        SeenPrompt seen;
        seen.errorBox = true;
        seen.message = box->text().toStdU16String();
        m_seen.push_back(seen);
        if (m_onPrompt) m_onPrompt(seen);
        // Error boxes are closed with OK and do not use up an answer from the list.
        box->button(QMessageBox::Ok)->click();
        return;
    }
    // Found by its template id, the one CCautionDlg uses.
    CDialogEx* prompt = CDialogEx::FindVisibleDialog(ids::caution::kTemplate);
    if (!prompt) return;
    SeenPrompt seen;
    seen.title = prompt->GetWindowText();
    seen.message = prompt->GetDlgItemText(ids::caution::kMessage);
    seen.okText = prompt->GetDlgItemText(IDOK);
    seen.cancelText = prompt->GetDlgItemText(IDCANCEL);
    seen.cancelVisible = prompt->IsDlgItemVisible(IDCANCEL);
    seen.client = prompt->GetClientRect();
    // RectOf gives each button's position within its parent, right and bottom being left plus
    // width and top plus height.
    seen.ok = RectOf(prompt->DlgItemWidget(IDOK));
    seen.cancel = RectOf(prompt->DlgItemWidget(IDCANCEL));
    m_seen.push_back(seen);
    if (m_onPrompt) m_onPrompt(seen);
    AnswerPrompt(*prompt, NextAnswer());
}

std::vector<std::u16string> PromptDriver::Messages() const {
    std::vector<std::u16string> messages;
    for (const SeenPrompt& seen : m_seen) messages.push_back(seen.errorBox ? u"<error>" : seen.message);
    return messages;
}

int PromptDriver::ErrorBoxes() const {
    return static_cast<int>(
        std::count_if(m_seen.begin(), m_seen.end(), [](const SeenPrompt& s) { return s.errorBox; }));
}

void Click(CDialogEx& dialog, int id) {
    auto* button = qobject_cast<QPushButton*>(dialog.DlgItemWidget(id));
    ASSERT_NE(button, nullptr) << "no button " << id;
    button->click();
}

void TypeInto(CDialogEx& dialog, int id, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(dialog.DlgItemWidget(id));
    ASSERT_NE(edit, nullptr) << "no edit " << id;
    // Cleared first, then typed as key events, so the edit handles real key presses.
    edit->clear();
    QTest::keyClicks(edit, text);
}

void ChooseComboItem(CDialogEx& dialog, int id, int index) {
    auto* combo = qobject_cast<QComboBox*>(dialog.DlgItemWidget(id));
    ASSERT_NE(combo, nullptr) << "no combo " << id;
    combo->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices;
    // emitting it here runs the handlers a real choice would.
    emit combo->activated(index);
}

void PressKey(CDialogEx& dialog, int qtKey) {
    QWidget* window = dialog.Widget();
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, static_cast<Qt::Key>(qtKey));
}

void CloseBox(CDialogEx& dialog) { dialog.Widget()->close(); }

// Handles pending events for up to 50 ms, then returns even if more remain.
void ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

void SaveScreenshot(CDialogEx& dialog, const std::string& name) {
    const fs::path folder = fs::path(VELMORA_BUILD_DIR) / "screenshots";
    fs::create_directories(folder);
    const bool visible = dialog.IsWindowVisible();
    // A hidden window is shown only for the picture and hidden again afterwards.
    if (!visible) dialog.Widget()->show();
    ProcessEvents();
    dialog.Widget()->grab().save(QString::fromStdString((folder / (name + ".png")).string()));
    if (!visible) dialog.Widget()->hide();
}

int RunModal(CDialogEx& dialog, const std::function<void()>& body) {
    // Queued with a zero timer so body runs once DoModal's loop is running; the captured reference
    // stays valid because DoModal returns only after that loop ends.
    QTimer::singleShot(0, [&] { body(); });
    return dialog.DoModal();
}

std::u16string U(const char* utf8) { return QString::fromUtf8(utf8).toStdU16String(); }
