// The 43 entry points of the libusb 0.1 interface, answered by the simulated
// meter. Only the calls a program needs to find the meter and move bulk
// frames do real work; every other entry point refuses with an error code
// (a null pointer where the call returns one).

#include "meter_simulator.h"

#include <usb.h>

// extern "C" keeps the plain C names that programs built against libusb 0.1 link to, and default
// visibility keeps each entry point exported from the shared library even when the build hides
// symbols by default.
#define QUORVEL_USB_EXPORT extern "C" __attribute__((visibility("default")))

using quorvel::metersim::MeterSimulator;

namespace {

// Every entry point reaches the simulator through this one accessor, so all of them act on the
// object MeterSimulator::Instance returns.
MeterSimulator& Sim() {
    return MeterSimulator::Instance();
}

} // namespace

// Version block of the Windows driver package; this library has none to give.
struct usb_version {
    // Defined only to complete the return type of usb_get_version; no value of it is ever filled
    // in, as that call returns null.
    struct {
        int major, minor, micro, nano;
    } dll, driver;
};

// libusb 0.1 programs may walk this global list directly instead of calling usb_get_busses; it
// stays null until usb_find_busses runs, and that call is the only place in this file that updates
// it.
__attribute__((visibility("default"))) struct usb_bus* usb_busses = nullptr;

// Calls that do work.

QUORVEL_USB_EXPORT void usb_init(void) {
    Sim().Init();
}

QUORVEL_USB_EXPORT int usb_find_busses(void) {
    // The simulator searches first so that Busses, read next, includes what it just found; the
    // count of changes is passed back as libusb 0.1 callers expect.
    const int changes = Sim().FindBusses();
    usb_busses = Sim().Busses();
    return changes;
}

QUORVEL_USB_EXPORT int usb_find_devices(void) {
    return Sim().FindDevices();
}

QUORVEL_USB_EXPORT struct usb_bus* usb_get_busses(void) {
    return Sim().Busses();
}

QUORVEL_USB_EXPORT usb_dev_handle* usb_open(struct usb_device* dev) {
    return Sim().Open(dev);
}

QUORVEL_USB_EXPORT int usb_close(usb_dev_handle* dev) {
    return Sim().Close(dev);
}

QUORVEL_USB_EXPORT int usb_set_configuration(usb_dev_handle* dev, int configuration) {
    return Sim().SetConfiguration(dev, configuration);
}

QUORVEL_USB_EXPORT int usb_claim_interface(usb_dev_handle* dev, int interface) {
    return Sim().ClaimInterface(dev, interface);
}

// Request frames arrive here and replies leave through usb_bulk_read; both pass pointer, size,
// endpoint and timeout to the simulator untouched, and the wire format names 0x01 and 0x81 as the
// meter's endpoints.
QUORVEL_USB_EXPORT int usb_bulk_write(usb_dev_handle* dev, int ep, const char* bytes, int size,
                                      int timeout) {
    return Sim().BulkWrite(dev, ep, bytes, size, timeout);
}

QUORVEL_USB_EXPORT int usb_bulk_read(usb_dev_handle* dev, int ep, char* bytes, int size,
                                     int timeout) {
    return Sim().BulkRead(dev, ep, bytes, size, timeout);
}

QUORVEL_USB_EXPORT struct usb_device* usb_device(usb_dev_handle* dev) {
    return Sim().DeviceOf(dev);
}

QUORVEL_USB_EXPORT char* usb_strerror(void) {
    // libusb 0.1 declares the result as char*, hence the cast; callers must treat the message as
    // read-only, since the simulator hands it out as const.
    return const_cast<char*>(Sim().LastError());
}

// Any debug level is accepted and ignored; the call has no effect.
QUORVEL_USB_EXPORT void usb_set_debug(int /*level*/) {}

// Calls the meter does not serve.

QUORVEL_USB_EXPORT int usb_bulk_setup_async(usb_dev_handle*, void**, unsigned char) {
    // Each refusing entry point hands its own name to Unsupported and returns that call's result
    // unchanged as its error code.
    return Sim().Unsupported("usb_bulk_setup_async");
}

QUORVEL_USB_EXPORT int usb_cancel_async(void*) {
    return Sim().Unsupported("usb_cancel_async");
}

QUORVEL_USB_EXPORT int usb_clear_halt(usb_dev_handle*, unsigned int) {
    return Sim().Unsupported("usb_clear_halt");
}

// Control transfers are refused, so the meter can only be reached through the bulk endpoints.
QUORVEL_USB_EXPORT int usb_control_msg(usb_dev_handle*, int, int, int, int, char*, int, int) {
    return Sim().Unsupported("usb_control_msg");
}

QUORVEL_USB_EXPORT int usb_free_async(void**) {
    return Sim().Unsupported("usb_free_async");
}

QUORVEL_USB_EXPORT int usb_get_descriptor(usb_dev_handle*, unsigned char, unsigned char, void*,
                                          int) {
    return Sim().Unsupported("usb_get_descriptor");
}

QUORVEL_USB_EXPORT int usb_get_descriptor_by_endpoint(usb_dev_handle*, int, unsigned char,
                                                      unsigned char, void*, int) {
    return Sim().Unsupported("usb_get_descriptor_by_endpoint");
}

QUORVEL_USB_EXPORT int usb_get_string(usb_dev_handle*, int, int, char*, size_t) {
    return Sim().Unsupported("usb_get_string");
}

QUORVEL_USB_EXPORT int usb_get_string_simple(usb_dev_handle*, int, char*, size_t) {
    return Sim().Unsupported("usb_get_string_simple");
}

QUORVEL_USB_EXPORT const struct usb_version* usb_get_version(void) {
    // Unsupported is called only for its effect on the simulator; its int result is dropped
    // because this call returns a pointer, and null stands for the refusal.
    Sim().Unsupported("usb_get_version");
    return nullptr;
}

QUORVEL_USB_EXPORT int usb_install_driver_np(const char*) {
    return Sim().Unsupported("usb_install_driver_np");
}

// The *_rundll calls return nothing in the Windows library; here they report
// the refusal all the same.
QUORVEL_USB_EXPORT int usb_install_driver_np_rundll(void*, void*, char*, int) {
    return Sim().Unsupported("usb_install_driver_np_rundll");
}

QUORVEL_USB_EXPORT int usb_install_needs_restart_np(void) {
    return Sim().Unsupported("usb_install_needs_restart_np");
}

QUORVEL_USB_EXPORT int usb_install_service_np(void) {
    return Sim().Unsupported("usb_install_service_np");
}

QUORVEL_USB_EXPORT int usb_install_service_np_rundll(void*, void*, char*, int) {
    return Sim().Unsupported("usb_install_service_np_rundll");
}

QUORVEL_USB_EXPORT int usb_interrupt_read(usb_dev_handle*, int, char*, int, int) {
    return Sim().Unsupported("usb_interrupt_read");
}

QUORVEL_USB_EXPORT int usb_interrupt_setup_async(usb_dev_handle*, void**, unsigned char) {
    return Sim().Unsupported("usb_interrupt_setup_async");
}

QUORVEL_USB_EXPORT int usb_interrupt_write(usb_dev_handle*, int, const char*, int, int) {
    return Sim().Unsupported("usb_interrupt_write");
}

QUORVEL_USB_EXPORT int usb_isochronous_setup_async(usb_dev_handle*, void**, unsigned char, int) {
    return Sim().Unsupported("usb_isochronous_setup_async");
}

QUORVEL_USB_EXPORT int usb_reap_async(void*, int) {
    return Sim().Unsupported("usb_reap_async");
}

QUORVEL_USB_EXPORT int usb_reap_async_nocancel(void*, int) {
    return Sim().Unsupported("usb_reap_async_nocancel");
}

// Refused like the rest, so a program that releases the interface it claimed before calling
// usb_close receives the refusal code rather than success.
QUORVEL_USB_EXPORT int usb_release_interface(usb_dev_handle*, int) {
    return Sim().Unsupported("usb_release_interface");
}

QUORVEL_USB_EXPORT int usb_reset(usb_dev_handle*) {
    return Sim().Unsupported("usb_reset");
}

QUORVEL_USB_EXPORT int usb_resetep(usb_dev_handle*, unsigned int) {
    return Sim().Unsupported("usb_resetep");
}

QUORVEL_USB_EXPORT int usb_set_altinterface(usb_dev_handle*, int) {
    return Sim().Unsupported("usb_set_altinterface");
}

QUORVEL_USB_EXPORT int usb_submit_async(void*, char*, int) {
    return Sim().Unsupported("usb_submit_async");
}

QUORVEL_USB_EXPORT int usb_touch_inf_file_np(const char*) {
    return Sim().Unsupported("usb_touch_inf_file_np");
}

QUORVEL_USB_EXPORT int usb_touch_inf_file_np_rundll(void*, void*, char*, int) {
    return Sim().Unsupported("usb_touch_inf_file_np_rundll");
}

QUORVEL_USB_EXPORT int usb_uninstall_service_np(void) {
    return Sim().Unsupported("usb_uninstall_service_np");
}

QUORVEL_USB_EXPORT int usb_uninstall_service_np_rundll(void*, void*, char*, int) {
    return Sim().Unsupported("usb_uninstall_service_np_rundll");
}
