/*
 * Describes StaticWidget to accessibility tools. It reports the Link or StatusBar role from the
 * widget's Role and falls back to the shown plain text for the name. For links it adds a press
 * action that calls Activate.
 */
#include "platform/StaticAccessible.h"

#include "platform/StaticWidget.h"

namespace {

QAccessible::Role RoleOf(const StaticWidget& widget) {
    return widget.GetRole() == StaticWidget::Role::Link ? QAccessible::Link : QAccessible::StatusBar;
}

}  // namespace

StaticAccessible::StaticAccessible(StaticWidget* widget) : QAccessibleWidget(widget, RoleOf(*widget)) {}

StaticWidget* StaticAccessible::Static() const { return static_cast<StaticWidget*>(widget()); }

QString StaticAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    const QString name = widget()->accessibleName();
    // An explicit accessible name wins; otherwise a link reads as its words without markup.
    return name.isEmpty() ? Static()->PlainText() : name;
}

QStringList StaticAccessible::actionNames() const {
    QStringList names = QAccessibleWidget::actionNames();
    // The press action is placed first in the list, ahead of the base class's actions.
    if (Static()->GetRole() == StaticWidget::Role::Link) names.prepend(pressAction());
    return names;
}

void StaticAccessible::doAction(const QString& actionName) {
    if (actionName == pressAction() && Static()->GetRole() == StaticWidget::Role::Link) {
        Static()->Activate();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}
