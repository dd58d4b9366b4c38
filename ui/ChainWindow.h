#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lang/CLangIni.h"
#include "platform/CDialogEx.h"
#include "ui/CLogo.h"

class CCautionDlg;

// What the three chain windows (login, basic and advanced settings) share:
// their language and its texts, the message list, the prompts' caption, the
// banner bound by data exchange, and Enter and Escape that neither end the
// window nor press one of its buttons.
class ChainWindow : public CDialogEx {
public:
    // Takes over another language object and selects its table.
    void SetLangIni(const CLangIni& lang);
    // Takes a copy of a text table as the window's texts; the language object stays as it is.
    void SetTexts(const TextMap& texts);

protected:
    // Built, the window reads the language file.
    explicit ChainWindow(int templateId);

    void DoDataExchange() override;
    bool PreTranslateMessage(const MSG& msg) override;

    // Entry n of the message list; a list the language left shorter is an improper argument.
    const std::u16string& Message(int entry) const;
    // The caption of the window's prompts.
    virtual const std::u16string& CautionTitle() const { return m_strCautionTitle; }
    // Shows message n in an OK-only prompt.
    void Report(CCautionDlg& prompt, int entry);
    // Asks the question in a prompt with OK and Cancel; true for OK.
    bool Ask(CCautionDlg& prompt, const std::u16string& question);

    // Destroys the window a chain window owns, deletes it and clears the pointer.
    template <class Dialog>
    static void DestroyOwned(std::unique_ptr<Dialog>& owned) {
        if (!owned) return;
        owned->DestroyWindow();
        owned.reset();
    }

    CLangIni m_lang;
    TextMap m_mapText;
    std::vector<std::u16string> m_arrMsg;
    std::u16string m_strCautionTitle;
    CLogo m_logo;
};
