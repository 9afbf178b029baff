#pragma once
// The meter's command set. One instance is owned by the device worker
// thread; each command opens the meter, writes one request frame, reads its
// reply frame(s) and closes the meter again. The values a command fetches
// are left in the public members below for the caller to read after the
// command returned 0.
//
// Results: 0 success (also when the meter is not connected or cannot be
// opened; LastCmdStatus then tells the difference), 1 the request could not
// be written, 2 the reply could not be read, 3 and higher command-specific.

#include "device/command_observer.h"
#include "device/command_variables.h"
#include "device/lib_usb.h"
#include "device/local_time.h"
#include "device/object_table.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace quorvel {

// Command codes of the request frames.
enum CommandCode : std::uint8_t {
    kCmdVersion = 0x01,
    kCmdSetObject = 0x05,
    kCmdDataPart = 0x15,
    kCmdMeasCellCount = 0x17,
    kCmdDecrCellCount = 0x18,
    kCmdDecrDataPart = 0x19,
    kCmdRegCellCount = 0x1A,
    kCmdRegCellDate = 0x1C,
    kCmdRegCellMetadata = 0x1D,
    kCmdRegCellPoints = 0x1E,
    kCmdRegData = 0x1F,
    kCmdObjects = 0x20,
    kCmdMeasCellDate = 0x21,
    kCmdDecrCellDate = 0x22,
    kCmdLowFreq = 0x25,
    kCmdScreenLine = 0x28,
    kCmdFlashChanged = 0x29,
    kCmdRegistrarMeasParam = 0x30,
    kCmdRegDataSize = 0x31,
    kCmdSyncDateTime = 0x32,
};

inline constexpr int kTransferTimeoutMs = 1000;
inline constexpr int kClockReplyTimeoutMs = 200;
inline constexpr std::size_t kSendBufferBytes = 1024;
inline constexpr std::size_t kReplyBufferBytes = 16288;
inline constexpr std::uint32_t kRegChunkBytes = 12288;
inline constexpr int kRegProgressEveryChunks = 16;
// Seconds per byte of an assumed link speed of 325000 bytes per second.
inline constexpr float kSecondsPerByte = 3.0769231e-06f;
inline constexpr int kScreenLines = 240;
inline constexpr int kScreenLineBytes = 640;
inline constexpr std::size_t kScreenImageBytes = std::size_t(kScreenLines) * kScreenLineBytes;
// LastCmdStatus while a command runs.
inline constexpr int kCmdRunning = 100;
// Result and status of a command that ended with an exception.
inline constexpr int kCmdExceptionResult = 2;

// Seconds the link needs for bytes at the assumed speed, whole seconds cut
// off; the largest count for a byte count from the meter too large for it.
std::uint32_t TransferSeconds(std::uint64_t bytes);

// Message number of the clock command's outcome for a reply byte (105..109).
int ClockOutcomeMessage(std::uint8_t reply);

class DeviceCommands {
public:
    DeviceCommands(LibUSB& usb, CommandObserver& observer,
                   DeviceClock& clock = SystemDeviceClock());

    // Where "TmpRegSignal.bin" is written.
    void SetWorkingFolder(const std::filesystem::path& folder) { workingFolder_ = folder; }
    const std::filesystem::path& WorkingFolder() const { return workingFolder_; }

    int RdVersionCmd();
    int SetObjectCmd();
    int GetDataPartCmd();
    int GetMeasCellsCntCmd();
    int GetDecrCellsCntCmd();
    int GetDecrDataPartCmd();
    int GetRegCellsCntCmd();
    int GetRegCellDateCmd();
    int GetRegCellMetadataCmd();
    int GetRegCellPointsCmd();
    int RegGetDataCmd();
    int GetObjectsCmd();
    int GetMeasCellDateCmd();
    int GetDecrCellDateCmd();
    int GetLowFreqCmd();
    // Reads the 240 screen lines through a meter that ScreenRdCmd opened.
    int GetScreenshotCmd();
    int ScreenRdCmd();
    // The result is the meter's flag: 0 unchanged, 255 measurement mode.
    int GetFlashChangedCmd();
    int GetRegistrarMeasParamCmd();
    int GetRegDataSizeExCmd();
    int SyncDateTimeCmd();

    // The bytes the last read of the last command delivered; empty when that
    // command did not get as far as a successful read.
    std::span<const std::uint8_t> LastReply() const { return {replyBuffer_.data(), replyCount_}; }
    // The request frame of the last command.
    std::span<const std::uint8_t> LastRequest() const {
        return {sendBuffer_.data(), requestLength_};
    }

    LibUSB& Usb() { return usb_; }

    // Command parameters and fetched values.
    std::uint32_t CellIndex = 0;
    std::uint32_t PartIndex = 0; // sent as one byte
    CellDateData CellDate;
    RegPointsData RegPoints;
    std::uint32_t RegDataBytes = 0;
    RegCellInfoData RegCellInfo;
    std::uint8_t RegistrarMeasParam = 0;
    std::uint16_t MeasCellCount = 0;
    std::uint16_t DecrCellCount = 0;
    std::uint16_t RegCellCount = 0;
    std::uint64_t ReadTotalBytes = 0;
    std::uint64_t ReadDoneBytes = 0;
    RawFloatBytes LowFreq{};
    ObjectTableBytes ObjectTable{};
    std::uint32_t ObjWriteIndex = 0; // sent as one byte
    std::uint8_t ObjWriteHalf = 0;
    std::array<std::uint8_t, kObjectHalfBytes> ObjWriteName{};
    std::vector<std::uint8_t> ScreenImage = std::vector<std::uint8_t>(kScreenImageBytes);
    // Reply byte of the last clock command that was answered.
    std::optional<std::uint8_t> ClockReply;
    // Status of the last command: 100 while it runs, then its result code
    // (1 also when the meter could not be opened).
    std::atomic<int> LastCmdStatus{0};
    // Value of the last progress callback.
    int Progress = 0;

private:
    // Common frame: not connected -> skip; open; exchange; decode.
    template <class Decode>
    int Simple(const char* name, std::size_t requestLength, std::size_t replyLength,
               Decode&& decode);
    template <class Body> int Guard(const char* name, Body&& body);
    bool BeginCommand();
    void ConnectionFailed();
    int Exchange(std::size_t requestLength, std::size_t replyLength);
    int Read(std::size_t length, int timeoutMs);
    int Write(std::size_t length, int timeoutMs);
    void PutU32(std::size_t offset, std::uint32_t value);
    int DataPart(const char* name, std::uint8_t code, std::size_t replyLength, bool decrement);
    int StreamRegData(std::FILE* file);
    void RegProgressStep(std::uint64_t remaining, int& lastPercent, std::uint32_t& lastSeconds);

    LibUSB& usb_;
    CommandObserver& observer_;
    DeviceClock& clock_;
    std::filesystem::path workingFolder_;
    std::vector<std::uint8_t> sendBuffer_ = std::vector<std::uint8_t>(kSendBufferBytes);
    std::vector<std::uint8_t> replyBuffer_ = std::vector<std::uint8_t>(kReplyBufferBytes);
    std::size_t requestLength_ = 0;
    std::size_t replyCount_ = 0;
    // Chunks of registration data read in this program run; wraps at 256.
    std::uint8_t regChunkCounter_ = 0;
};

} // namespace quorvel
