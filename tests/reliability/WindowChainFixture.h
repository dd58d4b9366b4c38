#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/LoginWindowFixture.h"
#include "ui/CMoreSettingDlg.h"

// The whole window chain against the virtual recorder, logged in, with the
// texts of the working folder's language file.
class WindowChainFixture : public LoginWindowFixture {
protected:
    // Builds the chain and logs in; true when the basic window took over.
    bool LogIn(const std::string& password = "000000");

    CMoreSettingDlg& More() const { return *Normal().MoreSettingDlg(); }

    // Clicks a button and returns the messages of the prompts it brought up.
    static std::vector<std::u16string> Press(CDialogEx& dialog, int id);
    // Text of the selected language; "<missing>" when absent.
    static std::u16string Text(int index);
    static std::vector<std::u16string> Texts(int first, const std::vector<int>& offsets);
};
