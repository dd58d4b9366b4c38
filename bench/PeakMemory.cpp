/*
 * Measures resident memory from /proc/self/status. Writing 5 to clear_refs resets the kernel's
 * VmHWM high-water mark to the current size.
 */
#include "bench/PeakMemory.h"

#include <fstream>
#include <string>

PeakMemory::PeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
    m_startKb = StatusKb("VmRSS:");
}

long PeakMemory::RiseKb() const { return StatusKb("VmHWM:") - m_startKb; }

long PeakMemory::StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The number after the field name is parsed in kB.
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    }
    return 0;
}
