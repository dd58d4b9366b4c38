/*
 * Writes whole seconds with strftime, then appends milliseconds (nanoseconds / 1,000,000, padded
 * to three digits) and Z.
 */
#include "store/UtcStamp.h"

#include <cstdio>
#include <ctime>

std::string UtcStamp::Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm fields{};
    gmtime_r(&now.tv_sec, &fields);
    char text[40];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &fields);
    std::snprintf(text + length, sizeof text - length, ".%03ldZ", now.tv_nsec / 1000000);
    return text;
}
