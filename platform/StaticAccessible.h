#pragma once

#include <QAccessibleWidget>

class StaticWidget;

// What a screen reader is told about a link or a status line: the role (link,
// status bar), the words shown as the name, and for a link the press action.
// Plain statics keep the toolkit's own description.
class StaticAccessible : public QAccessibleWidget {
public:
    explicit StaticAccessible(StaticWidget* widget);

    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    StaticWidget* Static() const;
};
