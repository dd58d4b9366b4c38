#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "station/ShiftInputs.h"

class BackgroundCall;
class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// The shift's set-up: profile, roster, audit log, operator and password, all
// checked before any recorder is touched, every fault listed. The inputs are
// loaded and the store asked on threads of their own, so that a slow server or
// a busy store never holds up the window. The password is
// taken from its field when the shift starts and the field emptied.
class SetupPanel : public QWidget {
public:
    using StartHandler = std::function<void(std::unique_ptr<ShiftInputs>)>;

    SetupPanel(std::vector<std::string> languageFiles, StartHandler onStart, QWidget* parent = nullptr);

    // Checks the inputs and lists the faults, or the profile's values.
    void Check();
    // Checks them and starts the shift when there is no fault.
    void Start();
    // True while the inputs are being loaded for Check or Start.
    bool Loading() const;

    QLineEdit& ProfileField() { return *m_profile; }
    QLineEdit& RosterField() { return *m_roster; }
    QLineEdit& AuditField() { return *m_audit; }
    QLineEdit& OperatorField() { return *m_operator; }
    QLineEdit& PasswordField() { return *m_password; }
    QLineEdit& NewPasswordField() { return *m_newPassword; }
    QCheckBox& AssignNextBox() { return *m_assignNext; }
    QCheckBox& StoreRosterBox() { return *m_storeRoster; }
    // The store's rows counted: "142 free rows of 200".
    QLabel& StoreRows() { return *m_storeRows; }
    QRadioButton& EmbeddedStoreButton() { return *m_embedded; }
    QRadioButton& ServerStoreButton() { return *m_server; }
    QLineEdit& ServerUriField() { return *m_uri; }
    QPushButton& CheckButton() { return *m_check; }
    QPushButton& StartButton() { return *m_start; }
    QListWidget& Findings() { return *m_findings; }

protected:
    // The store's rows are counted again each time the panel comes back.
    void showEvent(QShowEvent* event) override;

private:
    ShiftSettings Settings() const;
    // The server's URI when one is chosen.
    std::optional<std::string> StoreUri() const;
    void ShowStoreRows();
    // Loads the inputs off the window thread; then starts the shift when asked.
    void Load(bool start);
    void Loaded(std::unique_ptr<ShiftInputs> inputs, const std::vector<std::string>& faults, bool start);
    void AddStoreRosterRow(QFormLayout& form);
    void AddStoreRows(QFormLayout& form);
    void ListFaults(const std::vector<std::string>& faults);
    void ListProfile(const ShiftInputs& inputs);
    // A path field with a button that opens the file dialog.
    void AddFileRow(QFormLayout& form, const QString& label, QLineEdit*& field, const QStringList& filters);

    std::vector<std::string> m_languageFiles;
    StartHandler m_onStart;
    QLineEdit* m_profile;
    QLineEdit* m_roster;
    QCheckBox* m_storeRoster;
    QLabel* m_storeRows;
    QCheckBox* m_assignNext;
    QRadioButton* m_embedded;
    QRadioButton* m_server;
    QLineEdit* m_uri;
    QLineEdit* m_audit;
    QLineEdit* m_operator;
    QLineEdit* m_password;
    QLineEdit* m_newPassword;
    QListWidget* m_findings;
    QPushButton* m_check;
    QPushButton* m_start;
    QLabel* m_findingsTitle;
    BackgroundCall* m_counting;
    BackgroundCall* m_loading;
    // The store's rows were asked for again while they were being counted.
    bool m_countAgain = false;
};
