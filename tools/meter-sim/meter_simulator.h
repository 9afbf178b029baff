#pragma once
// The simulated meter behind the libusb 0.1 entry points: one bus holding the
// meter while an archive folder is configured, handles, bulk transfers and the
// injected faults. All members lock one mutex, so the entry points may be
// called from any thread.

#include "fault_settings.h"
#include "meter_commands.h"
#include "reply_stream.h"

#include <usb.h>

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

// The handle type usb.h leaves opaque.
struct usb_dev_handle {
    unsigned generation; // plug-in generation of the device it was opened on
};

namespace quorvel::metersim {

// Return codes, negative as libusb returns them.
inline constexpr int kErrNotPermitted = -1; // entry points the meter does not serve
inline constexpr int kErrBadHandle = -9;
inline constexpr int kErrNoDevice = -19;
inline constexpr int kErrInvalid = -22;
inline constexpr int kErrTimeout = -116;

class MeterSimulator {
public:
    static MeterSimulator& Instance();

    void Init();
    int FindBusses();
    int FindDevices();
    usb_bus* Busses();
    usb_dev_handle* Open(struct usb_device* device);
    int Close(usb_dev_handle* handle);
    int SetConfiguration(usb_dev_handle* handle, int configuration);
    int ClaimInterface(usb_dev_handle* handle, int interface);
    int BulkWrite(usb_dev_handle* handle, int endpoint, const char* bytes, int size, int timeout);
    int BulkRead(usb_dev_handle* handle, int endpoint, char* bytes, int size, int timeout);
    struct usb_device* DeviceOf(usb_dev_handle* handle);
    // Records the refusal of an entry point the meter does not serve.
    int Unsupported(const char* name);
    const char* LastError();

private:
    MeterSimulator();
    ~MeterSimulator();
    void BuildDescriptors();
    // Takes up a changed QUORVEL_SIM_DIR or faults.ini; counters restart then.
    void Refresh();
    void ResetCounters();
    bool PresentNow() const;
    void ObservePresence();
    // 0 when a transfer may go ahead, else the negative code to return.
    int CheckTransfer(usb_dev_handle* handle, int endpoint, int expected_endpoint, int size,
                      const char* bytes);
    int Fail(int code, const std::string& text);

    std::mutex mutex_;
    std::string dir_;
    std::string faults_text_;
    bool configured_ = false;
    FaultSettings faults_;
    MeterCommands commands_;
    ReplyStream reply_;

    std::uint64_t transfers_ = 0;
    std::uint64_t writes_ = 0;
    std::uint64_t reads_ = 0;
    bool fault_unplugged_ = false;

    bool observed_present_ = false;
    unsigned generation_ = 0;
    bool busses_reported_ = false;
    bool listed_present_ = false;
    unsigned listed_generation_ = 0;
    std::set<usb_dev_handle*> handles_;

    usb_bus bus_{};
    struct usb_device device_ {};
    usb_config_descriptor config_{};
    usb_interface interface_{};
    usb_interface_descriptor altsetting_{};
    usb_endpoint_descriptor endpoints_[2]{};
    char last_error_[160] = "";
};

} // namespace quorvel::metersim
