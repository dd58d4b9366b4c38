// Preloaded into a program under test: time() answers as the kernel's coarse
// clock does for a moment after a second begins, still the second before, so
// that what takes its times from time() shows it every time.
#include <ctime>

extern "C" time_t time(time_t* out) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const time_t lagging = now.tv_sec - 1;
    if (out) *out = lagging;
    return lagging;
}
