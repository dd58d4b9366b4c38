#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "provision/ApplyRun.h"
#include "provision/AuditLog.h"
#include "provision/ItemTexts.h"
#include "provision/Profile.h"
#include "provision/Roster.h"
#include "station/StoreRoster.h"

// What the operator enters in the set-up panel.
struct ShiftSettings {
    std::string profile;
    std::string roster;  // empty: the recorders keep their numbers, unless storeRoster
    // The rows the store holds already give the numbers, without a file.
    bool storeRoster = false;
    // A PostgreSQL server's connection URI; none: the embedded store.
    std::optional<std::string> storeUri;
    bool assignNext = false;
    std::string auditLog;
    std::string operatorName;
    std::string password;
    std::string newPassword;  // empty: the password stays
    // Where the item texts may be, the first that exists is read; none is fine.
    std::vector<std::string> languageFiles;

    // Overwrites the passwords where they are held.
    void ForgetPasswords();
};

// Everything a shift needs, loaded and checked before any recorder is touched.
// Holds the passwords in memory only, until Forget() or its end.
class ShiftInputs {
public:
    static constexpr size_t kMaxPasswordLength = 6;

    // The inputs, or nothing with every fault found listed in faults.
    static std::unique_ptr<ShiftInputs> Load(const ShiftSettings& settings, std::vector<std::string>& faults);
    ~ShiftInputs();
    ShiftInputs(const ShiftInputs&) = delete;
    ShiftInputs& operator=(const ShiftInputs&) = delete;

    const ApplyRequest& Request() const { return m_request; }
    const ItemTexts& Texts() const { return m_texts; }
    const AuditLog& Audit() const { return m_audit; }
    const Profile& ShiftProfile() const { return *m_profile; }
    // The store's roster as the shift began, the file merged; none when the
    // recorders keep their numbers.
    const StoreRoster* ShiftRoster() const { return m_storeRoster ? &*m_storeRoster : nullptr; }
    // The roster's other columns: the file's, else the store's.
    std::vector<std::string> ExtraHeaders() const;
    const std::string& OperatorName() const { return m_operator; }
    // The profile's values as "name: item text" lines, for the operator to read.
    std::vector<std::string> ProfileLines() const;
    // Overwrites the passwords held here.
    void Forget();

private:
    explicit ShiftInputs(const ShiftSettings& settings);
    void LoadTexts(const std::vector<std::string>& files, std::vector<std::string>& faults);
    void LoadProfile(const std::string& path, std::vector<std::string>& faults);
    void LoadRoster(const std::string& path, std::vector<std::string>& faults);
    void OpenStore(const ShiftSettings& settings, std::vector<std::string>& faults);
    void ReadStoreRoster(const ShiftSettings& settings, std::vector<std::string>& faults);
    void CheckAudit(std::vector<std::string>& faults) const;
    static void StartTrace(std::vector<std::string>& faults);
    static void TakeRecorder(std::vector<std::string>& faults);
    static void CheckOperator(const std::string& name, std::vector<std::string>& faults);
    void CheckPasswords(const ShiftSettings& settings, std::vector<std::string>& faults);

    ItemTexts m_texts;
    AuditLog m_audit;
    std::unique_ptr<Profile> m_profile;
    std::unique_ptr<Roster> m_roster;
    std::unique_ptr<Store> m_store;
    std::optional<StoreRoster> m_storeRoster;
    std::string m_operator;
    ApplyRequest m_request;
};
