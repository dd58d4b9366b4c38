#pragma once

#include <chrono>
#include <string>

#include "fileio/FileDescriptor.h"

struct udev;
struct udev_monitor;

// Watches for recorders coming and going: USB devices added or removed, as udev
// reports them, and every entry change in the virtual recorder's event folder.
// One attach or detach raises a burst of notifications (the folder sees a new
// entry and the old one removed; udev may report several devices), so they are
// coalesced: a change is due once no notification came for a settle time, or
// at the latest a maximum delay after the first one of the burst.
//
// The event folder may be missing at start, or removed and made again while
// the watch runs: the nearest existing folder above it is watched too, and the
// folder's own watch is added again as soon as it is back.
//
// All descriptors sit behind one epoll descriptor, so a caller can put Fd() in
// its own event loop. Nothing here throws when udev or the folder is missing.
class DeviceWatch {
public:
    struct Timing {
        std::chrono::milliseconds settle{80};
        std::chrono::milliseconds maxDelay{500};
    };

    // Watches udev and the protocol library's event folder (if it names one).
    DeviceWatch();
    // Watches udev and the given folder ("" for none), with the given timing.
    DeviceWatch(std::string eventFolder, Timing timing);
    ~DeviceWatch();
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

    // Readable when notifications are waiting to be read by TakeChange().
    int Fd() const { return m_epoll.Get(); }

    // Reads the waiting notifications (a bounded amount per call); true when a
    // coalesced change is complete and due, which then counts as taken. When it
    // answers false while Pending(), call it again after SettleDelayMs().
    bool TakeChange();
    // Notifications were read that have not yet become a change.
    bool Pending() const { return m_pending; }
    // Milliseconds until the pending change is due (0 when due now), -1 when
    // nothing is pending.
    int SettleDelayMs() const;

    // Waits up to timeoutMs (-1: for ever) for one coalesced change. True on a
    // change; false on time-out, or when a signal interrupted the wait, so that
    // the caller can look at its own flags.
    bool WaitForChange(int timeoutMs);

private:
    using Clock = std::chrono::steady_clock;

    void WatchUdev();
    void WatchFolder();
    void AddToEpoll(int fd);
    bool ReadUdev();
    bool ReadFolderEvents();
    bool OnFolderEvent(int wd, unsigned mask, const std::string& name);
    bool Rewatch();
    bool WatchEventFolder();
    bool WatchNearestAncestor();
    void DropAncestorWatch();
    void Notice();
    Clock::time_point DueTime() const;

    std::string m_folder;
    Timing m_timing;
    FileDescriptor m_epoll;
    FileDescriptor m_inotify;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    // The event folder's watch, and the watch of the nearest existing folder
    // above it, with the name of its entry on the way down to the event folder.
    int m_folderWatch = -1;
    int m_ancestorWatch = -1;
    std::string m_ancestor;
    std::string m_awaitedEntry;
    bool m_pending = false;
    Clock::time_point m_first;
    Clock::time_point m_last;
};
