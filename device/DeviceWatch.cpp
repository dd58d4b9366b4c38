#include "device/DeviceWatch.h"

#include <dirent.h>
#include <fcntl.h>
#include <libudev.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>

#include "device/DeviceCalls.h"

namespace {

// Entry changes in the event folder, and the folder itself going away.
constexpr uint32_t kFolderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                 IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
// A folder above the missing event folder: the next entry down appearing, or
// the folder itself going away.
constexpr uint32_t kAncestorMask = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t kGoneMask = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

// What one TakeChange() reads at most, so that a flood of notifications never
// holds the caller's thread; the rest waits for the next call.
constexpr int kMaxUdevDevicesPerCall = 64;
constexpr int kMaxInotifyReadsPerCall = 8;
constexpr size_t kInotifyBufferBytes = 4096;
// Folders made and removed faster than we can watch them: give up after this
// many rounds and wait for the next notification.
constexpr int kMaxRewatchRounds = 8;

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Whether the folder holds any entry. Reads at most its first three entries.
bool HasEntries(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

// The nearest folder above path that exists, and the name of its entry on the
// way down to path; both empty when none does.
struct Ancestor {
    std::string folder;
    std::string entry;
};

Ancestor NearestExistingAncestor(const std::string& path) {
    std::filesystem::path child = path;
    for (;;) {
        std::filesystem::path parent = child.parent_path();
        if (parent.empty()) parent = ".";
        if (IsFolder(parent.string())) return {parent.string(), child.filename().string()};
        if (parent == child || parent == "." || parent == parent.parent_path()) return {};
        child = parent;
    }
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool IsAddOrRemove(const char* action) {
    const std::string_view what = action ? action : "";
    return what == "add" || what == "remove";
}

int CeilMilliseconds(std::chrono::steady_clock::duration span) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(span).count();
    return static_cast<int>(std::clamp<decltype(ms)>(ms, 0, std::numeric_limits<int>::max()));
}

}  // namespace

DeviceWatch::DeviceWatch() : DeviceWatch(DeviceEventFolder(), Timing{}) {}

DeviceWatch::DeviceWatch(std::string eventFolder, Timing timing)
    : m_folder(WithoutTrailingSlashes(std::move(eventFolder))),
      m_timing(timing),
      m_epoll(epoll_create1(EPOLL_CLOEXEC)) {
    WatchUdev();
    WatchFolder();
}

DeviceWatch::~DeviceWatch() {
    if (m_monitor) udev_monitor_unref(m_monitor);
    if (m_udev) udev_unref(m_udev);
}

void DeviceWatch::AddToEpoll(int fd) {
    if (!m_epoll.IsOpen() || fd < 0) return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    epoll_ctl(m_epoll.Get(), EPOLL_CTL_ADD, fd, &event);
}

// USB devices only, not each of their interfaces: one device plugged in is one
// notification, whatever it offers.
void DeviceWatch::WatchUdev() {
    m_udev = udev_new();
    if (!m_udev) return;
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor) return;
    if (udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", "usb_device") < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0) {
        m_monitor = udev_monitor_unref(m_monitor);
        return;
    }
    AddToEpoll(udev_monitor_get_fd(m_monitor));
}

// A folder present at start holds the latest event already: not a change.
void DeviceWatch::WatchFolder() {
    if (m_folder.empty()) return;
    m_inotify = FileDescriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!m_inotify.IsOpen()) return;
    AddToEpoll(m_inotify.Get());
    Rewatch();
}

bool DeviceWatch::TakeChange() {
    const bool fromUdev = ReadUdev();
    const bool fromFolder = ReadFolderEvents();
    if (fromUdev || fromFolder) Notice();
    if (!m_pending || Clock::now() < DueTime()) return false;
    m_pending = false;
    return true;
}

int DeviceWatch::SettleDelayMs() const { return m_pending ? CeilMilliseconds(DueTime() - Clock::now()) : -1; }

bool DeviceWatch::WaitForChange(int timeoutMs) {
    const bool forEver = timeoutMs < 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        if (TakeChange()) return true;
        const Clock::time_point now = Clock::now();
        if (!forEver && now >= deadline) return false;
        int wait = forEver ? -1 : CeilMilliseconds(deadline - now);
        if (m_pending) wait = wait < 0 ? SettleDelayMs() : std::min(wait, SettleDelayMs());
        epoll_event event{};
        if (epoll_wait(m_epoll.Get(), &event, 1, wait) >= 0) continue;
        if (errno == EINTR) return false;
        // Without an epoll descriptor nothing is watched: only the time passes.
        if (poll(nullptr, 0, wait) < 0 && errno == EINTR) return false;
    }
}

bool DeviceWatch::ReadUdev() {
    bool changed = false;
    for (int count = 0; m_monitor && count < kMaxUdevDevicesPerCall; ++count) {
        udev_device* device = udev_monitor_receive_device(m_monitor);
        if (!device) break;
        changed = IsAddOrRemove(udev_device_get_action(device)) || changed;
        udev_device_unref(device);
    }
    return changed;
}

bool DeviceWatch::ReadFolderEvents() {
    alignas(inotify_event) char buffer[kInotifyBufferBytes];
    bool changed = false;
    for (int count = 0; m_inotify.IsOpen() && count < kMaxInotifyReadsPerCall; ++count) {
        const ssize_t got = read(m_inotify.Get(), buffer, sizeof buffer);
        if (got <= 0) break;
        const size_t length = static_cast<size_t>(got);
        size_t offset = 0;
        while (offset + sizeof(inotify_event) <= length) {
            inotify_event event{};
            std::memcpy(&event, buffer + offset, sizeof event);
            const size_t nameStart = offset + sizeof event;
            if (event.len > length - nameStart) break;
            const std::string name(buffer + nameStart, strnlen(buffer + nameStart, event.len));
            changed = OnFolderEvent(event.wd, event.mask, name) || changed;
            offset = nameStart + event.len;
        }
    }
    return changed;
}

// True when the event is an entry change of the event folder, or when the
// folder came back holding entries made while it was not watched.
bool DeviceWatch::OnFolderEvent(int wd, unsigned mask, const std::string& name) {
    if (mask & IN_Q_OVERFLOW) {
        Rewatch();
        return true;
    }
    if (wd == m_folderWatch) {
        if (!(mask & kGoneMask)) return true;
        if (!(mask & IN_IGNORED)) inotify_rm_watch(m_inotify.Get(), m_folderWatch);
        m_folderWatch = -1;
        return Rewatch();
    }
    if (wd != m_ancestorWatch) return false;
    if (mask & kGoneMask) {
        if (!(mask & IN_IGNORED)) inotify_rm_watch(m_inotify.Get(), m_ancestorWatch);
        m_ancestorWatch = -1;
        return Rewatch();
    }
    return name == m_awaitedEntry && Rewatch();
}

// Puts the event folder's watch back when it is missing, else watches the
// nearest folder above it, looking again after each new watch: the entry
// awaited may have appeared before the watch was in place. True when the
// folder came back holding entries.
bool DeviceWatch::Rewatch() {
    bool missed = false;
    for (int round = 0; round < kMaxRewatchRounds; ++round) {
        if (m_folderWatch < 0 && WatchEventFolder()) missed = HasEntries(m_folder) || missed;
        if (m_folderWatch >= 0) {
            DropAncestorWatch();
            return missed;
        }
        if (WatchNearestAncestor()) return missed;
    }
    return missed;
}

bool DeviceWatch::WatchEventFolder() {
    m_folderWatch = inotify_add_watch(m_inotify.Get(), m_folder.c_str(), kFolderMask);
    return m_folderWatch >= 0;
}

// True when the watch in place is still on the nearest existing folder.
bool DeviceWatch::WatchNearestAncestor() {
    Ancestor nearest = NearestExistingAncestor(m_folder);
    if (m_ancestorWatch >= 0 && nearest.folder == m_ancestor) return true;
    DropAncestorWatch();
    if (nearest.folder.empty()) return true;
    m_ancestorWatch = inotify_add_watch(m_inotify.Get(), nearest.folder.c_str(), kAncestorMask);
    m_ancestor = std::move(nearest.folder);
    m_awaitedEntry = std::move(nearest.entry);
    return false;
}

void DeviceWatch::DropAncestorWatch() {
    if (m_ancestorWatch >= 0) inotify_rm_watch(m_inotify.Get(), m_ancestorWatch);
    m_ancestorWatch = -1;
    m_ancestor.clear();
    m_awaitedEntry.clear();
}

void DeviceWatch::Notice() {
    const Clock::time_point now = Clock::now();
    if (!m_pending) m_first = now;
    m_pending = true;
    m_last = now;
}

DeviceWatch::Clock::time_point DeviceWatch::DueTime() const {
    return std::min(m_last + m_timing.settle, m_first + m_timing.maxDelay);
}
