/*
 * Implements the dialog base class on Qt widgets: each CDialogEx is in a process-wide registry
 * from construction to destruction, and its window is a DialogWidget built from its resource
 * template. Create only marks a modeless window pending; setters issued meanwhile are queued by
 * Deferred and replayed in order by BuildPending, which every getter triggers. DoModal builds at
 * once, runs a nested event loop registered with ModalLoops and returns the EndDialog result or
 * IDCANCEL. Handlers run through Guarded, so a std::exception is reported instead of escaping into
 * the event loop.
 */
#include "platform/CDialogEx.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <algorithm>
#include <new>
#include <stdexcept>

#include "platform/CStatic.h"
#include "platform/DialogWidget.h"
#include "platform/LinkMarkup.h"
#include "platform/MessageBox.h"
#include "platform/ModalLoops.h"
#include "platform/ProgramIcon.h"
#include "platform/StaticWidget.h"

namespace {

// Function-local statics, so the registry and observer exist whenever the first dialog is
// constructed.
std::vector<CDialogEx*>& Registry() {
    static std::vector<CDialogEx*> dialogs;
    return dialogs;
}

CDialogEx::DestroyObserver& Observer() {
    static CDialogEx::DestroyObserver observer;
    return observer;
}

// Grows with each show; among visible dialogs the one with the highest serial counts as frontmost.
unsigned long long g_shownSerial = 0;

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

template <class T>
T* As(QWidget* widget) {
    return qobject_cast<T*>(widget);
}

}  // namespace

CDialogEx::CDialogEx(int templateId) : m_templateId(templateId) { Registry().push_back(this); }

CDialogEx::~CDialogEx() {
    if (m_widget) m_widget->Detach();
    m_widget.reset();
    auto& dialogs = Registry();
    // Erase-remove takes out every entry for this dialog, so AllDialogs and FrontmostVisible never
    // return it once destroyed.
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
}

// A window without an owner, and one that asks for a task-bar entry, is an
// ordinary top-level window; the others stay with their owner's window.
bool CDialogEx::BuildWindow(CDialogEx* parent, const CDialogEx* owner) {
    // Fails when the template id is unknown or a window, built or pending, already exists.
    if (!res::FindTemplate(m_templateId) || IsWindow()) return false;
    m_parent = parent;
    m_placed = false;
    MakeWidget(owner);
    return true;
}

void CDialogEx::MakeWidget(const CDialogEx* owner) {
    const res::DialogTemplate& t = *res::FindTemplate(m_templateId);
    // E.g. a template with appWindow set, no owner, or an owner whose widget is still unbuilt
    // yields a top-level window; only otherwise does BelongTo tie it to the owner's widget.
    const bool topLevel = t.appWindow || !owner || !owner->m_widget;
    m_widget = std::make_unique<DialogWidget>(*this, t, topLevel);
    if (!topLevel) m_widget->BelongTo(*owner->m_widget);
}

// A hidden window's widgets cost most of the start and may never be shown: they
// wait until something needs them.
bool CDialogEx::Create(CDialogEx* parent) {
    // m_modal false makes OnClose hide the window instead of cancelling.
    m_modal = false;
    if (!res::FindTemplate(m_templateId) || IsWindow()) return false;
    m_parent = parent;
    m_placed = false;
    m_buildPending = true;
    // OnInitDialog runs while the build is pending, so its setters queue through Deferred instead
    // of building the widgets.
    Guarded([this] { OnInitDialog(); });
    return true;
}

bool CDialogEx::Deferred(std::function<void()> call) {
    // False once built or destroyed, and the caller then performs the call itself.
    if (!m_buildPending) return false;
    m_pendingCalls.push_back(std::move(call));
    return true;
}

void CDialogEx::BuildPending() {
    if (!m_buildPending) return;
    // The owner's window first, so that this one belongs to it as if built at once.
    if (m_parent) m_parent->BuildPending();
    // Cleared before MakeWidget and the replay, so replayed setters act on the widget instead of
    // queueing again, and a nested BuildPending returns at once.
    m_buildPending = false;
    MakeWidget(m_parent);
    const std::vector<std::function<void()>> calls = std::move(m_pendingCalls);
    m_pendingCalls.clear();
    for (const auto& call : calls) call();
}

int CDialogEx::DoModal() {
    m_modal = true;
    m_ended = false;
    m_result = -1;
    // The frontmost visible dialog other than this one becomes the owner, and having one makes the
    // window application-modal.
    const CDialogEx* owner = FrontmostVisible(this);
    if (!BuildWindow(nullptr, owner)) return -1;
    if (owner) m_widget->setWindowModality(Qt::ApplicationModal);
    // A window whose initialisation failed opens where the toolkit puts it.
    const bool initialised = Guarded([this] { OnInitDialog(); });
    // Skipped when OnInitDialog already called EndDialog, when a quit is pending, or when the
    // window is gone.
    if (!m_ended && !ModalLoops::QuitReceived() && m_widget) {
        if (initialised) PlaceOnScreen(owner);
        m_widget->show();
        MarkShown();
        RunModalLoop();
    }
    // A dialog that ends without EndDialog, e.g. after a quit, returns IDCANCEL.
    const int result = m_ended ? m_result : IDCANCEL;
    DestroyWindow();
    return result;
}

void CDialogEx::RunModalLoop() {
    // Registered with ModalLoops while it runs; m_loop lets EndDialog exit it.
    QEventLoop loop;
    m_loop = &loop;
    ModalLoops::Push(&loop);
    if (!m_ended) loop.exec();
    ModalLoops::Pop(&loop);
    m_loop = nullptr;
}

void CDialogEx::DestroyWindow() {
    if (!IsWindow()) return;
    // The observer hears of the destroy before OnDestroy runs and before the widget is taken away.
    if (Observer()) Observer()(*this);
    Guarded([this] { OnDestroy(); });
    // Queued calls of a window never built are dropped, so a pending window is destroyed without
    // its widgets ever being built.
    m_buildPending = false;
    m_pendingCalls.clear();
    if (!m_widget) return;
    // Taken out first: the handlers the hiding triggers see no window.
    const std::unique_ptr<DialogWidget> widget = std::move(m_widget);
    widget->Detach();
    widget->hide();
}

void CDialogEx::EndDialog(int result) {
    // The window hides at once; a running modal loop is told to return, and DoModal then destroys
    // the window.
    m_result = result;
    m_ended = true;
    if (m_widget) m_widget->hide();
    if (m_loop) m_loop->exit(0);
}

// A pending window counts as existing, so Create cannot run twice before the build.
bool CDialogEx::IsWindow() const { return m_widget != nullptr || m_buildPending; }

// True when the handler completes; a std::exception is reported through ShowOutOfMemoryError or
// ShowInvalidArgumentError and swallowed, while other exceptions still propagate.
bool CDialogEx::Guarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const std::bad_alloc&) {
        // Memory ran out: the handler stops there, what it freed is back, the window goes on.
        ShowOutOfMemoryError();
        return false;
    } catch (const std::exception&) {
        // An improper argument stops the handler; the window goes on.
        ShowInvalidArgumentError();
        return false;
    }
}

bool CDialogEx::PreTranslate(const MSG& msg) {
    bool swallowed = false;
    // A handler that throws counts as not having swallowed the message.
    Guarded([&] { swallowed = PreTranslateMessage(msg); });
    return swallowed;
}

void CDialogEx::MarkShown() { m_shownSerial = ++g_shownSerial; }

// A dialog shown later wins, e.g. serial 7 over serial 5, whatever the registry order.
CDialogEx* CDialogEx::FrontmostVisible(const CDialogEx* except) {
    CDialogEx* best = nullptr;
    for (CDialogEx* dialog : Registry()) {
        if (dialog == except || !dialog->IsWindowVisible()) continue;
        if (!best || dialog->m_shownSerial > best->m_shownSerial) best = dialog;
    }
    return best;
}

void CDialogEx::PlaceOnScreen(const CDialogEx* owner) {
    // Placed once per window life: m_placed resets only in BuildWindow and Create, so later shows
    // keep whatever position the window has.
    if (m_placed || !m_widget) return;
    m_placed = true;
    QRect area;
    if (owner && owner->m_widget && owner->m_widget->isVisible()) {
        area = owner->m_widget->geometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    // With no visible owner and no primary screen, the toolkit's placement stays.
    if (area.isNull()) return;
    const QSize size = m_widget->size();
    // E.g. a 400x300 window over an area centred at (960,540) moves to (760,390).
    m_widget->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void CDialogEx::SetWindowText(const std::u16string& text) {
    // Setters like this queue themselves while the build is pending and replay through the same
    // method afterwards.
    if (Deferred([this, text] { SetWindowText(text); })) return;
    if (m_widget) m_widget->setWindowTitle(Q(text));
}

std::u16string CDialogEx::GetWindowText() const {
    // Getters build a pending window first, so they read real widget state even though they are
    // const.
    BuildPending();
    return m_widget ? m_widget->windowTitle().toStdU16String() : std::u16string();
}

void CDialogEx::ShowWindow(int command) {
    // Hiding never forces a build; any other command builds the window and shows it.
    if (command == SW_HIDE) {
        if (Deferred([this] { ShowWindow(SW_HIDE); })) return;
        if (m_widget) m_widget->hide();
        return;
    }
    BuildPending();
    if (!m_widget) return;
    // Clears only the minimised flag, so a maximised or full-screen state stays.
    if (command == SW_RESTORE) m_widget->setWindowState(m_widget->windowState() & ~Qt::WindowMinimized);
    PlaceOnScreen(nullptr);
    m_widget->show();
    m_widget->raise();
    // Asks the window manager to activate the window (_NET_ACTIVE_WINDOW on X11),
    // which focus-stealing prevention lets through, unlike a focus change of our own.
    m_widget->activateWindow();
    MarkShown();
}

bool CDialogEx::IsWindowVisible() const { return m_widget && m_widget->isVisible(); }

void CDialogEx::UpdateWindow() {
    if (m_widget && m_widget->isVisible()) m_widget->repaint();
}

void CDialogEx::SetIcon(int iconId) {
    if (Deferred([this, iconId] { SetIcon(iconId); })) return;
    if (m_widget) m_widget->setWindowIcon(ProgramIcon::Load(iconId));
}

Rect CDialogEx::GetClientRect() const {
    BuildPending();
    if (!m_widget) return {};
    return Rect{0, 0, m_widget->width(), m_widget->height()};
}

void CDialogEx::AppendSystemMenuItem(unsigned commandId, const std::u16string& text) {
    if (Deferred([this, commandId, text] { AppendSystemMenuItem(commandId, text); })) return;
    if (m_widget) m_widget->AddMenuCommand(commandId, Q(text));
}

QWidget* CDialogEx::Widget() const {
    BuildPending();
    return m_widget.get();
}

QWidget* CDialogEx::DlgItemWidget(int id) const {
    BuildPending();
    return m_widget ? m_widget->Control(id) : nullptr;
}

void CDialogEx::SetDlgItemText(int id, const std::u16string& text) {
    if (Deferred([this, id, text] { SetDlgItemText(id, text); })) return;
    QWidget* control = DlgItemWidget(id);
    // Each control type takes the text where it shows it; a StaticWidget in the Link role takes it
    // as link markup, and it is checked before the plain QLabel case.
    if (auto* button = As<QPushButton>(control)) {
        button->setText(Q(text));
    } else if (auto* group = As<QGroupBox>(control)) {
        group->setTitle(Q(text));
    } else if (auto* edit = As<QLineEdit>(control)) {
        edit->setText(Q(text));
    } else if (auto* combo = As<QComboBox>(control)) {
        combo->setEditText(Q(text));
    } else if (auto* link = dynamic_cast<StaticWidget*>(control);
               link && link->GetRole() == StaticWidget::Role::Link) {
        link->SetLinkMarkup(Q(text));
    } else if (auto* label = As<QLabel>(control)) {
        label->setText(Q(text));
    } else {
        // An id with no control, or an unknown control type, changes nothing and reports no
        // caption change.
        return;
    }
    m_widget->CaptionChanged(id, LinkMarkup::ToPlainText(Q(text)));
}

std::u16string CDialogEx::GetDlgItemText(int id) const {
    QWidget* control = DlgItemWidget(id);
    QString text;
    if (auto* button = As<QPushButton>(control)) {
        text = button->text();
    } else if (auto* group = As<QGroupBox>(control)) {
        text = group->title();
    } else if (auto* edit = As<QLineEdit>(control)) {
        text = edit->text();
    } else if (auto* combo = As<QComboBox>(control)) {
        text = combo->currentText();
    } else if (auto* label = As<QLabel>(control)) {
        text = label->text();
    }
    return text.toStdU16String();
}

void CDialogEx::LimitText(int id, int maxChars) {
    if (Deferred([=, this] { LimitText(id, maxChars); })) return;
    if (auto* edit = As<QLineEdit>(DlgItemWidget(id))) edit->setMaxLength(maxChars);
}

void CDialogEx::ShowDlgItem(int id, bool show) {
    if (Deferred([=, this] { ShowDlgItem(id, show); })) return;
    if (QWidget* control = DlgItemWidget(id)) control->setVisible(show);
}

bool CDialogEx::IsDlgItemVisible(int id) const {
    QWidget* control = DlgItemWidget(id);
    // isHidden, not isVisible: a control counts as shown even while its dialog is hidden.
    return control && !control->isHidden();
}

void CDialogEx::EnableDlgItem(int id, bool enable) {
    if (Deferred([=, this] { EnableDlgItem(id, enable); })) return;
    if (QWidget* control = DlgItemWidget(id)) control->setEnabled(enable);
}

bool CDialogEx::IsDlgItemEnabled(int id) const {
    QWidget* control = DlgItemWidget(id);
    return control && control->isEnabled();
}

void CDialogEx::MoveDlgItem(int id, const Rect& rect, bool repaint) {
    if (Deferred([=, this] { MoveDlgItem(id, rect, repaint); })) return;
    QWidget* control = DlgItemWidget(id);
    if (!control) return;
    control->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    if (repaint) control->repaint();
}

void CDialogEx::SubclassDlgItem(int id, CStatic& control) {
    if (Deferred([this, id, &control] { SubclassDlgItem(id, control); })) return;
    if (auto* label = dynamic_cast<StaticWidget*>(DlgItemWidget(id))) label->Bind(&control);
}

void CDialogEx::ComboResetContent(int id) {
    if (Deferred([=, this] { ComboResetContent(id); })) return;
    if (auto* combo = As<QComboBox>(DlgItemWidget(id))) {
        // QSignalBlocker keeps these programmatic changes from emitting the combo's change
        // signals.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->setCurrentIndex(-1);
    }
}

void CDialogEx::ComboAddString(int id, const std::u16string& text) {
    if (Deferred([=, this] { ComboAddString(id, text); })) return;
    auto* combo = As<QComboBox>(DlgItemWidget(id));
    if (!combo) return;
    const QSignalBlocker block(combo);
    // E.g. with no selection and edit text "ab", the item is added, the selection goes back to -1
    // and "ab" is restored.
    const int selected = combo->currentIndex();
    const QString edit = combo->currentText();
    combo->addItem(Q(text));
    // Adding an item selects nothing: the toolkit would select the first one.
    if (selected < 0) {
        combo->setCurrentIndex(-1);
        combo->setEditText(edit);
    }
}

void CDialogEx::ComboSetCurSel(int id, int index) {
    if (Deferred([=, this] { ComboSetCurSel(id, index); })) return;
    auto* combo = As<QComboBox>(DlgItemWidget(id));
    if (!combo) return;
    const QSignalBlocker block(combo);
    // An index outside 0..count-1 clears the selection; e.g. index 3 in a three-item box gives -1.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

int CDialogEx::ComboGetCurSel(int id) const {
    auto* combo = As<QComboBox>(DlgItemWidget(id));
    return combo ? combo->currentIndex() : -1;
}

int CDialogEx::ComboGetCount(int id) const {
    auto* combo = As<QComboBox>(DlgItemWidget(id));
    return combo ? combo->count() : 0;
}

std::u16string CDialogEx::ComboGetItemText(int id, int index) const {
    auto* combo = As<QComboBox>(DlgItemWidget(id));
    return combo ? combo->itemText(index).toStdU16String() : std::u16string();
}

void CDialogEx::ComboSetEditReadOnly(int id) {
    if (Deferred([=, this] { ComboSetEditReadOnly(id); })) return;
    auto* combo = As<QComboBox>(DlgItemWidget(id));
    if (combo && combo->lineEdit()) combo->lineEdit()->setReadOnly(true);
}

void CDialogEx::ComboClearEdit(int id) {
    if (Deferred([=, this] { ComboClearEdit(id); })) return;
    auto* combo = As<QComboBox>(DlgItemWidget(id));
    // Deletes only the selected part of the edit text; with no selection nothing changes.
    if (combo && combo->lineEdit() && combo->lineEdit()->hasSelectedText()) combo->lineEdit()->del();
}

void CDialogEx::SliderSetRange(int id, int minimum, int maximum, bool redraw) {
    if (Deferred([=, this] { SliderSetRange(id, minimum, maximum, redraw); })) return;
    auto* slider = As<QSlider>(DlgItemWidget(id));
    if (!slider) return;
    const QSignalBlocker block(slider);
    // The page step follows: e.g. a range of 0 to 100 steps by 20, a range of 0 to 3 by 1.
    slider->setRange(minimum, maximum);
    // Page Up and Page Down step a fifth of the range, as a trackbar does.
    slider->setPageStep(std::max(1, (maximum - minimum) / 5));
    if (redraw) slider->repaint();
}

void CDialogEx::SliderSetTicFreq(int id, int frequency) {
    if (Deferred([=, this] { SliderSetTicFreq(id, frequency); })) return;
    if (auto* slider = As<QSlider>(DlgItemWidget(id))) slider->setTickInterval(frequency);
}

void CDialogEx::SliderSetPos(int id, int position) {
    if (Deferred([=, this] { SliderSetPos(id, position); })) return;
    auto* slider = As<QSlider>(DlgItemWidget(id));
    if (!slider) return;
    const QSignalBlocker block(slider);
    // With signals blocked, only the user's moves are reported as value changes.
    slider->setValue(position);
    slider->repaint();
}

int CDialogEx::SliderGetPos(int id) const {
    auto* slider = As<QSlider>(DlgItemWidget(id));
    return slider ? slider->value() : 0;
}

intptr_t CDialogEx::SendMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
    intptr_t result = 0;
    Guarded([&] { result = WindowProc(message, wParam, lParam); });
    return result;
}

void CDialogEx::SendSysCommand(unsigned commandId) {
    Guarded([&] { OnSysCommand(commandId); });
}

// A copy, so callers may create or destroy dialogs while iterating it.
std::vector<CDialogEx*> CDialogEx::AllDialogs() { return Registry(); }

CDialogEx* CDialogEx::FindVisibleDialog(int templateId) {
    for (CDialogEx* dialog : Registry()) {
        // The first match in construction order.
        if (dialog->m_templateId == templateId && dialog->IsWindowVisible()) return dialog;
    }
    return nullptr;
}

void CDialogEx::SetDestroyObserver(DestroyObserver observer) { Observer() = std::move(observer); }

bool CDialogEx::OnInitDialog() {
    DoDataExchange();
    FocusFirstTabStop();
    return true;
}

// The default button takes the focus where there is one (Enter then presses it),
// else the first tab stop.
void CDialogEx::FocusFirstTabStop() {
    if (Deferred([=, this] { FocusFirstTabStop(); })) return;
    if (!m_widget) return;
    QWidget* first = nullptr;
    // Direct children in the toolkit's child order; e.g. an edit followed by the default OK button
    // gives the focus to OK.
    for (QWidget* child : m_widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!(child->focusPolicy() & Qt::TabFocus) || child->isHidden() || !child->isEnabled()) continue;
        if (auto* button = As<QPushButton>(child); button && button->isDefault()) {
            first = button;
            break;
        }
        if (!first) first = child;
    }
    if (first) first->setFocus();
}

void CDialogEx::DoDataExchange() {}

// Only IDOK and IDCANCEL have default actions; other ids do nothing here.
void CDialogEx::OnButtonClicked(int id) {
    if (id == IDOK) OnOK();
    if (id == IDCANCEL) OnCancel();
}

void CDialogEx::OnOK() { EndDialog(IDOK); }

void CDialogEx::OnCancel() { EndDialog(IDCANCEL); }

// The close button cancels a modal dialog but only hides a modeless one, whose window stays built.
void CDialogEx::OnClose() {
    if (m_modal) {
        OnCancel();
    } else {
        ShowWindow(SW_HIDE);
    }
}

void CDialogEx::OnDestroy() {}

void CDialogEx::OnSelChange(int) {}

void CDialogEx::OnHScroll() {}

void CDialogEx::OnSysCommand(unsigned) {}

void CDialogEx::OnLinkClicked(int, const std::u16string&) {}

bool CDialogEx::PreTranslateMessage(const MSG&) { return false; }

intptr_t CDialogEx::WindowProc(unsigned, uintptr_t, intptr_t) { return 0; }
