#pragma once

// A time as the recorder keeps it: local calendar fields, whole seconds.
struct CalendarTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
