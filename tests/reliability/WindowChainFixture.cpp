/*
 * Implements the fixture's helpers: logging in through the login window, clicking a button while a
 * PromptDriver collects the prompts it raises, and looking up message texts in the selected
 * language.
 */
#include "tests/reliability/WindowChainFixture.h"

#include "lang/AnsiCodePage.h"
#include "lang/CLangIni.h"

bool WindowChainFixture::LogIn(const std::string& password) {
    StartLogin();
    if (!LoginCreated()) return false;
    // prompts stays alive through ConnectAndLogIn, so it handles any prompt raised while logging
    // in.
    PromptDriver prompts;
    return ConnectAndLogIn(QString::fromStdString(password));
}

std::vector<std::u16string> WindowChainFixture::Press(CDialogEx& dialog, int id) {
    PromptDriver prompts;
    Click(dialog, id);
    return prompts.Messages();
}

std::u16string WindowChainFixture::Text(int index) {
    const CLangIni lang = CLangIni::Load();
    const auto text = lang.SelectedText().find(index);
    // An unknown index yields <missing> and does not throw, so a wrong id shows up as a mismatched
    // text.
    return text == lang.SelectedText().end() ? u"<missing>" : AnsiCodePage::ToWide(text->second);
}

std::vector<std::u16string> WindowChainFixture::Texts(int first, const std::vector<int>& offsets) {
    std::vector<std::u16string> texts;
    // Each offset is added to first; for example, first 100 with offsets {2, 5} gives Text(102)
    // and Text(105).
    for (int offset : offsets) texts.push_back(Text(first + offset));
    return texts;
}
