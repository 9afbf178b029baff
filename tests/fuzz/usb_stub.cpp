// A libusb 0.1 stand-in for the fuzzers: one meter always on the bus, every
// write accepted, and every bulk read answered from the bytes the harness
// fed in. Each reply in the feed is [length: 2 bytes, little-endian][bytes];
// a length of 0xFFFF is a time-out, an exhausted feed times out every read.
// The harness feeds it through quorvel_fuzz_usb_feed (found with dlsym).
//
// Recording (for seed inputs): with QUORVEL_FUZZ_USB_FORWARD naming another
// libusb 0.1 library (the simulated meter) every call goes to it, and with
// QUORVEL_FUZZ_USB_RECORD naming a file each bulk read's result is appended
// to it in the feed's format. tests/fuzz/make_corpus runs the program so.

#include <usb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kTimeoutCode = -116;

const std::uint8_t* feed = nullptr;
std::size_t feedLeft = 0;

struct usb_bus bus;
struct usb_device device;
// Any non-null pointer serves as the handle; it is never dereferenced.
int handleStorage;

void BuildBus() {
    std::memset(&bus, 0, sizeof bus);
    std::memset(&device, 0, sizeof device);
    std::strcpy(bus.dirname, "001");
    std::strcpy(device.filename, "002");
    device.bus = &bus;
    device.descriptor.idVendor = 0x0483;
    device.descriptor.idProduct = 0x0320;
    bus.devices = &device;
}

// The library calls are forwarded to when recording.
struct Forward {
    void (*init)();
    int (*findBusses)();
    int (*findDevices)();
    struct usb_bus* (*getBusses)();
    usb_dev_handle* (*open)(struct usb_device*);
    int (*close)(usb_dev_handle*);
    int (*setConfiguration)(usb_dev_handle*, int);
    int (*claimInterface)(usb_dev_handle*, int);
    int (*releaseInterface)(usb_dev_handle*, int);
    int (*bulkWrite)(usb_dev_handle*, int, const char*, int, int);
    int (*bulkRead)(usb_dev_handle*, int, char*, int, int);
};

template <class Fn> void Resolve(void* library, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(::dlsym(library, name));
    if (!fn) std::abort();
}

const Forward* Forwarded() {
    static const Forward* forward = []() -> const Forward* {
        const char* path = std::getenv("QUORVEL_FUZZ_USB_FORWARD");
        if (!path || !*path) return nullptr;
        void* library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!library) std::abort();
        static Forward f;
        Resolve(library, "usb_init", f.init);
        Resolve(library, "usb_find_busses", f.findBusses);
        Resolve(library, "usb_find_devices", f.findDevices);
        Resolve(library, "usb_get_busses", f.getBusses);
        Resolve(library, "usb_open", f.open);
        Resolve(library, "usb_close", f.close);
        Resolve(library, "usb_set_configuration", f.setConfiguration);
        Resolve(library, "usb_claim_interface", f.claimInterface);
        Resolve(library, "usb_release_interface", f.releaseInterface);
        Resolve(library, "usb_bulk_write", f.bulkWrite);
        Resolve(library, "usb_bulk_read", f.bulkRead);
        return &f;
    }();
    return forward;
}

void Record(const char* bytes, int result) {
    const char* path = std::getenv("QUORVEL_FUZZ_USB_RECORD");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "ab")) {
        const unsigned length = result < 0 ? 0xFFFFu : static_cast<unsigned>(result);
        const unsigned char prefix[2] = {static_cast<unsigned char>(length & 0xFF),
                                         static_cast<unsigned char>(length >> 8)};
        std::fwrite(prefix, 1, 2, f);
        if (result > 0) std::fwrite(bytes, 1, static_cast<std::size_t>(result), f);
        std::fclose(f);
    }
}

} // namespace

STUB_EXPORT void quorvel_fuzz_usb_feed(const std::uint8_t* data, std::size_t size) {
    feed = data;
    feedLeft = size;
}

__attribute__((visibility("default"))) struct usb_bus* usb_busses = nullptr;

STUB_EXPORT void usb_init(void) {
    if (const Forward* f = Forwarded()) return f->init();
    BuildBus();
}
STUB_EXPORT int usb_find_busses(void) {
    if (const Forward* f = Forwarded()) return f->findBusses();
    usb_busses = &bus;
    return 0;
}
STUB_EXPORT int usb_find_devices(void) {
    if (const Forward* f = Forwarded()) return f->findDevices();
    return 0;
}
STUB_EXPORT struct usb_bus* usb_get_busses(void) {
    if (const Forward* f = Forwarded()) return f->getBusses();
    return &bus;
}
STUB_EXPORT usb_dev_handle* usb_open(struct usb_device* dev) {
    if (const Forward* f = Forwarded()) return f->open(dev);
    return reinterpret_cast<usb_dev_handle*>(&handleStorage);
}
STUB_EXPORT int usb_close(usb_dev_handle* dev) {
    if (const Forward* f = Forwarded()) return f->close(dev);
    return 0;
}
STUB_EXPORT int usb_set_configuration(usb_dev_handle* dev, int configuration) {
    if (const Forward* f = Forwarded()) return f->setConfiguration(dev, configuration);
    return 0;
}
STUB_EXPORT int usb_claim_interface(usb_dev_handle* dev, int interface) {
    if (const Forward* f = Forwarded()) return f->claimInterface(dev, interface);
    return 0;
}
STUB_EXPORT int usb_release_interface(usb_dev_handle* dev, int interface) {
    if (const Forward* f = Forwarded()) return f->releaseInterface(dev, interface);
    return 0;
}
STUB_EXPORT int usb_bulk_write(usb_dev_handle* dev, int ep, const char* bytes, int size,
                               int timeout) {
    if (const Forward* f = Forwarded()) return f->bulkWrite(dev, ep, bytes, size, timeout);
    return size;
}
STUB_EXPORT int usb_bulk_read(usb_dev_handle* dev, int ep, char* bytes, int size, int timeout) {
    if (const Forward* f = Forwarded()) {
        const int result = f->bulkRead(dev, ep, bytes, size, timeout);
        Record(bytes, result);
        return result;
    }
    if (feedLeft < 2 || size < 0) return kTimeoutCode;
    const std::size_t length = feed[0] | (feed[1] << 8);
    feed += 2;
    feedLeft -= 2;
    if (length == 0xFFFF) return kTimeoutCode;
    const std::size_t n = std::min({length, feedLeft, static_cast<std::size_t>(size)});
    std::memcpy(bytes, feed, n);
    feed += n;
    feedLeft -= n;
    return static_cast<int>(n);
}
STUB_EXPORT struct usb_device* usb_device(usb_dev_handle*) {
    return &device;
}
STUB_EXPORT char* usb_strerror(void) {
    return const_cast<char*>("fuzz stand-in");
}
STUB_EXPORT void usb_set_debug(int) {}
