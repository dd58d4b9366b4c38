/*
 * Builds the message for a connection fault. The database library's fixed lead-in is cut off, and
 * the rest is put on one line after this class's own lead.
 */
#include "store/StoreUnreachable.h"

#include <string_view>

#include "store/DatabaseMessage.h"

namespace {

// What SOCI puts before libpq's own message.
constexpr std::string_view kSociPrefix = "Cannot establish connection to the database.";

// A message without the prefix passes through unchanged.
std::string_view WithoutSociPrefix(std::string_view message) {
    if (message.starts_with(kSociPrefix)) message.remove_prefix(kSociPrefix.size());
    return message;
}

}  // namespace

StoreUnreachable::StoreUnreachable(const std::string& reason)
    : std::runtime_error("the database server cannot be reached: " +
                         DatabaseMessage::OneLine(WithoutSociPrefix(reason))) {}
