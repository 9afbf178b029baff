#pragma once
// Which file provides the libusb 0.1 interface: the command-line option
// "--usb-library PATH" wins, then the environment variable
// QUORVEL_USB_LIBRARY, then the system's library.

#include <string>

namespace quorvel {

inline constexpr const char* kDefaultUsbLibrary = "libusb-0.1.so.4";
inline constexpr const char* kUsbLibraryOption = "--usb-library";
inline constexpr const char* kUsbLibraryEnv = "QUORVEL_USB_LIBRARY";

// Accepts "--usb-library PATH" and "--usb-library=PATH"; the last one given wins.
std::string ResolveUsbLibraryPath(int argc, const char* const* argv);

} // namespace quorvel
