#pragma once

#include <QDialog>
#include <map>
#include <vector>

#include "res/DialogTemplate.h"

class CDialogEx;

// The real window of a CDialogEx: the template's controls as widgets, and the
// toolkit's events handed to the dialog's handlers.
class DialogWidget : public QDialog {
public:
    // A top-level window is an ordinary window of its own (a task-bar entry); any
    // other is a dialog that belongs to the window it is made transient for.
    DialogWidget(CDialogEx& owner, const res::DialogTemplate& dialogTemplate, bool topLevel);
    ~DialogWidget() override;

    QWidget* Control(int id) const;
    // The window belongs to the owner's window: kept above it, no task-bar entry.
    void BelongTo(DialogWidget& owner);
    // The dialog no longer hears from this widget (it is going away).
    void Detach();
    void AddMenuCommand(unsigned commandId, const QString& text);
    // A control shows a new caption (plain text): renames what it names, and a
    // status line announces it.
    void CaptionChanged(int id, const QString& caption);
    static CDialogEx* DialogOf(const QWidget* window);

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;
    void accept() override;
    void done(int result) override;

private:
    void BuildControls(const res::DialogTemplate& dialogTemplate);
    void Connect(int id, QWidget* control);
    void NameInput(int id, const QString& name);

    const int m_templateId;
    CDialogEx* m_owner;
    std::map<int, QWidget*> m_controls;
    std::vector<std::pair<unsigned, QString>> m_menu;
};
