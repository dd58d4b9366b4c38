#include "platform/DeviceWatcher.h"

#include <QSocketNotifier>
#include <algorithm>

#include "device/DeviceCalls.h"
#include "platform/CDialogEx.h"

DeviceWatcher::DeviceWatcher() : DeviceWatcher(std::make_unique<DeviceWatch>()) {}

DeviceWatcher::DeviceWatcher(DeviceWatch::Timing timing)
    : DeviceWatcher(std::make_unique<DeviceWatch>(DeviceEventFolder(), timing)) {}

DeviceWatcher::DeviceWatcher(std::unique_ptr<DeviceWatch> watch) : m_watch(std::move(watch)) {
    m_settle.setSingleShot(true);
    // A coarse timer may fire early, before the change is due.
    m_settle.setTimerType(Qt::PreciseTimer);
    connect(&m_settle, &QTimer::timeout, this, [this] { Poll(); });
    if (m_watch->Fd() < 0) return;
    m_notifier = std::make_unique<QSocketNotifier>(m_watch->Fd(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { Poll(); });
}

DeviceWatcher::~DeviceWatcher() = default;

// The timer is set before the dialogs hear of the change: a handler that runs
// an event loop of its own still lets the next change through.
void DeviceWatcher::Poll() {
    m_settle.stop();
    const bool changed = m_watch->TakeChange();
    if (m_watch->Pending()) m_settle.start(m_watch->SettleDelayMs());
    if (changed) BroadcastDeviceChange();
}

void DeviceWatcher::BroadcastDeviceChange() {
    const std::vector<CDialogEx*> snapshot = CDialogEx::AllDialogs();
    for (CDialogEx* dialog : snapshot) {
        // A handler may have destroyed dialogs of the snapshot.
        const std::vector<CDialogEx*> alive = CDialogEx::AllDialogs();
        if (std::find(alive.begin(), alive.end(), dialog) == alive.end()) continue;
        if (dialog->GetParent() == nullptr && dialog->IsWindow()) {
            dialog->SendMessage(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
        }
    }
}
