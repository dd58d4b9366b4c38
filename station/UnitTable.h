#pragma once

#include <QTableWidget>

#include "station/ShiftTally.h"

// This shift's units, one row per unit: state, numbers, time and clock error.
class UnitTable : public QTableWidget {
public:
    enum Column { State, Device, Officer, Time, ClockError, ColumnCount };

    explicit UnitTable(QWidget* parent = nullptr);

    // Shows the tally's entry at its row, adding the row when it is new.
    void ShowEntry(const ShiftTally::Entry& entry, size_t row);
    QString Cell(int row, Column column) const;
};
