#pragma once
// Tells the device worker when a USB device arrives or leaves, so the meter
// is noticed at once. It listens to the kernel's device events through
// libudev (subsystem "usb") on a thread of its own and sets the
// "CheckDeviceConnect" event for each. Where udev cannot be reached (some
// containers, the simulated meter) it does nothing and the worker's slow
// presence poll covers.

#include "core/events.h"

#include <atomic>
#include <thread>

namespace quorvel {

class UsbHotplugMonitor {
public:
    UsbHotplugMonitor() = default;
    ~UsbHotplugMonitor();
    UsbHotplugMonitor(const UsbHotplugMonitor&) = delete;
    UsbHotplugMonitor& operator=(const UsbHotplugMonitor&) = delete;

    // Starts listening; false when udev is not available (nothing runs then).
    bool Start(EventHandle checkDeviceConnect);
    void Stop();
    bool Listening() const { return thread_.joinable(); }

private:
    void Run(void* monitor, int fd);

    EventHandle event_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    void* udev_ = nullptr;
    void* monitor_ = nullptr;
};

} // namespace quorvel
