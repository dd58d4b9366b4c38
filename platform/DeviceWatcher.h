#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

#include "device/DeviceWatch.h"

class QSocketNotifier;

// Tells the top-level dialogs that device nodes changed (WM_DEVICECHANGE with
// DBT_DEVNODES_CHANGED) once per change the device watch reports: a USB device
// added or removed, or an attach or detach of the virtual recorder, each burst
// of notifications counted once. The watch's descriptor is read when the event
// loop finds it readable; a timer takes the change when its settle time is over.
class DeviceWatcher : public QObject {
public:
    DeviceWatcher();
    explicit DeviceWatcher(DeviceWatch::Timing timing);
    ~DeviceWatcher() override;

    // Sends the device-change message to every top-level dialog.
    static void BroadcastDeviceChange();
    // Notifications were read that have not yet become a change.
    bool Pending() const { return m_watch->Pending(); }

private:
    explicit DeviceWatcher(std::unique_ptr<DeviceWatch> watch);
    void Poll();

    std::unique_ptr<DeviceWatch> m_watch;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_settle;
};
