#pragma once

#include <string>

#include "provision/RecordName.h"

// Who runs the station, as records and claims name them: given with
// --operator, else the account's full name, else its login name.
class OperatorName {
public:
    static constexpr size_t kMaxBytes = RecordName::kMaxBytes;

    // The name given; throws InputError unless RecordName takes it.
    static std::string Given(const std::string& name);
    // The full name of the account this program runs as, else its login name.
    static std::string OfAccount();
    // The full name of a password database entry's comment field (up to its
    // first comma), else the login name.
    static std::string FromEntry(const std::string& comment, const std::string& login);
};
