/*
 * Shows one unit's verdict as a coloured frame with three large plain-text labels, the headline
 * with its symbol, the reason and the instruction, taken from UnitAdvice. Show picks the colour
 * and symbol for the verdict, fills the labels and builds one spoken sentence; Clear empties that
 * sentence and hides the frame, as the constructor does at start.
 */
#include "station/VerdictView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "station/DisplayText.h"
#include "station/LargeType.h"
#include "station/UnitAdvice.h"

namespace {

struct Look {
    UnitOutcome::Verdict verdict;
    const char* symbol;
    const char* background;
    const char* foreground;
};

// Dark backgrounds with white text, amber with black: each well above 4.5:1.
constexpr Look kLooks[] = {
    {UnitOutcome::Verdict::Done, "\u2714", "#1b5e20", "#ffffff"},
    {UnitOutcome::Verdict::Failed, "\u2718", "#b71c1c", "#ffffff"},
    {UnitOutcome::Verdict::CameBack, "\u21ba", "#ffb300", "#000000"},
};

const Look& LookOf(UnitOutcome::Verdict verdict) {
    for (const Look& look : kLooks) {
        if (look.verdict == verdict) return look;
    }
    // An unlisted verdict looks like a failure.
    return kLooks[1];
}

QLabel* PlainLabel(QWidget* parent, const QString& name, double size, bool bold) {
    auto* label = new QLabel(parent);
    // Plain text, so reason text holding markup is shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // The screen reader reads the label's text as its name; this says what it is.
    label->setAccessibleDescription(name);
    LargeType::Apply(*label, size, bold);
    return label;
}

}  // namespace

VerdictView::VerdictView(QWidget* parent)
    : QFrame(parent),
      m_headline(PlainLabel(this, QStringLiteral("Verdict"), LargeType::kHeadline, true)),
      m_reason(PlainLabel(this, QStringLiteral("Reason"), LargeType::kReason, false)),
      m_whatToDo(PlainLabel(this, QStringLiteral("What to do"), LargeType::kReason, true)) {
    setObjectName(QStringLiteral("verdict"));
    setAccessibleName(QStringLiteral("Verdict"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_headline);
    layout->addWidget(m_reason);
    layout->addWidget(m_whatToDo);
    Clear();
}

void VerdictView::Show(const UnitOutcome& outcome) {
    const Look& look = LookOf(outcome.verdict);
    // The selectors name the object name set in the constructor, so the colours reach only this
    // frame and its labels.
    setStyleSheet(QStringLiteral("QFrame#verdict { background: %1; } QFrame#verdict QLabel { color: %2; }")
                      .arg(QLatin1String(look.background), QLatin1String(look.foreground)));
    const QString headline = QString::fromUtf8(look.symbol) + QLatin1Char(' ') +
                             QString::fromStdString(UnitAdvice::Headline(outcome));
    m_headline->setText(headline);
    m_reason->setText(DisplayText::Of(UnitAdvice::Reason(outcome)));
    m_whatToDo->setText(QString::fromStdString(UnitAdvice::WhatToDo(outcome)));
    // The spoken form leaves out the symbol and joins headline, reason and instruction, such as
    // "OK: Recorder 7 is provisioned and verified. Unplug it."
    m_spoken = QString::fromStdString(UnitAdvice::Headline(outcome)) + QStringLiteral(": ") +
               m_reason->text() + QLatin1Char(' ') + m_whatToDo->text();
    show();
}

void VerdictView::Clear() {
    m_spoken.clear();
    hide();
}
