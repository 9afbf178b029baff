/*
 * Serves the libusb 0.1 calls from one shared instance. Each call locks the mutex and most calls
 * first run Refresh, which reloads the archive folder from QUORVEL_SIM_DIR and reloads faults.ini
 * when either has changed. The meter is present while that folder exists without an "unplugged"
 * marker. Each new appearance raises generation_, and handles keep the generation they were opened
 * on, so a replug makes older handles fail. A bulk write passes the request to MeterCommands,
 * which fills reply_, and bulk reads then drain reply_; counters for transfers, writes and reads
 * drive the injected faults.
 */
#include "meter_simulator.h"

#include "archive_folder.h"
#include "request_log.h"
#include "wire_format.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace quorvel::metersim {

namespace fs = std::filesystem;

namespace {

// An unset variable reads as an empty string.
std::string EnvText(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A missing file reads as empty, so no faults.ini compares equal to an empty one.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A zero wait returns without calling sleep_for.
void SleepMicroseconds(std::uint64_t us) {
    if (us) std::this_thread::sleep_for(std::chrono::microseconds(us));
}

// libusb 0.1 treats a time-out of 0 as "wait for ever"; a silent meter would
// then hang its caller, so the wait is bounded to one second.
std::uint64_t TimeoutMicroseconds(int timeout_ms) {
    return std::uint64_t(timeout_ms > 0 ? timeout_ms : 1000) * 1000;
}

} // namespace

// A function-local static: built on the first call, once, even if several threads call it at the
// same time.
MeterSimulator& MeterSimulator::Instance() {
    static MeterSimulator instance;
    return instance;
}

MeterSimulator::MeterSimulator() {
    BuildDescriptors();
}

// Handles the program never closed are freed here.
MeterSimulator::~MeterSimulator() {
    for (usb_dev_handle* handle : handles_)
        delete handle;
}

// Builds a fixed descriptor tree: device, configuration, one interface with one alternate setting,
// and two bulk endpoints of 64 bytes. The bus lists the device only after FindDevices has seen it
// present. wTotalLength adds one configuration, one interface and two endpoint descriptors.
void MeterSimulator::BuildDescriptors() {
    endpoints_[0].bLength = USB_DT_ENDPOINT_SIZE;
    endpoints_[0].bDescriptorType = USB_DT_ENDPOINT;
    endpoints_[0].bEndpointAddress = kEndpointOut;
    endpoints_[0].bmAttributes = USB_ENDPOINT_TYPE_BULK;
    endpoints_[0].wMaxPacketSize = 64;
    endpoints_[1] = endpoints_[0];
    // The In endpoint is a copy of the Out endpoint with only its address changed.
    endpoints_[1].bEndpointAddress = std::uint8_t(kEndpointIn);

    altsetting_.bLength = USB_DT_INTERFACE_SIZE;
    altsetting_.bDescriptorType = USB_DT_INTERFACE;
    altsetting_.bInterfaceNumber = kInterface;
    altsetting_.bNumEndpoints = 2;
    altsetting_.bInterfaceClass = USB_CLASS_VENDOR_SPEC;
    altsetting_.endpoint = endpoints_;
    interface_.altsetting = &altsetting_;
    interface_.num_altsetting = 1;

    config_.bLength = USB_DT_CONFIG_SIZE;
    config_.bDescriptorType = USB_DT_CONFIG;
    config_.wTotalLength = USB_DT_CONFIG_SIZE + USB_DT_INTERFACE_SIZE + 2 * USB_DT_ENDPOINT_SIZE;
    config_.bNumInterfaces = 1;
    config_.bConfigurationValue = kConfiguration;
    config_.bmAttributes = 0x80;
    config_.MaxPower = 50;
    config_.interface = &interface_;

    device_.descriptor.bLength = USB_DT_DEVICE_SIZE;
    device_.descriptor.bDescriptorType = USB_DT_DEVICE;
    device_.descriptor.bcdUSB = 0x0200;
    device_.descriptor.bMaxPacketSize0 = 64;
    device_.descriptor.idVendor = kVendorId;
    device_.descriptor.idProduct = kProductId;
    device_.descriptor.bcdDevice = 0x0100;
    device_.descriptor.bNumConfigurations = 1;
    device_.config = &config_;
    device_.bus = &bus_;
    device_.devnum = 2;
    std::snprintf(device_.filename, sizeof device_.filename, "002");

    std::snprintf(bus_.dirname, sizeof bus_.dirname, "001");
    bus_.location = 1;
}

// The fault thresholds count transfers, writes and reads from here, so resetting the counters
// restarts the fault schedule. Any pending reply is dropped. Handles and the generation are left
// alone.
void MeterSimulator::ResetCounters() {
    transfers_ = writes_ = reads_ = 0;
    fault_unplugged_ = false;
    commands_.Reset();
    reply_.Clear();
}

// The environment variable and faults.ini are read again on every call. When the folder or the
// fault text has changed, the settings are parsed again and the counters restart. A change to the
// fault text alone keeps the meter's presence.
void MeterSimulator::Refresh() {
    const std::string dir = EnvText("QUORVEL_SIM_DIR");
    const std::string faults_text = dir.empty() ? "" : ReadText(fs::path(dir) / "faults.ini");
    if (configured_ && dir == dir_ && faults_text == faults_text_) return;
    // Another archive folder is another meter: handles on the old one go stale.
    if (dir != dir_) observed_present_ = false;
    configured_ = true;
    dir_ = dir;
    faults_text_ = faults_text;
    faults_ = ParseFaultSettings(faults_text);
    ResetCounters();
}

// An injected unplug hides the meter until Refresh clears fault_unplugged_, even when the folder
// is still there.
bool MeterSimulator::PresentNow() const {
    if (dir_.empty() || fault_unplugged_) return false;
    std::error_code ec;
    return fs::is_directory(dir_, ec) && !fs::exists(fs::path(dir_) / "unplugged", ec);
}

// The generation rises only on an edge from absent to present, not on every call that finds the
// meter present.
void MeterSimulator::ObservePresence() {
    const bool present = PresentNow();
    if (present && !observed_present_) ++generation_;
    observed_present_ = present;
}

// The text is cut to fit last_error_; the code is returned so that callers can write return
// Fail(...).
int MeterSimulator::Fail(int code, const std::string& text) {
    std::snprintf(last_error_, sizeof last_error_, "%s", text.c_str());
    return code;
}

// Clearing configured_ makes Refresh reload even when nothing changed. Clearing busses_reported_
// makes the next FindBusses report the bus again.
void MeterSimulator::Init() {
    std::lock_guard lock(mutex_);
    configured_ = false;
    busses_reported_ = false;
    Refresh();
    ResetCounters();
}

// Returns 1 on the first call after Init and 0 after that, as a count of newly found busses.
int MeterSimulator::FindBusses() {
    std::lock_guard lock(mutex_);
    Refresh();
    if (busses_reported_) return 0;
    busses_reported_ = true;
    return 1;
}

// Returns 1 when presence flipped since the last call and 2 when the meter is still present but
// was replugged between the calls; otherwise it returns 0. The bus's device list follows what this
// call observed.
int MeterSimulator::FindDevices() {
    std::lock_guard lock(mutex_);
    Refresh();
    ObservePresence();
    int changes = 0;
    if (observed_present_ != listed_present_)
        changes = 1;
    else if (observed_present_ && generation_ != listed_generation_)
        changes = 2; // unplugged and plugged in again since the last look
    listed_present_ = observed_present_;
    listed_generation_ = generation_;
    bus_.devices = listed_present_ ? &device_ : nullptr;
    return changes;
}

// Null until FindBusses has run, so the bus appears only after that call.
usb_bus* MeterSimulator::Busses() {
    std::lock_guard lock(mutex_);
    return busses_reported_ ? &bus_ : nullptr;
}

// Only the device pointer from the bus list is accepted, and only while the meter is present. The
// new handle is stamped with the current generation and kept in handles_ until Close.
usb_dev_handle* MeterSimulator::Open(struct usb_device* device) {
    std::lock_guard lock(mutex_);
    Refresh();
    ObservePresence();
    if (device != &device_ || !observed_present_) {
        Fail(kErrNoDevice, "usb_open: no such device");
        return nullptr;
    }
    auto* handle = new usb_dev_handle{generation_};
    handles_.insert(handle);
    return handle;
}

// A pointer not in handles_ is refused without being deleted, so closing it a second time returns
// kErrInvalid.
int MeterSimulator::Close(usb_dev_handle* handle) {
    std::lock_guard lock(mutex_);
    if (!handles_.erase(handle)) return Fail(kErrInvalid, "usb_close: not an open handle");
    delete handle;
    return 0;
}

// The checks run in order: known handle, then the same plug-in generation, then the configuration
// value.
int MeterSimulator::SetConfiguration(usb_dev_handle* handle, int configuration) {
    std::lock_guard lock(mutex_);
    if (!handles_.count(handle))
        return Fail(kErrBadHandle, "usb_set_configuration: not an open handle");
    ObservePresence();
    if (!observed_present_ || handle->generation != generation_)
        return Fail(kErrNoDevice, "usb_set_configuration: device is gone");
    if (configuration != kConfiguration)
        return Fail(kErrInvalid, "usb_set_configuration: the meter has configuration 1 only");
    return 0;
}

// The checks run in the same order as SetConfiguration; 0 means the interface was claimed.
int MeterSimulator::ClaimInterface(usb_dev_handle* handle, int interface) {
    std::lock_guard lock(mutex_);
    if (!handles_.count(handle))
        return Fail(kErrBadHandle, "usb_claim_interface: not an open handle");
    ObservePresence();
    if (!observed_present_ || handle->generation != generation_)
        return Fail(kErrNoDevice, "usb_claim_interface: device is gone");
    if (interface != kInterface)
        return Fail(kErrInvalid, "usb_claim_interface: the meter has interface 0 only");
    return 0;
}

// The transfer is counted only after all argument and presence checks pass. With
// unplug_after_transfers set to 4, the fifth transfer fails, and the meter stays absent until
// Refresh resets the counters.
int MeterSimulator::CheckTransfer(usb_dev_handle* handle, int endpoint, int expected_endpoint,
                                  int size, const char* bytes) {
    if (!handle) return Fail(kErrInvalid, "bulk transfer on a null handle");
    if (!handles_.count(handle)) return Fail(kErrBadHandle, "bulk transfer on a closed handle");
    if (endpoint != expected_endpoint)
        return Fail(kErrInvalid, "bulk transfer on a wrong endpoint");
    if (size < 0 || (size > 0 && !bytes))
        return Fail(kErrInvalid, "bulk transfer with an invalid buffer");
    ObservePresence();
    if (!observed_present_ || handle->generation != generation_)
        return Fail(kErrNoDevice, "bulk transfer: device is gone");
    ++transfers_;
    if (faults_.unplug_after_transfers && transfers_ > *faults_.unplug_after_transfers) {
        fault_unplugged_ = true;
        ObservePresence();
        return Fail(kErrNoDevice, "bulk transfer: device left the bus");
    }
    return 0;
}

// The write count rises before the injected failure is checked, so fail_write_at = n fails exactly
// the nth write. A zero-length write counts but leaves the pending reply as it was.
int MeterSimulator::BulkWrite(usb_dev_handle* handle, int endpoint, const char* bytes, int size,
                              int /*timeout*/) {
    std::lock_guard lock(mutex_);
    if (int rc = CheckTransfer(handle, endpoint, kEndpointOut, size, bytes)) return rc;
    ++writes_;
    if (faults_.fail_write_at && writes_ == *faults_.fail_write_at)
        return Fail(faults_.fail_code, "bulk write failed (injected fault)");
    if (size == 0) return 0;

    const std::span<const std::uint8_t> request(reinterpret_cast<const std::uint8_t*>(bytes),
                                                std::size_t(size));
    // Every accepted request replaces the pending reply, because Handle clears it first. The log
    // path is read again on each write.
    const ArchiveFolder archive{fs::path(dir_)};
    const std::string note = commands_.Handle(archive, faults_, request, reply_);
    const std::string log_path = EnvText("QUORVEL_SIM_LOG");
    if (!log_path.empty()) AppendRequestLog(log_path, RequestLogLine(request, note));
    // The whole request is reported as written, even when the meter stays silent.
    return size;
}

// With nothing pending, the read waits the full time-out with the lock released, then fails.
// Otherwise a throttled read sleeps got * 1000000 / bps microseconds after the lock is released;
// 64 bytes at 6400 bytes per second sleeps 10000.
int MeterSimulator::BulkRead(usb_dev_handle* handle, int endpoint, char* bytes, int size,
                             int timeout) {
    std::unique_lock lock(mutex_);
    if (int rc = CheckTransfer(handle, endpoint, kEndpointIn, size, bytes)) return rc;
    ++reads_;
    if (faults_.fail_read_at && reads_ == *faults_.fail_read_at)
        return Fail(faults_.fail_code, "bulk read failed (injected fault)");
    if (size == 0) return 0;
    if (reply_.Remaining() == 0) {
        lock.unlock();
        SleepMicroseconds(TimeoutMicroseconds(timeout));
        lock.lock();
        return Fail(kErrTimeout, "bulk read: time-out, the meter sent nothing");
    }
    // Take may return fewer bytes than asked for; further reads continue where this one stopped.
    const std::size_t got = reply_.Take(reinterpret_cast<std::uint8_t*>(bytes), std::size_t(size));
    const std::uint64_t bps = faults_.bytes_per_second;
    lock.unlock();
    if (bps) SleepMicroseconds(std::uint64_t(got) * 1000000 / bps);
    return int(got);
}

// Any open handle maps to the single meter device, whatever its generation.
struct usb_device* MeterSimulator::DeviceOf(usb_dev_handle* handle) {
    std::lock_guard lock(mutex_);
    return handles_.count(handle) ? &device_ : nullptr;
}

// Every such call fails with kErrNotPermitted and leaves its name in the error text.
int MeterSimulator::Unsupported(const char* name) {
    std::lock_guard lock(mutex_);
    return Fail(kErrNotPermitted, std::string(name) + ": not supported by the simulated meter");
}

// The pointer is to a buffer inside the simulator, which the next failure overwrites.
const char* MeterSimulator::LastError() {
    std::lock_guard lock(mutex_);
    return last_error_;
}

} // namespace quorvel::metersim
