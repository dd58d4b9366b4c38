#pragma once

#include <QTableWidget>

#include "station/ShiftTally.h"

// This shift's units, one row per unit: state, numbers, the roster's other
// columns, time and clock error.
class UnitTable : public QTableWidget {
public:
    enum Column { State, Device, Officer, Time, ClockError, ColumnCount };

    explicit UnitTable(QWidget* parent = nullptr);

    // Empties the table and puts the roster's other columns after the numbers.
    void Reset(const std::vector<std::string>& extraHeaders);

    // Shows the tally's entry at its row, adding the row when it is new.
    void ShowEntry(const ShiftTally::Entry& entry, size_t row);
    QString Cell(int row, Column column) const;
    // The text of the roster's extra column at index.
    QString ExtraCell(int row, size_t index) const;

private:
    int IndexOf(Column column) const;

    int m_extras = 0;
};
