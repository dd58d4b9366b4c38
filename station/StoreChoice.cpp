/*
 * Checks whether store text is a PostgreSQL server URI, and removes the command-line option's name
 * from store faults for the window.
 */
#include "station/StoreChoice.h"

namespace {

constexpr std::string_view kUriPrefixes[] = {"postgresql://", "postgres://"};
constexpr std::string_view kOptionName = "--store: ";

}  // namespace

bool StoreChoice::IsServerUri(std::string_view text) {
    for (const std::string_view prefix : kUriPrefixes) {
        if (text.substr(0, prefix.size()) == prefix && text.size() > prefix.size()) return true;
    }
    return false;
}

std::string StoreChoice::Reason(std::string_view message) {
    std::string reason(message);
    for (size_t at = reason.find(kOptionName); at != std::string::npos; at = reason.find(kOptionName, at))
        reason.erase(at, kOptionName.size());
    return reason;
}
