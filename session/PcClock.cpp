/*
 * Reads CLOCK_REALTIME and returns only its whole seconds.
 */
#include "session/PcClock.h"

time_t PcClock::Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}
