#pragma once

#include <QString>
#include <string>

// Text from a recorder or a file another person supplies, made fit for a
// plain-text label: invalid UTF-8 replaced, control characters shown as \xNN,
// so that no such text can break a line or pose as something it is not.
class DisplayText {
public:
    static QString Of(const std::string& utf8);
};
