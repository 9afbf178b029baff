/*
 * Loads the libusb 0.1 shared library with dlopen, resolves its entry points by name into entries_
 * and calls through them to find, open and talk to the meter. Until InitLibrary succeeds, library_
 * is null and OpenDevice, the transfers and IsDevicePresent give their not-found or no-device
 * results. OpenDevice and IsDevicePresent both rescan the buses and share changeSeen_, so a change
 * seen by the presence check still makes the next open take a fresh handle. CloseLibrary, also run
 * by the destructor, releases handle, entry points and library in that order.
 */
#include "device/lib_usb.h"

#include "core/messages.h"
#include "core/status_sink.h"
#include "device/usb_error_text.h"
#include "device/usb_log.h"

#include <cstdio>
#include <dlfcn.h>
#include <string_view>
#include <usb.h>

namespace quorvel {

namespace {

// The order fixes each entry's slot in entries_; the constants below find their slots by name, so
// a reorder needs no index edits.
constexpr std::array<const char*, kUsbEntryPointCount> kEntryNames = {
    "usb_bulk_read",
    "usb_bulk_setup_async",
    "usb_bulk_write",
    "usb_cancel_async",
    "usb_claim_interface",
    "usb_clear_halt",
    "usb_close",
    "usb_control_msg",
    "usb_device",
    "usb_find_busses",
    "usb_find_devices",
    "usb_free_async",
    "usb_get_busses",
    "usb_get_descriptor",
    "usb_get_descriptor_by_endpoint",
    "usb_get_string",
    "usb_get_string_simple",
    "usb_get_version",
    "usb_init",
    "usb_install_driver_np",
    "usb_install_driver_np_rundll",
    "usb_install_needs_restart_np",
    "usb_install_service_np",
    "usb_install_service_np_rundll",
    "usb_interrupt_read",
    "usb_interrupt_setup_async",
    "usb_interrupt_write",
    "usb_isochronous_setup_async",
    "usb_open",
    "usb_reap_async",
    "usb_reap_async_nocancel",
    "usb_release_interface",
    "usb_reset",
    "usb_resetep",
    "usb_set_altinterface",
    "usb_set_configuration",
    "usb_set_debug",
    "usb_strerror",
    "usb_submit_async",
    "usb_touch_inf_file_np",
    "usb_touch_inf_file_np_rundll",
    "usb_uninstall_service_np",
    "usb_uninstall_service_np_rundll",
};

constexpr int EntryIndex(std::string_view name) {
    for (int i = 0; i < kUsbEntryPointCount; ++i) {
        if (kEntryNames[i] == name) return i;
    }
    return -1;
}

constexpr int kBulkRead = EntryIndex("usb_bulk_read");
constexpr int kBulkWrite = EntryIndex("usb_bulk_write");
constexpr int kClaimInterface = EntryIndex("usb_claim_interface");
constexpr int kClose = EntryIndex("usb_close");
constexpr int kFindBusses = EntryIndex("usb_find_busses");
constexpr int kFindDevices = EntryIndex("usb_find_devices");
constexpr int kGetBusses = EntryIndex("usb_get_busses");
constexpr int kInit = EntryIndex("usb_init");
constexpr int kOpen = EntryIndex("usb_open");
constexpr int kSetConfiguration = EntryIndex("usb_set_configuration");

// The entry points the transport calls. The others are looked up as well but
// only exist in some builds of the library (Debian's lacks the asynchronous
// and driver-installation calls), so their absence does not stop the program.
constexpr int kCalledEntries[] = {kBulkRead,   kBulkWrite,       kClaimInterface, kClose,
                                  kFindBusses, kFindDevices,     kGetBusses,      kInit,
                                  kOpen,       kSetConfiguration};
// Checks that the last name sits at index 42, so the list fills every slot of the 43-entry array.
static_assert(EntryIndex("usb_uninstall_service_np_rundll") == kUsbEntryPointCount - 1);

constexpr bool IsCalledEntry(int index) {
    for (int i : kCalledEntries) {
        if (i == index) return true;
    }
    return false;
}

using InitFn = void (*)();
using FindFn = int (*)();
using GetBussesFn = struct usb_bus* (*)();
using OpenFn = usb_dev_handle* (*)(struct usb_device*);
using CloseFn = int (*)(usb_dev_handle*);
using HandleIntFn = int (*)(usb_dev_handle*, int);
using BulkWriteFn = int (*)(usb_dev_handle*, int, const char*, int, int);
using BulkReadFn = int (*)(usb_dev_handle*, int, char*, int, int);

// Casts a resolved address to the caller's signature; the type aliases above must match the
// library's declarations, and only the called entries are known to be non-null.
template <class Fn> Fn Entry(const std::array<void*, kUsbEntryPointCount>& entries, int index) {
    return reinterpret_cast<Fn>(entries[index]);
}

const char* const kNotConnectedText =
    "Прибор не подключен к шине USB или выключен. Включите прибор, подключите его к шине USB "
    "и перезапустите программу.";

// Shows at most the first four bytes, e.g. a 6-byte buffer 01 00 00 04 03 00 is logged as "01 00
// 00 04"; each byte needs two hex digits plus the terminator, which hex[4] holds.
std::string HexDump(const std::uint8_t* buffer, int length) {
    std::string dump;
    const int shown = length < 4 ? length : 4;
    for (int i = 0; i < shown; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", buffer[i]);
        if (i) dump += ' ';
        dump += hex;
    }
    return dump;
}

} // namespace

const std::array<const char*, kUsbEntryPointCount>& UsbEntryPointNames() {
    return kEntryNames;
}

LibUSB::LibUSB(std::string libraryPath, UsbLog* log, StatusSink* status)
    : libraryPath_(std::move(libraryPath)), log_(log), status_(status) {}

LibUSB::~LibUSB() {
    CloseLibrary();
}

void LibUSB::Log(const std::string& line) const {
    if (log_) log_->LogUSBWrite(line);
}

void LibUSB::ShowError(const std::string& text) const {
    (status_ ? *status_ : Status()).PrintErrorToStatusBar(text);
}

std::string LibUSB::ErrorText(int code) {
    return UsbErrorText(code, LanguageFlag());
}

int LibUSB::InitLibrary() {
    Log("=============================");
    Log("=    Initialize LibUsb      =");
    Log("=============================");
    // An already loaded library is neither reloaded nor reinitialised, so usb_init runs once per
    // load.
    if (library_) return kLibraryReady;

    Log("LoadLibrary(\"" + libraryPath_ + "\");");
    // RTLD_NOW resolves the library's own symbols at load time, and RTLD_LOCAL keeps them from
    // serving other libraries loaded later.
    void* library = dlopen(libraryPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return kLibraryNotLoaded;
    Log("LibUsb loaded!");
    Log("Library initialize...");

    std::array<void*, kUsbEntryPointCount> entries{};
    for (int i = 0; i < kUsbEntryPointCount; ++i) {
        entries[i] = dlsym(library, kEntryNames[i]);
        // Only a missing called entry aborts: the library is unloaded and nothing is stored, so
        // library_ stays null and the object remains unloaded.
        if (!entries[i] && IsCalledEntry(i)) {
            dlclose(library);
            return kEntryPointMissing;
        }
    }
    library_ = library;
    entries_ = entries;
    Entry<InitFn>(entries_, kInit)();
    Log("Library initialized!");
    return kLibraryReady;
}

struct usb_device* LibUSB::FindMeter() const {
    // Walks the library's bus list as last refreshed by usb_find_busses and usb_find_devices and
    // returns the first device with the meter's vendor and product ids.
    for (struct usb_bus* bus = Entry<GetBussesFn>(entries_, kGetBusses)(); bus; bus = bus->next) {
        for (struct usb_device* dev = bus->devices; dev; dev = dev->next) {
            if (dev->descriptor.idVendor == kMeterVendorId &&
                dev->descriptor.idProduct == kMeterProductId)
                return dev;
        }
    }
    return nullptr;
}

int LibUSB::OpenDevice() {
    Log("Find buses and devices...");
    int busChanges = 0;
    int deviceChanges = 0;
    if (library_) {
        busChanges = Entry<FindFn>(entries_, kFindBusses)();
        deviceChanges = Entry<FindFn>(entries_, kFindDevices)();
    }
    Log("Buses and devices found!");
    Log("Device search...");

    // Changes the presence check saw count as well: they were taken from the
    // library's counters before this call could see them.
    const bool changed = busChanges != 0 || deviceChanges != 0 || changeSeen_;
    // The flag is consumed here whichever branch follows, so one seen change forces one reopen.
    changeSeen_ = false;
    struct usb_device* meter = library_ ? FindMeter() : nullptr;
    if (meter) {
        // With no change since the last open, the held handle is reused and configuration and
        // interface claim are skipped; e.g. the find calls return 0 and changeSeen_ is false.
        if (!changed && handle_) return 0;
        // A handle from before the bus changed is released, not leaked.
        if (handle_) Entry<CloseFn>(entries_, kClose)(handle_);
        handle_ = Entry<OpenFn>(entries_, kOpen)(meter);
        if (handle_) {
            int r = Entry<HandleIntFn>(entries_, kSetConfiguration)(handle_, kMeterConfiguration);
            // Failures to set the configuration or claim the interface are only shown; OpenDevice
            // still returns 0 with the handle it got.
            if (r < 0) ShowError(ErrorText(r));
            r = Entry<HandleIntFn>(entries_, kClaimInterface)(handle_, kMeterInterface);
            if (r < 0) ShowError(ErrorText(r));
            Log("Device found!");
            return 0;
        }
        // Present but not openable (permissions, just unplugged): no handle
        // to talk through, so the command cannot run.
        ShowError(ErrorText(kNoDeviceCode));
        // handle_ is null here because the failed open overwrote it, so the next call opens
        // afresh.
        return 1;
    }

    Log("Device NOT found!");
    // With no meter on the buses, or no library loaded, any held handle is released so later
    // transfers return kNoDeviceCode.
    if (handle_) Entry<CloseFn>(entries_, kClose)(handle_);
    handle_ = nullptr;
    ShowError(kNotConnectedText);
    return 1;
}

int LibUSB::IsDevicePresent() {
    if (!library_) return 1;
    const int busChanges = Entry<FindFn>(entries_, kFindBusses)();
    const int deviceChanges = Entry<FindFn>(entries_, kFindDevices)();
    // The find calls reset the library's change counters, so a change is remembered for
    // OpenDevice, which would otherwise see zeros and keep its old handle.
    if (busChanges != 0 || deviceChanges != 0) changeSeen_ = true;
    return FindMeter() ? 0 : 1;
}

void LibUSB::LogTransfer(const char* what, const std::uint8_t* buffer, int length,
                         int result) const {
    if (!log_ || !log_->Enabled()) return;
    std::string line =
        std::string("LibUsb ") + what + "(), " + std::to_string(length) + " byte(s), ";
    // A transfer is logged as OK only when it moved exactly length bytes; a short positive count
    // goes through ErrorText like a negative code.
    if (result == length)
        line += "OK (" + HexDump(buffer, length) + ")";
    else
        line += "ERROR " + ErrorText(result);
    Log(line);
}

int LibUSB::WriteData(const std::uint8_t* buffer, int length, int timeoutMs) {
    int result = kNoDeviceCode;
    // Without an open handle or library no call is made and the no-device code is returned, still
    // logged.
    if (handle_ && library_) {
        result = Entry<BulkWriteFn>(entries_, kBulkWrite)(
            handle_, kMeterEndpointOut, reinterpret_cast<const char*>(buffer), length, timeoutMs);
    }
    LogTransfer("WriteData", buffer, length, result);
    return result;
}

int LibUSB::ReadData(std::uint8_t* buffer, int length, int timeoutMs) {
    int result = kNoDeviceCode;
    if (handle_ && library_) {
        result = Entry<BulkReadFn>(entries_, kBulkRead)(
            handle_, kMeterEndpointIn, reinterpret_cast<char*>(buffer), length, timeoutMs);
    }
    LogTransfer("ReadData", buffer, length, result);
    // Only positive counts add to the total; negative codes and zero-byte reads add nothing.
    if (result > 0) bytesRead_ += static_cast<std::uint64_t>(result);
    return result;
}

void LibUSB::CloseDevice() {
    if (handle_ && library_) Entry<CloseFn>(entries_, kClose)(handle_);
    handle_ = nullptr;
    Log("Device closed! (DeviceHandle=NULL)");
    Log("--------------");
}

void LibUSB::ForgetEntryPoints() {
    entries_.fill(nullptr);
}

void LibUSB::CloseLibrary() {
    Log("LibUsb close...");
    // The handle is closed first while the close entry is still resolved; the entries are then
    // forgotten and the library unloaded. A second call finds everything null and only logs.
    if (handle_ && library_) Entry<CloseFn>(entries_, kClose)(handle_);
    handle_ = nullptr;
    ForgetEntryPoints();
    if (library_) dlclose(library_);
    library_ = nullptr;
    Log("LibUsb closed!");
    Log("=============================");
}

} // namespace quorvel
