#include "station/SetupPanel.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "station/AccountName.h"
#include "station/DisplayText.h"
#include "station/LargeType.h"

namespace {

std::string Utf8(const QLineEdit& field) { return field.text().toStdString(); }

QLineEdit* NamedField(QWidget* parent, const QString& name) {
    auto* field = new QLineEdit(parent);
    field->setAccessibleName(name);
    return field;
}

}  // namespace

SetupPanel::SetupPanel(std::vector<std::string> languageFiles, StartHandler onStart, QWidget* parent)
    : QWidget(parent),
      m_languageFiles(std::move(languageFiles)),
      m_onStart(std::move(onStart)),
      m_profile(nullptr),
      m_roster(nullptr),
      m_assignNext(new QCheckBox(QStringLiteral("Give each recorder the ne&xt free row"), this)),
      m_audit(NamedField(this, QStringLiteral("Audit log"))),
      m_operator(NamedField(this, QStringLiteral("Operator"))),
      m_password(NamedField(this, QStringLiteral("Password"))),
      m_newPassword(NamedField(this, QStringLiteral("New password"))),
      m_findings(new QListWidget(this)),
      m_check(new QPushButton(QStringLiteral("&Check"), this)),
      m_start(new QPushButton(QStringLiteral("&Start the shift"), this)),
      m_findingsTitle(new QLabel(this)) {
    auto* title = new QLabel(QStringLiteral("Set up the shift"), this);
    LargeType::Apply(*title, LargeType::kReason, true);
    auto* form = new QFormLayout;
    AddFileRow(*form, QStringLiteral("&Profile:"), m_profile, QStringLiteral("Profiles (*.toml)"));
    AddFileRow(*form, QStringLiteral("&Roster:"), m_roster, QStringLiteral("Rosters (*.csv)"));
    form->addRow(QString(), m_assignNext);
    form->addRow(QStringLiteral("&Audit log:"), m_audit);
    form->addRow(QStringLiteral("&Operator:"), m_operator);
    form->addRow(QStringLiteral("Pass&word:"), m_password);
    form->addRow(QStringLiteral("&New password (optional):"), m_newPassword);
    for (QLineEdit* secret : {m_password, m_newPassword}) {
        secret->setEchoMode(QLineEdit::Password);
        secret->setMaxLength(static_cast<int>(ShiftInputs::kMaxPasswordLength));
    }
    m_assignNext->setAccessibleName(QStringLiteral("Give each recorder the next free row"));
    m_audit->setText(QString::fromStdString(AuditLog::DefaultPath()));
    m_operator->setText(QString::fromStdString(AccountName::Current()));
    m_findingsTitle->setText(QStringLiteral("Findings:"));
    m_findingsTitle->setBuddy(m_findings);
    m_findings->setAccessibleName(QStringLiteral("Findings"));
    m_check->setAccessibleName(QStringLiteral("Check"));
    m_start->setAccessibleName(QStringLiteral("Start the shift"));
    m_start->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_check);
    buttons->addWidget(m_start);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addWidget(m_findingsTitle);
    layout->addWidget(m_findings, 1);
    layout->addLayout(buttons);
    connect(m_check, &QPushButton::clicked, this, [this] { Check(); });
    connect(m_start, &QPushButton::clicked, this, [this] { Start(); });
}

void SetupPanel::AddFileRow(QFormLayout& form, const QString& label, QLineEdit*& field,
                            const QString& filter) {
    const QString name = QString(label).remove(QLatin1Char('&')).remove(QLatin1Char(':'));
    field = NamedField(this, name);
    auto* choose = new QPushButton(QStringLiteral("Choose…"), this);
    choose->setAccessibleName(QStringLiteral("Choose the ") + name.toLower());
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    layout->addWidget(choose);
    QLineEdit* edit = field;
    connect(choose, &QPushButton::clicked, this, [this, edit, name, filter] {
        const QString path =
            QFileDialog::getOpenFileName(this, QStringLiteral("Choose the ") + name.toLower(), edit->text(),
                                         filter);
        if (!path.isEmpty()) edit->setText(path);
    });
    auto* caption = new QLabel(label, this);
    caption->setBuddy(field);
    form.addRow(caption, row);
}

ShiftSettings SetupPanel::Settings() const {
    ShiftSettings settings;
    settings.profile = Utf8(*m_profile);
    settings.roster = Utf8(*m_roster);
    settings.assignNext = m_assignNext->isChecked();
    settings.auditLog = Utf8(*m_audit);
    settings.operatorName = Utf8(*m_operator);
    settings.password = Utf8(*m_password);
    settings.newPassword = Utf8(*m_newPassword);
    settings.languageFiles = m_languageFiles;
    return settings;
}

bool SetupPanel::Check() {
    std::vector<std::string> faults;
    ShiftSettings settings = Settings();
    const auto inputs = ShiftInputs::Load(settings, faults);
    settings.password.assign(settings.password.size(), '\0');
    settings.newPassword.assign(settings.newPassword.size(), '\0');
    if (!inputs) {
        ListFaults(faults);
        return false;
    }
    ListProfile(*inputs);
    return true;
}

void SetupPanel::Start() {
    std::vector<std::string> faults;
    ShiftSettings settings = Settings();
    auto inputs = ShiftInputs::Load(settings, faults);
    settings.password.assign(settings.password.size(), '\0');
    settings.newPassword.assign(settings.newPassword.size(), '\0');
    if (!inputs) {
        ListFaults(faults);
        return;
    }
    m_password->clear();
    m_newPassword->clear();
    ListProfile(*inputs);
    m_onStart(std::move(inputs));
}

void SetupPanel::ListFaults(const std::vector<std::string>& faults) {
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
    if (const Roster* roster = inputs.ShiftRoster()) {
        m_findings->addItem(QStringLiteral("numbers: from the roster, %1 rows").arg(roster->Rows().size()));
    }
    m_findings->setAccessibleDescription(m_findingsTitle->text());
}
