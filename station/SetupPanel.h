#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "station/ShiftInputs.h"

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The shift's set-up: profile, roster, audit log, operator and password, all
// checked before any recorder is touched, every fault listed. The password is
// taken from its field when the shift starts and the field emptied.
class SetupPanel : public QWidget {
public:
    using StartHandler = std::function<void(std::unique_ptr<ShiftInputs>)>;

    SetupPanel(std::vector<std::string> languageFiles, StartHandler onStart, QWidget* parent = nullptr);

    // Checks the inputs and lists the faults, or the profile's values; true when
    // there is no fault.
    bool Check();
    void Start();

    QLineEdit& ProfileField() { return *m_profile; }
    QLineEdit& RosterField() { return *m_roster; }
    QLineEdit& AuditField() { return *m_audit; }
    QLineEdit& OperatorField() { return *m_operator; }
    QLineEdit& PasswordField() { return *m_password; }
    QLineEdit& NewPasswordField() { return *m_newPassword; }
    QCheckBox& AssignNextBox() { return *m_assignNext; }
    QPushButton& StartButton() { return *m_start; }
    QListWidget& Findings() { return *m_findings; }

private:
    ShiftSettings Settings() const;
    void ListFaults(const std::vector<std::string>& faults);
    void ListProfile(const ShiftInputs& inputs);
    // A path field with a button that opens the file dialog.
    void AddFileRow(QFormLayout& form, const QString& label, QLineEdit*& field, const QString& filter);

    std::vector<std::string> m_languageFiles;
    StartHandler m_onStart;
    QLineEdit* m_profile;
    QLineEdit* m_roster;
    QCheckBox* m_assignNext;
    QLineEdit* m_audit;
    QLineEdit* m_operator;
    QLineEdit* m_password;
    QLineEdit* m_newPassword;
    QListWidget* m_findings;
    QPushButton* m_check;
    QPushButton* m_start;
    QLabel* m_findingsTitle;
};
