/*
 * SimLibrary resolves the simulator's libusb 0.1 entry points into function pointers, and
 * MeterLink uses them to find the meter by vendor and product id, open and claim it, then write on
 * endpoint 0x01 and read on 0x81. TempArchive creates a temporary folder and points
 * QUORVEL_SIM_DIR at it, and the tests fill it with the files the simulator answers from. In the
 * fixtures the archive is declared before the library, so the variable is set before the simulator
 * loads. The library is destroyed before the archive, so it is closed before the folder is
 * removed. Pattern, WithCell and PartRequest build reply contents and request frames.
 */
#pragma once
// Loads the simulated meter with dlopen, as the program loads a libusb 0.1
// library, and drives it through the raw usb_* calls.

#include <usb.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quorvel::metersim::test {

using Bytes = std::vector<std::uint8_t>;

class SimLibrary {
public:
    SimLibrary() {
        // RTLD_NOW binds every symbol at load time, and RTLD_LOCAL keeps the simulator's usb_*
        // names out of the global namespace. A failed load is only recorded, so every Resolve
        // below also fails and leaves its pointer null.
        handle_ = dlopen(QUORVEL_METER_SIM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) ADD_FAILURE() << "dlopen failed: " << dlerror();
        Resolve(init, "usb_init");
        Resolve(find_busses, "usb_find_busses");
        Resolve(find_devices, "usb_find_devices");
        Resolve(get_busses, "usb_get_busses");
        Resolve(open, "usb_open");
        Resolve(close, "usb_close");
        Resolve(set_configuration, "usb_set_configuration");
        Resolve(claim_interface, "usb_claim_interface");
        Resolve(bulk_write, "usb_bulk_write");
        Resolve(bulk_read, "usb_bulk_read");
        Resolve(strerror, "usb_strerror");
    }
    ~SimLibrary() {
        if (handle_) dlclose(handle_);
    }
    // Copying is deleted because two copies would each dlclose the one handle.
    SimLibrary(const SimLibrary&) = delete;
    SimLibrary& operator=(const SimLibrary&) = delete;

    // Returns null when the library did not load, so dlsym is never called on a null handle.
    void* Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

    // Each pointer mirrors a libusb 0.1 call and stays null if its symbol is missing.
    void (*init)() = nullptr;
    int (*find_busses)() = nullptr;
    int (*find_devices)() = nullptr;
    usb_bus* (*get_busses)() = nullptr;
    usb_dev_handle* (*open)(struct usb_device*) = nullptr;
    int (*close)(usb_dev_handle*) = nullptr;
    int (*set_configuration)(usb_dev_handle*, int) = nullptr;
    int (*claim_interface)(usb_dev_handle*, int) = nullptr;
    // Arguments are handle, endpoint, buffer, length and time-out in milliseconds. The result is a
    // byte count or a negative code.
    int (*bulk_write)(usb_dev_handle*, int, const char*, int, int) = nullptr;
    int (*bulk_read)(usb_dev_handle*, int, char*, int, int) = nullptr;
    char* (*strerror)() = nullptr;

private:
    // F is deduced from the member, so one template casts the dlsym result to each signature.
    template <typename F> void Resolve(F& fn, const char* name) {
        fn = reinterpret_cast<F>(Symbol(name));
        if (!fn) ADD_FAILURE() << "missing entry point " << name;
    }

    void* handle_ = nullptr;
};

// Result of one request/reply exchange.
struct Exchange {
    // Bytes accepted or a negative code. It stays 0 when Command cannot open the meter.
    int written = 0;
    int read = 0; // byte count or negative code
    Bytes reply;  // the bytes read
};

// The program's way of talking to the meter: find it, open it, one frame out,
// one or more frames in, close.
class MeterLink {
public:
    // init runs once per link, before any scan.
    explicit MeterLink(SimLibrary& lib) : lib_(lib) { lib_.init(); }
    ~MeterLink() { Close(); }

    // Rescans the busses on every call, so a meter that was unplugged or plugged in again shows
    // up. The first device matching 0x0483 and 0x0320 is returned.
    struct usb_device* FindMeter() {
        lib_.find_busses();
        lib_.find_devices();
        for (usb_bus* bus = lib_.get_busses(); bus; bus = bus->next)
            for (struct usb_device* dev = bus->devices; dev; dev = dev->next)
                if (dev->descriptor.idVendor == 0x0483 && dev->descriptor.idProduct == 0x0320)
                    return dev;
        return nullptr;
    }

    bool Open() {
        // Releases any earlier handle first, so repeated Opens do not leave handles behind.
        Close();
        struct usb_device* dev = FindMeter();
        if (!dev) return false;
        handle_ = lib_.open(dev);
        if (!handle_) return false;
        // Configuration 1 and interface 0. If either call fails, the handle is still kept for
        // Close to release.
        return lib_.set_configuration(handle_, 1) == 0 && lib_.claim_interface(handle_, 0) == 0;
    }

    void Close() {
        if (handle_) lib_.close(handle_);
        handle_ = nullptr;
    }

    int Write(const Bytes& request) {
        return lib_.bulk_write(handle_, 0x01, reinterpret_cast<const char*>(request.data()),
                               int(request.size()), 1000);
    }

    // Reads up to `size` bytes; the reply holds what came.
    int Read(Bytes& reply, int size, int timeout_ms = 1000) {
        // The buffer is sized first so the library may fill up to size bytes. It is then cut to n,
        // and a negative n leaves it empty.
        reply.assign(std::size_t(size), 0);
        const int n =
            lib_.bulk_read(handle_, 0x81, reinterpret_cast<char*>(reply.data()), size, timeout_ms);
        reply.resize(n > 0 ? std::size_t(n) : 0);
        return n;
    }

    // Open, write the request, read one reply of `reply_size` bytes, close.
    // Reads that are expected to fail should pass a short time-out.
    Exchange Command(const Bytes& request, int reply_size, int timeout_ms = 1000) {
        Exchange e;
        if (!Open()) {
            ADD_FAILURE() << "meter not found";
            return e;
        }
        // Each Command opens and closes anew, so fault counters keep running across commands.
        e.written = Write(request);
        e.read = Read(e.reply, reply_size, timeout_ms);
        Close();
        return e;
    }

    usb_dev_handle* Handle() const { return handle_; }

private:
    SimLibrary& lib_;
    usb_dev_handle* handle_ = nullptr;
};

// A temporary archive folder named by QUORVEL_SIM_DIR for the test's lifetime.
class TempArchive {
public:
    // mkdtemp replaces XXXXXX in place, which needs the writable buffer from std::string::data.
    // Unsetting QUORVEL_SIM_LOG keeps a log path set by an earlier test from carrying over.
    TempArchive() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvel-sim-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot create a temporary folder";
        root_ = pattern;
        setenv("QUORVEL_SIM_DIR", root_.c_str(), 1);
        unsetenv("QUORVEL_SIM_LOG");
    }
    ~TempArchive() {
        unsetenv("QUORVEL_SIM_DIR");
        unsetenv("QUORVEL_SIM_LOG");
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing in the destructor.
        std::filesystem::remove_all(root_, ec);
    }
    TempArchive(const TempArchive&) = delete;
    TempArchive& operator=(const TempArchive&) = delete;

    const std::filesystem::path& Root() const { return root_; }

    void Write(const std::filesystem::path& relative, const Bytes& bytes) const {
        const auto path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        // trunc makes a second write replace the file completely, which faults.ini and version.bin
        // rely on.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    void WriteText(const std::filesystem::path& relative, const std::string& text) const {
        Write(relative, Bytes(text.begin(), text.end()));
    }

    Bytes ReadBack(const std::filesystem::path& relative) const {
        // A missing file gives an empty result.
        std::ifstream in(root_ / relative, std::ios::binary);
        return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void MakeCell(const std::string& kind, unsigned index) const {
        std::filesystem::create_directories(root_ / kind / std::to_string(index));
    }

private:
    std::filesystem::path root_;
};

// Bytes 0, 1, 2, ... (mod 251) so that misplaced or reordered bytes show.
inline Bytes Pattern(std::size_t n, std::uint8_t seed = 0) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t((i + seed) % 251);
    return b;
}

inline Bytes WithCell(std::uint8_t code, std::uint32_t cell) {
    // The cell goes out little endian: WithCell(0x1C, 0x0102A0B0) gives 1C B0 A0 02 01.
    return {code, std::uint8_t(cell), std::uint8_t(cell >> 8), std::uint8_t(cell >> 16),
            std::uint8_t(cell >> 24)};
}

inline Bytes PartRequest(std::uint8_t code, std::uint32_t cell, std::uint8_t part) {
    Bytes b = WithCell(code, cell);
    // The part becomes the sixth byte of the frame.
    b.push_back(part);
    return b;
}

} // namespace quorvel::metersim::test
