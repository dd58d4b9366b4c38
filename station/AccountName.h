#pragma once

#include <string>

// The name of the account the station runs under, as the operator's name:
// the full name from the account's entry (the text before the first comma of
// its comment field), else its login name.
class AccountName {
public:
    static std::string Current();
    static std::string FromEntry(const std::string& comment, const std::string& login);
};
