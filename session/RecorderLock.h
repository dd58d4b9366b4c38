#pragma once

#include <string>

// One program at the recorder per PC. The maker's interface has no device
// handle: every program that opens "the" recorder talks to the same one, so
// each takes this lock before it opens it, and keeps it while it lives.
//
// The lock is a Unix socket bound to a name in the abstract namespace, which
// every user and program on the PC shares, which no file mode can take from
// another user, and which the kernel frees with its process however it ends.
// A program that finds it taken connects to it and names the holder from the
// socket's peer credentials. A virtual recorder's folder
// ($VELMORA_RECORDER_DIR) is a recorder of its own, with a lock of its own.
class RecorderLock {
public:
    // Takes the recorder for this process, or finds it held by this process
    // already: true. False when another process holds it, with holder saying
    // which ("velmora-station, process 4711 of user dana").
    static bool Take(std::string& holder);
    // Whether this process holds the lock.
    static bool Held();
    // Gives the recorder back: for a program that has closed it for good.
    static void Release();
};
