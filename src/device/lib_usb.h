#pragma once
// The USB transport: loads the libusb 0.1 interface at run time, finds the
// meter on the buses, opens it and moves single bulk transfers. Used by the
// device worker thread only; every step is written to the exchange log.

#include "device/usb_library_path.h"

#include <array>
#include <cstdint>
#include <string>

struct usb_dev_handle;
struct usb_device;

namespace quorvel {

class StatusSink;
class UsbLog;

inline constexpr std::uint16_t kMeterVendorId = 0x0483;
inline constexpr std::uint16_t kMeterProductId = 0x0320;
inline constexpr int kMeterConfiguration = 1;
inline constexpr int kMeterInterface = 0;
inline constexpr int kMeterEndpointOut = 0x01;
inline constexpr int kMeterEndpointIn = 0x81;
inline constexpr int kUsbEntryPointCount = 43;

// Results of InitLibrary.
enum InitLibraryResult : int { kLibraryReady = 0, kLibraryNotLoaded = 1, kEntryPointMissing = 2 };

// The code a transfer returns when no device is open.
inline constexpr int kNoDeviceCode = -19;

// Names of the library's entry points in the order they are resolved.
const std::array<const char*, kUsbEntryPointCount>& UsbEntryPointNames();

class LibUSB {
public:
    // log may be null (no exchange log); status null means core Status().
    explicit LibUSB(std::string libraryPath = kDefaultUsbLibrary, UsbLog* log = nullptr,
                    StatusSink* status = nullptr);
    ~LibUSB();
    LibUSB(const LibUSB&) = delete;
    LibUSB& operator=(const LibUSB&) = delete;

    // 0 ready, 1 library file not loadable, 2 an entry point is missing.
    int InitLibrary();
    // 0 meter found and opened (or the held handle still valid), 1 not found.
    int OpenDevice();
    // 0 when the meter is on a bus, else 1. Opens nothing, logs nothing.
    int IsDevicePresent();
    // The transfer's return value: bytes moved or a negative error code.
    int WriteData(const std::uint8_t* buffer, int length, int timeoutMs);
    int ReadData(std::uint8_t* buffer, int length, int timeoutMs);
    void CloseDevice();
    void CloseLibrary();

    // Text for a transfer return code in the current interface language.
    static std::string ErrorText(int code);

    bool LibraryLoaded() const { return library_ != nullptr; }
    bool DeviceOpen() const { return handle_ != nullptr; }
    const std::string& LibraryPath() const { return libraryPath_; }
    // Bytes received from the meter since the library was loaded (what the
    // link had to carry; used to judge the program's own share of a reading).
    std::uint64_t BytesRead() const { return bytesRead_; }

private:
    void Log(const std::string& line) const;
    void ShowError(const std::string& text) const;
    struct usb_device* FindMeter() const;
    void LogTransfer(const char* what, const std::uint8_t* buffer, int length, int result) const;
    void ForgetEntryPoints();

    std::string libraryPath_;
    UsbLog* log_;
    StatusSink* status_;
    void* library_ = nullptr;
    std::uint64_t bytesRead_ = 0;
    usb_dev_handle* handle_ = nullptr;
    bool changeSeen_ = false; // a bus change seen by IsDevicePresent, not yet by OpenDevice
    std::array<void*, kUsbEntryPointCount> entries_{};
};

} // namespace quorvel
