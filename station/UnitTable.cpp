#include "station/UnitTable.h"

#include <QHeaderView>

#include "station/DisplayText.h"

namespace {

constexpr const char* kHeadings[UnitTable::ColumnCount] = {"State", "Device number", "Officer number", "Time",
                                                           "Clock error"};
constexpr char kNotRead[] = "(not read)";

QString Seconds(const std::optional<long long>& seconds) {
    if (!seconds) return QStringLiteral("–");
    return (*seconds > 0 ? QStringLiteral("+") : QString()) + QString::number(*seconds) +
           QStringLiteral(" s");
}

QString ClockErrorText(const UnitOutcome& outcome) {
    if (!outcome.clockAfter) return Seconds(outcome.clockBefore);
    return Seconds(outcome.clockBefore) + QStringLiteral(" \u2192 ") + Seconds(outcome.clockAfter);
}

QString Number(const std::string& number) {
    return number.empty() ? QString::fromLatin1(kNotRead) : DisplayText::Of(number);
}

}  // namespace

UnitTable::UnitTable(QWidget* parent) : QTableWidget(0, ColumnCount, parent) {
    QStringList headings;
    for (const char* heading : kHeadings) headings << QString::fromLatin1(heading);
    setHorizontalHeaderLabels(headings);
    setAccessibleName(QStringLiteral("Units of this shift"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setVisible(false);
}

void UnitTable::ShowEntry(const ShiftTally::Entry& entry, size_t row) {
    const int at = static_cast<int>(row);
    if (at >= rowCount()) setRowCount(at + 1);
    const UnitOutcome& outcome = entry.outcome;
    const QString texts[ColumnCount] = {QString::fromStdString(entry.state), Number(outcome.deviceNumber),
                                        Number(outcome.officerNumber), QString::fromStdString(outcome.time),
                                        ClockErrorText(outcome)};
    for (int column = 0; column < ColumnCount; ++column)
        setItem(at, column, new QTableWidgetItem(texts[column]));
    scrollToItem(item(at, State));
}

QString UnitTable::Cell(int row, Column column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}
