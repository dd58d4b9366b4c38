#pragma once

#include <QFrame>

#include "station/UnitOutcome.h"

class QLabel;

// The unit's verdict in large type: a tick and OK on green, a cross and FAILED
// on red, the reason in one sentence and what to do. Symbol and word say it
// without the colour.
class VerdictView : public QFrame {
public:
    explicit VerdictView(QWidget* parent = nullptr);

    void Show(const UnitOutcome& outcome);
    void Clear();
    // The whole verdict as one sentence, for the screen reader.
    QString Spoken() const { return m_spoken; }

private:
    QLabel* m_headline;
    QLabel* m_reason;
    QLabel* m_whatToDo;
    QString m_spoken;
};
