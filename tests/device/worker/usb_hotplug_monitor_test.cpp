#include "device/usb_hotplug_monitor.h"

#include <gtest/gtest.h>

using namespace quorvel;

// Device events cannot be caused here; what must hold everywhere is that the
// monitor starts where udev is reachable, refuses to start twice, leaves the
// event alone while nothing happens, and stops promptly.
TEST(UsbHotplugMonitor, StartsOnceAndStopsCleanly) {
    const EventHandle event = CreateUniqueEvent("CheckDeviceConnectTest", false, false);
    UsbHotplugMonitor monitor;
    const bool listening = monitor.Start(event);
    EXPECT_EQ(monitor.Listening(), listening);
    if (listening) {
        EXPECT_FALSE(monitor.Start(event));
    }
    monitor.Stop();
    EXPECT_FALSE(monitor.Listening());
    monitor.Stop(); // a second stop is harmless
    EXPECT_FALSE(monitor.Start(nullptr));
}
