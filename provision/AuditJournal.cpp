/*
 * Turns an audit record into systemd journal fields and hands them to the journal. Fields builds a
 * one-line MESSAGE, a priority (info for an "OK" verdict, a warning otherwise), the program's
 * identifier, the whole record dumped into one field, and a field of its own for each listed key
 * the record holds. Send passes those strings to sd_journal_sendv as an array of iovecs. Running
 * only tests whether a journal socket exists.
 */
#include "provision/AuditJournal.h"

#include <sys/stat.h>
#include <sys/uio.h>
#include <syslog.h>
#include <systemd/sd-journal.h>

#include "store/RecordJson.h"

namespace {

// Record keys sent as fields of their own, for filtering in the journal.
constexpr std::pair<const char*, const char*> kFields[] = {
    {"VELMORA_DEVICE_NUMBER", "device_number"},
    {"VELMORA_DEVICE_NUMBER_AFTER", "device_number_after"},
    {"VELMORA_OFFICER_NUMBER_AFTER", "officer_number_after"},
    {"VELMORA_FIRMWARE", "firmware"},
    {"VELMORA_PROFILE_SHA256", "profile_sha256"},
    {"VELMORA_VERDICT", "verdict"},
};

// A string goes in as its bare text, without JSON quotes; any other value (a number, an object) is
// dumped as JSON.
std::string Text(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : recordjson::Dump(value);
}

}  // namespace

std::vector<std::string> AuditJournal::Fields(const nlohmann::json& record) {
    // A record with no verdict counts as not OK: it gets the warning priority and a reason in its
    // message.
    const bool ok = record.value("verdict", "") == "OK";
    std::vector<std::string> fields = {
        "MESSAGE=velmora-provision: recorder " + Text(record.value("device_number_after", "")) + " " +
            Text(record.value("verdict", "")) + (ok ? "" : ": " + Text(record.value("reason", ""))),
        "PRIORITY=" + std::to_string(ok ? LOG_INFO : LOG_WARNING),
        "SYSLOG_IDENTIFIER=velmora-provision",
        "VELMORA_RECORD=" + recordjson::Dump(record),
    };
    // A key missing from the record adds no field at all, rather than an empty one.
    for (const auto& [field, key] : kFields) {
        const auto value = record.find(key);
        if (value != record.end()) fields.push_back(std::string(field) + "=" + Text(*value));
    }
    return fields;
}

bool AuditJournal::Running(const std::string& socket) {
    // lstat does not follow links, so a symbolic link pointing at a socket answers false.
    struct stat info {};
    return lstat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool AuditJournal::Send(const nlohmann::json& record) {
    const std::vector<std::string> fields = Fields(record);
    std::vector<iovec> parts;
    for (const std::string& field : fields) {
        // iovec takes a non-const pointer, but the journal only reads the bytes; the strings live
        // in fields until the call returns.
        parts.push_back({const_cast<char*>(field.data()), field.size()});
    }
    return sd_journal_sendv(parts.data(), static_cast<int>(parts.size())) >= 0;
}
