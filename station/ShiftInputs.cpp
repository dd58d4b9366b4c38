/*
 * Gathers and checks everything a shift needs from ShiftSettings, adding each problem to one fault
 * list rather than stopping at the first. Load runs every step in a fixed order: the roster file
 * is merged into the store before the store's rows are counted, and the roster check skips what
 * earlier steps already reported. ShiftInputs owns the profile, store and roster, while the
 * ApplyRequest holds raw pointers to the first two plus the accepted passwords. The passwords are
 * overwritten by Forget, which the destructor also calls.
 */
#include "station/ShiftInputs.h"

#include <unistd.h>

#include <QString>
#include <QSysInfo>

#include <algorithm>
#include <ctime>

#include "lang/CLangIni.h"
#include "lang/Utf8Codec.h"
#include "provision/InputError.h"
#include "provision/OperatorName.h"
#include "provision/PasswordSource.h"
#include "provision/StoreCommands.h"
#include "session/CallTrace.h"
#include "session/PcClock.h"
#include "session/RecorderLock.h"
#include "station/StoreChoice.h"

namespace {

void Wipe(std::string& secret) {
    // volatile: the compiler may not drop stores to memory about to be freed.
    volatile char* bytes = secret.data();
    for (size_t i = 0; i < secret.size(); ++i) bytes[i] = '\0';
    // The size is zeroed only after the bytes are overwritten, so the old characters do not stay
    // in the buffer.
    secret.clear();
}

// Counts decoded characters rather than bytes, so a two-byte UTF-8 letter counts as one toward the
// 1-to-6 limit.
size_t Characters(const std::string& text) { return Utf8Codec::Decode(text).size(); }

// A file's faults come one a line; each is listed on its own.
void AddFaults(const std::string& what, const std::string& text, std::vector<std::string>& faults) {
    size_t start = 0;
    while (start < text.size()) {
        // find returns npos past the last newline, and min turns that into the text's end. For
        // example, "a\n\nb" gives "what: a" and "what: b", and the empty middle line is skipped.
        const size_t end = std::min(text.find('\n', start), text.size());
        if (end > start) faults.push_back(what + ": " + text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

// Overwrites in place and keeps the length, so the strings still hold that many zero bytes
// afterwards.
void ShiftSettings::ForgetPasswords() {
    password.assign(password.size(), '\0');
    newPassword.assign(newPassword.size(), '\0');
}

ShiftInputs::ShiftInputs(const ShiftSettings& settings)
    : m_audit(settings.auditLog), m_operator(settings.operatorName) {}

ShiftInputs::~ShiftInputs() { Forget(); }

std::unique_ptr<ShiftInputs> ShiftInputs::Load(const ShiftSettings& settings,
                                               std::vector<std::string>& faults) {
    // The fault list is cleared first, so everything in it after Load comes from this call.
    faults.clear();
    std::unique_ptr<ShiftInputs> inputs(new ShiftInputs(settings));
    inputs->LoadTexts(settings.languageFiles, faults);
    inputs->LoadProfile(settings.profile, faults);
    inputs->LoadRoster(settings.roster, faults);
    inputs->OpenStore(settings, faults);
    inputs->ReadStoreRoster(settings, faults);
    CheckOperator(settings.operatorName, faults);
    inputs->CheckAudit(faults);
    StartTrace(faults);
    inputs->CheckPasswords(settings, faults);
    TakeRecorder(faults);
    // The request is filled only when every check passed.
    if (!faults.empty()) return nullptr;
    ApplyRequest& request = inputs->m_request;
    // These are raw pointers into members of this object, so the request is only usable while
    // these inputs live.
    request.profile = inputs->m_profile.get();
    request.store = inputs->m_store.get();
    request.useRoster = inputs->m_storeRoster.has_value();
    request.operatorName = settings.operatorName;
    // Named here, so that the shift report can pick this station's records.
    request.station = QSysInfo::machineHostName().toStdString();
    request.assignNext = settings.assignNext;
    return inputs;
}

// One program at the recorder: a second station, or another program that has
// it, is named before the shift starts.
void ShiftInputs::TakeRecorder(std::vector<std::string>& faults) {
    if (std::string holder; !RecorderLock::Take(holder))
        faults.push_back("Recorder: in use by " + holder + "; end the shift there first.");
}

void ShiftInputs::LoadTexts(const std::vector<std::string>& files, std::vector<std::string>& faults) {
    for (const std::string& file : files) {
        // A missing file is skipped, and with none present the default ItemTexts stays.
        if (access(file.c_str(), F_OK) != 0) continue;
        try {
            m_texts = ItemTexts(CLangIni(file));
        } catch (const std::exception& error) {
            faults.push_back("Language file " + file + ": " + error.what());
        }
        // Only the first existing file is read; if it fails to parse, later files are not tried.
        return;
    }
}

void ShiftInputs::LoadProfile(const std::string& path, std::vector<std::string>& faults) {
    if (path.empty()) {
        faults.push_back("Choose a profile.");
        return;
    }
    try {
        // Only InputError is turned into per-line faults here; any other exception leaves Load and
        // is reported by SetupPanel as a single fault.
        m_profile = std::make_unique<Profile>(Profile::Load(path, m_texts, PcClock::Now()));
    } catch (const InputError& error) {
        AddFaults("Profile", error.what(), faults);
    }
}

void ShiftInputs::LoadRoster(const std::string& path, std::vector<std::string>& faults) {
    // No roster file is fine: the store's own roster may be used, or none at all.
    if (path.empty()) return;
    try {
        m_roster = std::make_unique<Roster>(Roster::Load(path));
    } catch (const InputError& error) {
        AddFaults("Roster", error.what(), faults);
    }
}

// The store chosen, with the roster file merged into it.
void ShiftInputs::OpenStore(const ShiftSettings& settings, std::vector<std::string>& faults) {
    // A server URI that was chosen but is unusable gives the hint as the fault, and no store is
    // opened, so ReadStoreRoster then does nothing.
    if (settings.storeUri && !StoreChoice::IsServerUri(*settings.storeUri)) {
        faults.push_back(StoreChoice::kUriHint);
        return;
    }
    try {
        m_store = StoreCommands::Open(settings.storeUri.value_or(""));
        // The file's rows are merged before ReadStoreRoster counts them, so the counts include the
        // new rows.
        if (m_roster) StoreCommands::Merge(*m_store, *m_roster);
    } catch (const InputError& error) {
        faults.push_back("Store: " + StoreChoice::Reason(error.what()));
    }
}

// The rows that give the numbers, counted before the shift: none to take is a fault.
void ShiftInputs::ReadStoreRoster(const ShiftSettings& settings, std::vector<std::string>& faults) {
    // A roster is wanted either from the store alone or from a merged file. Taking the next row
    // without either is a fault.
    const bool wanted = settings.storeRoster || !settings.roster.empty();
    if (!wanted) {
        if (settings.assignNext) faults.push_back("Taking the next row needs a roster.");
        return;
    }
    // A roster file with faults has them listed already.
    if (!m_store || (!settings.roster.empty() && !m_roster)) return;
    try {
        m_storeRoster.emplace(m_store->Rows());
    } catch (const std::exception& error) {
        faults.push_back("Store: " + StoreChoice::Reason(error.what()));
        return;
    }
    // An empty roster is always a fault. No free row is a fault only when each recorder is to take
    // the next free one.
    if (m_storeRoster->Total() == 0) {
        faults.push_back("The store's roster has no rows: choose a roster file.");
    } else if (settings.assignNext && m_storeRoster->Free() == 0) {
        faults.push_back("The store's roster has no free row left: choose a roster file with new rows.");
    }
}

std::vector<std::string> ShiftInputs::ExtraHeaders() const {
    // The file's headers are used over the store's whenever a file was loaded.
    if (m_roster) return m_roster->ExtraHeaders();
    return m_storeRoster ? m_storeRoster->ExtraHeaders() : std::vector<std::string>();
}

void ShiftInputs::CheckAudit(std::vector<std::string>& faults) const {
    try {
        m_audit.Check();
    } catch (const std::runtime_error& error) {
        faults.push_back(std::string("Audit log: ") + error.what());
    }
}

// As records and claims take it: velmora-provision's --operator rules.
void ShiftInputs::CheckOperator(const std::string& name, std::vector<std::string>& faults) {
    if (name.empty()) {
        faults.push_back("Enter the operator's name.");
        return;
    }
    try {
        // Given throws InputError for a name breaking the rules, and its result is not used.
        OperatorName::Given(name);
    } catch (const InputError&) {
        faults.push_back("The operator's name must be 1 to " + std::to_string(OperatorName::kMaxBytes) +
                         " bytes of text without control characters.");
    }
}

// The support trace VELMORA_TRACE names, once for the process; a file that
// cannot be used is a fault, as velmora-provision makes it.
void ShiftInputs::StartTrace(std::vector<std::string>& faults) {
    // Once the trace is running it is left alone, so a second Check does not restart it.
    if (CallTrace::Active()) return;
    if (std::string problem; !CallTrace::StartFromEnvironment(problem))
        faults.push_back(std::string(CallTrace::kFileVariable) + ": " + problem);
}

// As velmora-provision takes them: 1 to 6 characters, a new one exactly 6
// and not weak.
void ShiftInputs::CheckPasswords(const ShiftSettings& settings, std::vector<std::string>& faults) {
    const std::string& password = settings.password;
    // For example, an empty password counts 0 and a seven-letter one counts 7; both give the same
    // fault.
    if (!Utf8Codec::IsValid(password) || Characters(password) < 1 ||
        Characters(password) > kMaxPasswordLength) {
        faults.push_back("The password must be 1 to 6 characters.");
    } else {
        // Only an accepted password reaches the request.
        m_request.password = password;
    }
    const std::string& newPassword = settings.newPassword;
    // An empty new password means the current password is kept, and no check is made.
    if (newPassword.empty()) return;
    if (!Utf8Codec::IsValid(newPassword) || Characters(newPassword) != kMaxPasswordLength) {
        faults.push_back("The new password must be 6 characters.");
    } else if (const char* weakness = PasswordSource::Weakness(newPassword, password)) {
        faults.push_back(std::string("The new password is ") + weakness + ": choose another.");
    } else {
        m_request.newPassword = newPassword;
    }
}

std::vector<std::string> ShiftInputs::ProfileLines() const {
    std::vector<std::string> lines;
    // Needs m_profile, which is set whenever Load returned these inputs. Values are indexed in
    // step with param::kParams, and unset values are skipped.
    const Profile::Values& values = m_profile->Parameters();
    for (size_t index = 0; index < values.size(); ++index) {
        if (!values[index]) continue;
        const param::Param& param = param::kParams[index];
        const std::string text = m_texts.Text(param.row, *values[index]);
        lines.push_back(std::string(param.name) + ": " +
                        (text.empty() ? std::to_string(*values[index]) : text));
    }
    const auto zone = m_profile->ZoneHours(PcClock::Now());
    // std::to_string supplies the minus sign, so 2 gives "UTC+2", -5 gives "UTC-5" and 0 gives
    // "UTC+0".
    if (zone) lines.push_back("time zone: UTC" + std::string(*zone < 0 ? "" : "+") + std::to_string(*zone));
    if (m_profile->SetsClock()) lines.push_back("clock: set");
    return lines;
}

void ShiftInputs::Forget() {
    // newPassword is optional in the request, so it is wiped only when it was set.
    Wipe(m_request.password);
    if (m_request.newPassword) Wipe(*m_request.newPassword);
}
