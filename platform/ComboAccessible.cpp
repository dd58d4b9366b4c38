/*
 * Describes a drop-down box to assistive tools: the name is the widget's accessible name, the
 * value is the current text, and an added show-menu action opens the list. Every other text and
 * action goes to the toolkit's widget defaults.
 */
#include "platform/ComboAccessible.h"

#include <QComboBox>

ComboAccessible::ComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

QComboBox* ComboAccessible::Combo() const { return static_cast<QComboBox*>(widget()); }

QString ComboAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name) return widget()->accessibleName();
    if (t == QAccessible::Value) return Combo()->currentText();
    return QAccessibleWidget::text(t);
}

QStringList ComboAccessible::actionNames() const {
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
}

void ComboAccessible::doAction(const QString& actionName) {
    if (actionName == showMenuAction()) {
        Combo()->showPopup();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}
