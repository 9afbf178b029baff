/*
 * Watches for USB device arrival and removal through a libudev netlink monitor filtered to
 * usb/usb_device, and sets one event for each notice. Start builds the monitor and launches a
 * thread running Run. Run polls the monitor's descriptor in short slices so that Stop's flag is
 * seen quickly. Stop joins that thread before releasing the udev objects, and the destructor calls
 * Stop.
 */
#include "device/usb_hotplug_monitor.h"

#include <libudev.h>
#include <poll.h>

namespace quorvel {

namespace {
// Bounds how long Stop waits for Run to notice the flag.
constexpr int kPollSliceMs = 200; // how soon Stop is noticed
}

UsbHotplugMonitor::~UsbHotplugMonitor() {
    Stop();
}

bool UsbHotplugMonitor::Start(EventHandle checkDeviceConnect) {
    // A second Start while the thread runs, or a null event, is refused without side effects.
    if (thread_.joinable() || !checkDeviceConnect) return false;
    udev* u = udev_new();
    if (!u) return false;
    udev_monitor* m = udev_monitor_new_from_netlink(u, "udev");
    // On any setup failure, whatever was created is released, so a failed Start leaves no udev
    // objects behind.
    if (!m || udev_monitor_filter_add_match_subsystem_devtype(m, "usb", "usb_device") < 0 ||
        udev_monitor_enable_receiving(m) < 0) {
        if (m) udev_monitor_unref(m);
        udev_unref(u);
        return false;
    }
    const int fd = udev_monitor_get_fd(m);
    if (fd < 0) {
        udev_monitor_unref(m);
        udev_unref(u);
        return false;
    }
    udev_ = u;
    monitor_ = m;
    event_ = std::move(checkDeviceConnect);
    stop_ = false;
    // The monitor and descriptor are passed by value. The members udev_ and monitor_ are kept only
    // so Stop can release them.
    thread_ = std::thread([this, m, fd] { Run(m, fd); });
    return true;
}

void UsbHotplugMonitor::Run(void* monitor, int fd) {
    auto* m = static_cast<udev_monitor*>(monitor);
    while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kPollSliceMs);
        // A timeout, a poll error or readiness without POLLIN just loops back to re-check stop_.
        if (ready <= 0 || !(p.revents & POLLIN)) continue;
        // The device details are not needed; only the fact of a change matters, so the device is
        // released at once before the event is set.
        if (udev_device* d = udev_monitor_receive_device(m)) {
            udev_device_unref(d);
            event_->Set();
        }
    }
}

// Join comes before the unref calls so Run can no longer touch the monitor. Repeated calls are
// harmless because the pointers are nulled.
void UsbHotplugMonitor::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (monitor_) udev_monitor_unref(static_cast<udev_monitor*>(monitor_));
    if (udev_) udev_unref(static_cast<udev*>(udev_));
    monitor_ = nullptr;
    udev_ = nullptr;
    event_.reset();
}

} // namespace quorvel
