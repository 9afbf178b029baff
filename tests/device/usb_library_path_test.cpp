/*
 * Checks how ResolveUsbLibraryPath chooses the USB library: a --usb-library option wins over the
 * environment variable, which wins over the system library name.
 */
#include "device/usb_library_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace quorvel {
namespace {

TEST(UsbLibraryPath, OptionThenEnvironmentThenSystemLibrary) {
    struct Case {
        std::vector<const char*> args;
        const char* env; // nullptr: unset
        const char* expected;
    };
    // An empty variable counts as unset, and an option without a value falls through to the
    // variable. Only the exact option name counts, and of two options the last wins.
    const Case cases[] = {
        {{"quorvel"}, nullptr, "libusb-0.1.so.4"},
        {{"quorvel"}, "", "libusb-0.1.so.4"},
        {{"quorvel"}, "/opt/sim.so", "/opt/sim.so"},
        {{"quorvel", "--usb-library", "/a/lib.so"}, "/opt/sim.so", "/a/lib.so"},
        {{"quorvel", "--usb-library=/b/lib.so", "project.qrvl"}, nullptr, "/b/lib.so"},
        {{"quorvel", "read", "p.qrvl", "--usb-library", "/c.so", "--lang", "en"}, nullptr, "/c.so"},
        {{"quorvel", "--usb-library"}, "/opt/sim.so", "/opt/sim.so"}, // option without a value
        {{"quorvel", "--usb-library-x", "/d.so"}, nullptr, "libusb-0.1.so.4"},
        {{"quorvel", "--usb-library", "/e.so", "--usb-library", "/f.so"}, nullptr, "/f.so"},
    };
    for (const Case& c : cases) {
        if (c.env)
            setenv(kUsbLibraryEnv, c.env, 1);
        else
            unsetenv(kUsbLibraryEnv);
        EXPECT_EQ(ResolveUsbLibraryPath(int(c.args.size()), c.args.data()), c.expected)
            << c.args.size() << " arguments, env " << (c.env ? c.env : "(unset)");
    }
    // Leaves the variable unset so that other tests are not affected.
    unsetenv(kUsbLibraryEnv);
}

} // namespace
} // namespace quorvel
