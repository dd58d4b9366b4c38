/*
 * Builds the JSON fields that open each record from the time, host, account, station, operator and
 * program version.
 */
#include "provision/RecordHeader.h"

#include <pwd.h>
#include <unistd.h>

#include "provision/OperatorName.h"
#include "store/UtcStamp.h"

namespace {

std::string UserName() {
    const passwd* entry = getpwuid(geteuid());
    // Without a passwd entry, the numeric effective user id stands in for the name.
    return entry ? entry->pw_name : std::to_string(geteuid());
}

}  // namespace

std::string RecordHeader::HostName() {
    char name[256] = {};
    // Passing one byte less than the buffer keeps its last byte zero, so a truncated name still
    // ends the string.
    gethostname(name, sizeof name - 1);
    return name;
}

nlohmann::json RecordHeader::Begin(const std::string& station, const std::string& operatorName) {
    return {{"time", UtcStamp::Now()},
            {"host", HostName()},
            {"user", UserName()},
            {"station", station.empty() ? HostName() : station},
            {"operator", operatorName.empty() ? OperatorName::OfAccount() : operatorName},
            {"program_version", VELMORA_VERSION}};
}
