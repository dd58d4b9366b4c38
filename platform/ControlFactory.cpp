/*
 * Turns one template control into a toolkit widget parented to the dialog, then applies what every
 * kind shares. The geometry comes from dialog units, the focus policy from the tab-stop flag, and
 * visibility from the hidden flag. Kinds with extra template flags read them in their own helper:
 * static text, buttons and edits.
 */
#include "platform/ControlFactory.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "platform/DialogUnits.h"
#include "platform/StaticWidget.h"

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

QWidget* CreateStatic(const res::ControlTemplate& c, QWidget* dialog) {
    // The status-line flag gives the label a separate role; it is kept apart from ordinary text
    // when captions change.
    const bool status = (c.flags & res::kStatusLine) != 0;
    auto* label =
        new StaticWidget(dialog, status ? StaticWidget::Role::StatusLine : StaticWidget::Role::Text);
    label->setText(Utf8(c.caption));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Text is always pinned to the top, so a wrapped caption grows downward inside its template
    // box.
    label->setAlignment(((c.flags & res::kCentered) ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    return label;
}

QWidget* CreateLink(const res::ControlTemplate& c, QWidget* dialog) {
    auto* label = new StaticWidget(dialog, StaticWidget::Role::Link);
    label->SetLinkMarkup(Utf8(c.caption));
    return label;
}

QWidget* CreateButton(const res::ControlTemplate& c, QWidget* dialog) {
    auto* button = new QPushButton(Utf8(c.caption), dialog);
    // Only the template's default-flagged button becomes the default; a focused button does not
    // take it over.
    button->setAutoDefault(false);
    button->setDefault((c.flags & res::kDefault) != 0);
    return button;
}

QWidget* CreateEdit(const res::ControlTemplate& c, QWidget* dialog) {
    auto* edit = new QLineEdit(Utf8(c.caption), dialog);
    if (c.flags & res::kPassword) edit->setEchoMode(QLineEdit::Password);
    // The edit draws its frame only when the template asks for a border.
    edit->setFrame((c.flags & res::kBorder) != 0);
    return edit;
}

QWidget* CreateCombo(QWidget* dialog) {
    auto* combo = new QComboBox(dialog);
    // The box is editable, but with NoInsert typed text is never added to the list as a new item.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(12);
    return combo;
}

QWidget* CreateSlider(QWidget* dialog) {
    auto* slider = new QSlider(Qt::Horizontal, dialog);
    slider->setTickPosition(QSlider::NoTicks);
    return slider;
}

QWidget* CreateWidget(const res::ControlTemplate& c, QWidget* dialog) {
    switch (c.kind) {
    case res::ControlKind::Static:
        return CreateStatic(c, dialog);
    case res::ControlKind::Link:
        return CreateLink(c, dialog);
    case res::ControlKind::GroupBox:
        return new QGroupBox(Utf8(c.caption), dialog);
    case res::ControlKind::PushButton:
        return CreateButton(c, dialog);
    case res::ControlKind::Edit:
        return CreateEdit(c, dialog);
    case res::ControlKind::ComboBox:
        return CreateCombo(dialog);
    case res::ControlKind::Slider:
        return CreateSlider(dialog);
    }
    return nullptr;
}

}  // namespace

QWidget* ControlFactory::Create(const res::ControlTemplate& c, const DialogUnits& units, QWidget* dialog) {
    QWidget* widget = CreateWidget(c, dialog);
    // Pixels are derived from the dialog's font metrics, so the same template scales with the
    // font.
    QRect rect = units.Rect(c.x, c.y, c.w, c.h);
    // A drop-down box's template height includes its open list; closed, it is one line high.
    if (c.kind == res::ControlKind::ComboBox) rect.setHeight(widget->sizeHint().height());
    widget->setGeometry(rect);
    // A control without the tab-stop flag takes no focus, neither by Tab nor by click.
    widget->setFocusPolicy((c.flags & res::kTabStop) ? Qt::StrongFocus : Qt::NoFocus);
    // Lowering keeps the group box behind its sibling controls, so its frame does not cover the
    // controls it surrounds.
    if (c.kind == res::ControlKind::GroupBox) widget->lower();
    widget->setVisible((c.flags & res::kHidden) == 0);
    return widget;
}
