#pragma once

#include <QLabel>
#include <QTimer>

class CStatic;

// A static text control; when a CStatic is bound to it, that object paints it.
// A link takes the focus as one stop and opens on Enter; a status line is
// exposed as a status bar that announces each message.
class StaticWidget : public QLabel {
public:
    enum class Role { Text, Link, StatusLine };

    StaticWidget(QWidget* parent, Role role);
    ~StaticWidget() override;
    void Bind(CStatic* control);
    void RepaintAfter(int milliseconds);
    Role GetRole() const { return m_role; }

    // Shows text with "<a>…</a>" marks as links; Enter opens the first.
    void SetLinkMarkup(const QString& markup);
    // The words shown, without markup.
    QString PlainText() const;
    // Opens the link as a click on it would.
    void Activate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const Role m_role;
    CStatic* m_control = nullptr;
    QTimer m_repaint;
    QString m_target;
    QString m_plain;  // of a link
};
