#pragma once

// The rise of resident memory over a stretch of work: made before it (the
// kernel's high-water mark is reset then), read after it.
class PeakMemory {
public:
    PeakMemory();
    // The highest resident memory since construction, above what was resident then.
    long RiseKb() const;

private:
    static long StatusKb(const char* field);

    long m_startKb;
};
