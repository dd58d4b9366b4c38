/*
 * Installs, on the first call only, a factory the accessibility layer asks for each object:
 * StaticWidgets outside the Text role and combo boxes in a dialog's window get their own
 * interfaces, and nullptr leaves every other object to the toolkit.
 */
#include "platform/AccessibleFactory.h"

#include <QComboBox>

#include "platform/ComboAccessible.h"
#include "platform/DialogWidget.h"
#include "platform/StaticAccessible.h"
#include "platform/StaticWidget.h"

namespace {

QAccessibleInterface* Create(const QString&, QObject* object) {
    if (auto* label = dynamic_cast<StaticWidget*>(object)) {
        return label->GetRole() == StaticWidget::Role::Text ? nullptr : new StaticAccessible(label);
    }
    auto* combo = qobject_cast<QComboBox*>(object);
    if (combo && DialogWidget::DialogOf(combo->window())) return new ComboAccessible(combo);
    return nullptr;
}

}  // namespace

void AccessibleFactory::InstallOnce() {
    static const bool installed = [] {
        QAccessible::installFactory(Create);
        return true;
    }();
    (void)installed;
}
