/*
 * Builds the set-up form and runs two kinds of background work through BackgroundCall: m_loading
 * checks the inputs for Check and Start, and m_counting counts the chosen store's rows for the
 * label beside the store-roster box. Each worker lambda returns a Finish callable, and only that
 * callable touches the widgets. A count asked for while one is still running sets m_countAgain, so
 * the finished count is thrown away and a fresh one begins. When Start's inputs load with no
 * fault, the password fields are emptied and ownership of the inputs passes to the StartHandler.
 */
#include "station/SetupPanel.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "provision/OperatorName.h"
#include "provision/StoreCommands.h"
#include "station/BackgroundCall.h"
#include "station/DisplayText.h"
#include "station/LargeType.h"
#include "station/StoreChoice.h"
#include "store/StoreLocation.h"

namespace {

// Offered after each file row's own filter, so a file with another extension can still be chosen.
constexpr char kAllFiles[] = "All files (*)";

std::string Utf8(const QLineEdit& field) { return field.text().toStdString(); }

// The accessible name is the only name a screen reader gets for a field. This matters most for
// fields that sit inside a layout row rather than beside a form label.
QLineEdit* NamedField(QWidget* parent, const QString& name) {
    auto* field = new QLineEdit(parent);
    field->setAccessibleName(name);
    return field;
}

}  // namespace

// m_profile and m_roster start as null and are only set by AddFileRow, so nothing may use them
// before the two AddFileRow calls below.
SetupPanel::SetupPanel(std::vector<std::string> languageFiles, StartHandler onStart, QWidget* parent)
    : QWidget(parent),
      m_languageFiles(std::move(languageFiles)),
      m_onStart(std::move(onStart)),
      m_profile(nullptr),
      m_roster(nullptr),
      m_storeRoster(new QCheckBox(QStringLiteral("Use the s&tore's roster instead of a file"), this)),
      m_storeRows(new QLabel(this)),
      m_assignNext(new QCheckBox(QStringLiteral("Give each recorder the ne&xt free row"), this)),
      m_embedded(new QRadioButton(this)),
      m_server(new QRadioButton(QStringLiteral("PostgreS&QL server:"), this)),
      m_uri(NamedField(this, QStringLiteral("PostgreSQL connection URI"))),
      m_audit(NamedField(this, QStringLiteral("Audit log"))),
      m_operator(NamedField(this, QStringLiteral("Operator"))),
      m_password(NamedField(this, QStringLiteral("Password"))),
      m_newPassword(NamedField(this, QStringLiteral("New password"))),
      m_findings(new QListWidget(this)),
      m_check(new QPushButton(QStringLiteral("&Check"), this)),
      m_start(new QPushButton(QStringLiteral("&Start the shift"), this)),
      m_findingsTitle(new QLabel(this)),
      m_counting(new BackgroundCall(this)),
      m_loading(new BackgroundCall(this)) {
    auto* title = new QLabel(QStringLiteral("Set up the shift"), this);
    LargeType::Apply(*title, LargeType::kReason, true);
    auto* form = new QFormLayout;
    AddFileRow(*form, QStringLiteral("&Profile:"), m_profile,
               {QStringLiteral("Profiles (*.toml)"), QString::fromLatin1(kAllFiles)});
    AddFileRow(*form, QStringLiteral("&Roster:"), m_roster,
               {QStringLiteral("Rosters: CSV and Unicode text (*.csv *.txt)"),
                QString::fromLatin1(kAllFiles)});
    // Must come after the roster's AddFileRow, because it connects the store-roster box to
    // m_roster, which is null until then.
    AddStoreRosterRow(*form);
    form->addRow(QString(), m_assignNext);
    AddStoreRows(*form);
    form->addRow(QStringLiteral("&Audit log:"), m_audit);
    form->addRow(QStringLiteral("&Operator:"), m_operator);
    form->addRow(QStringLiteral("Pass&word:"), m_password);
    form->addRow(QStringLiteral("&New password (optional):"), m_newPassword);
    // Both fields are masked and stop taking input at kMaxPasswordLength. ShiftInputs still checks
    // the length in decoded characters.
    for (QLineEdit* secret : {m_password, m_newPassword}) {
        secret->setEchoMode(QLineEdit::Password);
        secret->setMaxLength(static_cast<int>(ShiftInputs::kMaxPasswordLength));
    }
    m_assignNext->setAccessibleName(QStringLiteral("Give each recorder the next free row"));
    // Pre-filled from AuditLog's default path and OperatorName's account name, so the operator
    // usually only types the password.
    m_audit->setText(QString::fromStdString(AuditLog::DefaultPath()));
    m_operator->setText(QString::fromStdString(OperatorName::OfAccount()));
    m_findingsTitle->setText(QStringLiteral("Findings:"));
    m_findingsTitle->setBuddy(m_findings);
    m_findings->setAccessibleName(QStringLiteral("Findings"));
    m_check->setAccessibleName(QStringLiteral("Check"));
    m_start->setAccessibleName(QStringLiteral("Start the shift"));
    // Pressing Enter in a field starts the shift rather than only checking it.
    m_start->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_check);
    buttons->addWidget(m_start);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addWidget(m_findingsTitle);
    // Stretch factor 1 gives the findings list all the spare height.
    layout->addWidget(m_findings, 1);
    layout->addLayout(buttons);
    connect(m_check, &QPushButton::clicked, this, [this] { Check(); });
    connect(m_start, &QPushButton::clicked, this, [this] { Start(); });
}

void SetupPanel::AddStoreRosterRow(QFormLayout& form) {
    m_storeRoster->setAccessibleName(QStringLiteral("Use the store's roster instead of a file"));
    m_storeRows->setTextFormat(Qt::PlainText);
    m_storeRows->setAccessibleDescription(QStringLiteral("Rows in the store"));
    auto* row = new QHBoxLayout;
    row->addWidget(m_storeRoster);
    row->addWidget(m_storeRows, 1);
    form.addRow(QString(), row);
    // While the box is checked the roster field is disabled, and Settings leaves roster empty
    // whatever the field still holds.
    connect(m_storeRoster, &QCheckBox::toggled, m_roster, &QWidget::setDisabled);
}

void SetupPanel::AddStoreRows(QFormLayout& form) {
    const QString path = DisplayText::Of(StoreLocation::DefaultSqlitePath());
    // A '&' in the path is shown as itself, not taken as the key to press.
    m_embedded->setText(QStringLiteral("E&mbedded: ") +
                        QString(path).replace(QLatin1Char('&'), QStringLiteral("&&")));
    m_embedded->setAccessibleName(QStringLiteral("Embedded: ") + path);
    // The embedded store is the default, so StoreUri gives nullopt and the URI field stays
    // disabled until the server button is chosen.
    m_embedded->setChecked(true);
    m_server->setAccessibleName(QStringLiteral("PostgreSQL server"));
    m_uri->setPlaceholderText(QStringLiteral("postgresql://host/database?user=role"));
    m_uri->setEnabled(false);
    auto* server = new QHBoxLayout;
    server->addWidget(m_server);
    server->addWidget(m_uri, 1);
    auto* caption = new QLabel(QStringLiteral("Store:"), this);
    form.addRow(caption, m_embedded);
    form.addRow(QString(), server);
    connect(m_server, &QRadioButton::toggled, m_uri, &QWidget::setEnabled);
    // Fires both when the server button is chosen and when it is left for the embedded one, so
    // either change recounts the rows.
    connect(m_server, &QRadioButton::toggled, this, [this](bool chosen) {
        if (chosen) m_uri->setFocus();
        ShowStoreRows();
    });
    // A new count runs only once the URI field loses focus or Enter is pressed, not on each key.
    connect(m_uri, &QLineEdit::editingFinished, this, [this] { ShowStoreRows(); });
}

// Trimmed, but it may be empty. An empty or malformed URI is caught by IsServerUri in
// ShowStoreRows and in ShiftInputs::OpenStore.
std::optional<std::string> SetupPanel::StoreUri() const {
    if (!m_server->isChecked()) return std::nullopt;
    return m_uri->text().trimmed().toStdString();
}

// Counted on a connection of its own: the shift's is opened when it starts.
void SetupPanel::ShowStoreRows() {
    const std::optional<std::string> uri = StoreUri();
    // True only when the server is chosen but its text is not a server URI, for example an empty
    // field. With the embedded store, uri is nullopt and this is false.
    const bool uriMissing = uri && !StoreChoice::IsServerUri(*uri);
    m_storeRows->setText(uriMissing ? QStringLiteral("(enter the server's URI)")
                                    : QStringLiteral("(counting the store's rows…)"));
    // The placeholder text is already set, so the label never shows the count for the previous
    // store choice.
    if (m_counting->Busy()) {
        // The count at hand is of the store chosen before: asked again when it ends.
        m_countAgain = true;
        return;
    }
    // No count is started for an unusable URI; the label keeps asking for one.
    if (uriMissing) return;
    // The option is captured by value, so the worker never reads the widgets. An empty string
    // stands for the embedded store, as in ShiftInputs::OpenStore.
    m_counting->Run([this, option = uri.value_or("")]() -> BackgroundCall::Finish {
        QString counted;
        try {
            const std::unique_ptr<Store> store = StoreCommands::Open(option);
            // The store opened here is closed when the unique_ptr leaves the try, before the
            // Finish runs.
            counted = QString::fromStdString(StoreRoster(store->Rows()).Describe());
        } catch (const std::exception& error) {
            counted = QStringLiteral("(") + DisplayText::Of(StoreChoice::Reason(error.what())) +
                      QStringLiteral(")");
        }
        // std::exchange clears the flag as it reads it. A stale count is dropped and a new one
        // starts, so only the latest choice of store is ever shown.
        return [this, counted] {
            if (std::exchange(m_countAgain, false)) {
                ShowStoreRows();
                return;
            }
            m_storeRows->setText(counted);
        };
    });
}

// The base class handles the event first, then the label is refreshed each time the panel becomes
// visible, for example on return from a shift.
void SetupPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowStoreRows();
}

void SetupPanel::AddFileRow(QFormLayout& form, const QString& label, QLineEdit*& field,
                            const QStringList& filters) {
    // For example, "&Profile:" becomes "Profile". That name is the field's accessible name and
    // also forms "Choose the profile".
    const QString name = QString(label).remove(QLatin1Char('&')).remove(QLatin1Char(':'));
    field = NamedField(this, name);
    auto* choose = new QPushButton(QStringLiteral("Choose…"), this);
    choose->setAccessibleName(QStringLiteral("Choose the ") + name.toLower());
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    layout->addWidget(choose);
    // The field parameter is a reference to a member pointer, so its current value is copied here
    // for the lambda to capture.
    QLineEdit* edit = field;
    connect(choose, &QPushButton::clicked, this, [this, edit, name, filters] {
        // The dialog opens at the field's current path and is not modal. It deletes itself on
        // close, and a chosen file is written straight into the field.
        auto* dialog = new QFileDialog(this, QStringLiteral("Choose the ") + name.toLower(), edit->text());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilters(filters);
        connect(dialog, &QFileDialog::fileSelected, edit, &QLineEdit::setText);
        dialog->open();
    });
    auto* caption = new QLabel(label, this);
    caption->setBuddy(field);
    form.addRow(caption, row);
}

ShiftSettings SetupPanel::Settings() const {
    ShiftSettings settings;
    settings.profile = Utf8(*m_profile);
    settings.storeRoster = m_storeRoster->isChecked();
    // A checked store-roster box wins over any path left in the disabled roster field.
    if (!settings.storeRoster) settings.roster = Utf8(*m_roster);
    settings.storeUri = StoreUri();
    settings.assignNext = m_assignNext->isChecked();
    settings.auditLog = Utf8(*m_audit);
    settings.operatorName = Utf8(*m_operator);
    settings.password = Utf8(*m_password);
    settings.newPassword = Utf8(*m_newPassword);
    settings.languageFiles = m_languageFiles;
    return settings;
}

void SetupPanel::Check() { Load(false); }

void SetupPanel::Start() { Load(true); }

bool SetupPanel::Loading() const { return m_loading->Busy(); }

// Check and Start differ only in start. Both build the inputs fully, so Start with faults behaves
// exactly like Check.
void SetupPanel::Load(bool start) {
    // A second press meanwhile is not taken; the buttons keep the focus.
    if (m_loading->Busy()) return;
    // Copied, not moved, so that the typed passwords are overwritten here and
    // the worker's copy there.
    ShiftSettings typed = Settings();
    auto settings = std::make_shared<ShiftSettings>(typed);
    // The panel's own copy is overwritten at once; the worker's copy is overwritten after
    // ShiftInputs::Load has read it.
    typed.ForgetPasswords();
    m_loading->Run([this, settings, start]() -> BackgroundCall::Finish {
        auto faults = std::make_shared<std::vector<std::string>>();
        // Shared, as a Finish is copied; the inputs go to the shift when it starts.
        auto inputs = std::make_shared<std::unique_ptr<ShiftInputs>>();
        try {
            *inputs = ShiftInputs::Load(*settings, *faults);
        } catch (const std::exception& error) {
            // ShiftInputs::Load catches only the errors it expects, so anything else ends up here
            // as a single fault. inputs stays null, and Loaded then lists the faults.
            faults->push_back(std::string("The inputs could not be checked: ") + error.what());
        }
        settings->ForgetPasswords();
        return [this, inputs, faults, start] { Loaded(std::move(*inputs), *faults, start); };
    });
    m_findingsTitle->setText(QStringLiteral("Checking…"));
    m_findings->clear();
}

// Load returns inputs only when faults is empty, so a non-null inputs here means nothing needs
// putting right.
void SetupPanel::Loaded(std::unique_ptr<ShiftInputs> inputs, const std::vector<std::string>& faults,
                        bool start) {
    if (!inputs) {
        ListFaults(faults);
        return;
    }
    ListProfile(*inputs);
    // Check stops at listing the profile. Start empties both password fields before handing the
    // inputs over, so the typed passwords remain only inside ShiftInputs.
    if (!start) return;
    m_password->clear();
    m_newPassword->clear();
    m_onStart(std::move(inputs));
}

void SetupPanel::ListFaults(const std::vector<std::string>& faults) {
    // The count leads the title, for example "3 to put right before the shift:".
    m_findingsTitle->setText(QStringLiteral("%1 to put right before the shift:").arg(faults.size()));
    m_findings->clear();
    for (const std::string& fault : faults)
        m_findings->addItem(QStringLiteral("\u2718 ") + DisplayText::Of(fault));
    m_findings->setAccessibleDescription(m_findingsTitle->text());
}

void SetupPanel::ListProfile(const ShiftInputs& inputs) {
    m_findingsTitle->setText(QStringLiteral("No faults. Each recorder gets:"));
    m_findings->clear();
    for (const std::string& line : inputs.ProfileLines()) m_findings->addItem(DisplayText::Of(line));
    // Merging the roster file may have changed the store's rows, so this description also replaces
    // the label's count.
    if (const StoreRoster* roster = inputs.ShiftRoster()) {
        m_findings->addItem(QStringLiteral("numbers: from the roster, ") +
                            QString::fromStdString(roster->Describe()));
        m_storeRows->setText(QString::fromStdString(roster->Describe()));
        // A count still going began before the roster was merged: it is made again.
        if (m_counting->Busy()) m_countAgain = true;
    }
    m_findings->setAccessibleDescription(m_findingsTitle->text());
}
