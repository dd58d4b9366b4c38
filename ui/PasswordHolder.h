#pragma once

#include <string>

// What the basic settings window asks of the window that logged in: the
// password the recorder answers to, and the new one after a change.
class PasswordHolder {
public:
    virtual const std::u16string& Password() const = 0;
    virtual void SetPassword(const std::u16string& password) = 0;

protected:
    ~PasswordHolder() = default;
};
