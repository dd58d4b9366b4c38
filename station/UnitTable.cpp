/*
 * Lists the shift's units in a read-only table: five fixed columns with the roster's extra columns
 * inserted before Time. Reset records the extra count that IndexOf uses to place each fixed
 * column, and ShowEntry, Cell and ExtraCell all go through that placement, so Reset comes before a
 * new roster's rows.
 */
#include "station/UnitTable.h"

#include <QHeaderView>
#include <QStringList>

#include "station/DisplayText.h"

namespace {

constexpr const char* kHeadings[UnitTable::ColumnCount] = {"State", "Device number", "Officer number", "Time",
                                                           "Clock error"};
constexpr char kNotRead[] = "(not read)";

QString Seconds(const std::optional<long long>& seconds) {
    // No reading shows as a dash; a positive value gets an explicit sign, so 3 reads "+3 s" and -2
    // reads "-2 s".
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
    Reset({});
    setAccessibleName(QStringLiteral("Units of this shift"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setVisible(false);
}

void UnitTable::Reset(const std::vector<std::string>& extraHeaders) {
    setRowCount(0);
    m_extras = static_cast<int>(extraHeaders.size());
    QStringList headings;
    for (int column = 0; column < ColumnCount; ++column) {
        // Extras go in just before the Time heading: with headers Unit and Post, the labels read
        // State, Device number, Officer number, Unit, Post, Time, Clock error.
        if (column == Time) {
            for (const std::string& header : extraHeaders) headings << DisplayText::Of(header);
        }
        headings << QString::fromLatin1(kHeadings[column]);
    }
    setColumnCount(static_cast<int>(headings.size()));
    setHorizontalHeaderLabels(headings);
}

// Columns before Time keep their index; Time and ClockError shift right by the number of extras,
// so with two extras Time sits at 5.
int UnitTable::IndexOf(Column column) const { return column < Time ? column : column + m_extras; }

void UnitTable::ShowEntry(const ShiftTally::Entry& entry, size_t row) {
    const int at = static_cast<int>(row);
    // The table grows to reach the given row, adding any rows before it too; a row already shown
    // is overwritten in place.
    if (at >= rowCount()) setRowCount(at + 1);
    const UnitOutcome& outcome = entry.outcome;
    const QString texts[ColumnCount] = {QString::fromStdString(entry.state), Number(outcome.deviceNumber),
                                        Number(outcome.officerNumber), QString::fromStdString(outcome.time),
                                        ClockErrorText(outcome)};
    for (int column = 0; column < ColumnCount; ++column) {
        setItem(at, IndexOf(static_cast<Column>(column)), new QTableWidgetItem(texts[column]));
    }
    for (int extra = 0; extra < m_extras; ++extra) {
        const auto index = static_cast<size_t>(extra);
        // An outcome with fewer extras than the headings leaves the remaining cells blank.
        const QString text =
            index < outcome.rosterExtras.size() ? DisplayText::Of(outcome.rosterExtras[index]) : QString();
        setItem(at, Time + extra, new QTableWidgetItem(text));
    }
    scrollToItem(item(at, State));
}

QString UnitTable::Cell(int row, Column column) const {
    const QTableWidgetItem* cell = item(row, IndexOf(column));
    return cell ? cell->text() : QString();
}

QString UnitTable::ExtraCell(int row, size_t index) const {
    const QTableWidgetItem* cell = item(row, Time + static_cast<int>(index));
    return cell ? cell->text() : QString();
}
