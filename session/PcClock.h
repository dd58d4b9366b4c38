#pragma once

#include <ctime>

// The PC's clock, as every time a recorder's clock is set to or compared with
// is taken: CLOCK_REALTIME itself. time() reads the kernel's coarse clock,
// which still shows the second before for a moment after a second begins,
// and a recorder's clock is set just as a second begins.
class PcClock {
public:
    // The whole second the PC's clock shows now.
    static time_t Now();
};
