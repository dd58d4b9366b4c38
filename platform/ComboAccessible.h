#pragma once

#include <QAccessibleWidget>

class QComboBox;

// What a screen reader is told about a drop-down box: named by its label, its
// current item as the value. The toolkit's own description names it after its
// current item on this platform.
class ComboAccessible : public QAccessibleWidget {
public:
    explicit ComboAccessible(QComboBox* combo);

    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QComboBox* Combo() const;
};
