/*
 * Implements the meter's one-frame query commands on top of the LibUSB transport. Each command
 * puts its code and parameters into sendBuffer_, then hands Simple the request and reply lengths
 * and a decoder. Simple opens the meter, runs Exchange (Write then Read) and passes the reply to
 * the decoder, whose return becomes both the result and LastCmdStatus. Decoders leave what they
 * fetch in the public members, so callers read those only after a 0 result.
 */
#include "device/device_commands.h"

#include "core/little_endian.h"
#include "device/command_frame.h"

#include <algorithm>
#include <cstring>

namespace quorvel {

// Maps the clock command's reply byte onto consecutive message numbers: 0..3 give TimeSynced plus
// the byte, e.g. 2 gives TimeSynced + 2, and every larger byte, e.g. 200, shares TimeSynced + 4.
int ClockOutcomeMessage(std::uint8_t reply) {
    return reply <= 3 ? msg::TimeSynced + reply : msg::TimeSynced + 4;
}

DeviceCommands::DeviceCommands(LibUSB& usb, CommandObserver& observer, DeviceClock& clock)
    : usb_(usb), observer_(observer), clock_(clock) {}

bool DeviceCommands::BeginCommand() {
    // Both lengths are reset first so that LastReply and LastRequest are empty for a command that
    // is skipped or fails before its transfers.
    replyCount_ = 0;
    requestLength_ = 0;
    if (!observer_.IsDeviceConnected()) return false;
    LastCmdStatus = kCmdRunning;
    return true;
}

void DeviceCommands::ConnectionFailed() {
    observer_.ConnectionFailed();
    // Status 1 tells this case apart from success, since Simple still returns 0 after a failed
    // open.
    LastCmdStatus = 1;
}

void DeviceCommands::PutU32(std::size_t offset, std::uint32_t value) {
    WriteU32(sendBuffer_.data() + offset, value);
}

int DeviceCommands::Write(std::size_t length, int timeoutMs) {
    requestLength_ = length;
    return usb_.WriteData(sendBuffer_.data(), int(length), timeoutMs);
}

int DeviceCommands::Read(std::size_t length, int timeoutMs) {
    // Cleared so that a short reply never shows bytes of an earlier one.
    std::fill(replyBuffer_.begin(), replyBuffer_.end(), 0);
    replyCount_ = 0;
    const int n = usb_.ReadData(replyBuffer_.data(), int(length), timeoutMs);
    // A zero-byte read leaves replyCount_ at 0 yet is not an error for Exchange; the count is
    // capped at length so LastReply never exceeds what was requested.
    if (n > 0) replyCount_ = std::min<std::size_t>(std::size_t(n), length);
    return n;
}

int DeviceCommands::Exchange(std::size_t requestLength, std::size_t replyLength) {
    observer_.LampGreen();
    if (Write(requestLength, kTransferTimeoutMs) < 0) {
        LastCmdStatus = 1;
        return 1;
    }
    if (Read(replyLength, kTransferTimeoutMs) < 0) {
        LastCmdStatus = 2;
        return 2;
    }
    // The meter is closed only after both transfers succeeded; on an early return the handle stays
    // open and OpenDevice reuses it on the next command unless a bus change was seen.
    usb_.CloseDevice();
    return 0;
}

int DeviceCommands::RdVersionCmd() {
    sendBuffer_[0] = kCmdVersion;
    // The six reply bytes are checked in pairs, each failing pair giving its own result: a first
    // pair other than 1,0 gives 3, a second other than 0,4 gives 4, and the third passes with 3,0
    // or with byte 4 equal to 4 whatever byte 5 holds, else 5.
    return Simple("RdVersionCmd", 1, 6, [](const std::uint8_t* r) {
        if (r[0] != 1 || r[1] != 0) return 3;
        if (r[2] != 0 || r[3] != 4) return 4;
        if (!((r[4] == 3 && r[5] == 0) || r[4] == 4)) return 5;
        return 0;
    });
}

int DeviceCommands::SetObjectCmd() {
    sendBuffer_[0] = kCmdSetObject;
    // The request is sent as 20 bytes: code, this length byte, index, half and the name from byte
    // 4 on.
    sendBuffer_[1] = 18; // bytes that follow
    sendBuffer_[2] = static_cast<std::uint8_t>(ObjWriteIndex);
    sendBuffer_[3] = ObjWriteHalf;
    std::memcpy(sendBuffer_.data() + 4, ObjWriteName.data(), ObjWriteName.size());
    return Simple("SetObjectCmd", 20, 1, [this](const std::uint8_t*) {
        observer_.UsbReady();
        return 0;
    });
}

int DeviceCommands::GetMeasCellsCntCmd() {
    sendBuffer_[0] = kCmdMeasCellCount;
    // The reply is read as four bytes but only the first two form the count.
    return Simple("GetMeasCellsCntCmd", 1, 4, [this](const std::uint8_t* r) {
        MeasCellCount = ReadU16(r);
        return 0;
    });
}

int DeviceCommands::GetDecrCellsCntCmd() {
    sendBuffer_[0] = kCmdDecrCellCount;
    return Simple("GetDecrCellsCntCmd", 1, 4, [this](const std::uint8_t* r) {
        DecrCellCount = ReadU16(r);
        return 0;
    });
}

int DeviceCommands::GetRegCellsCntCmd() {
    sendBuffer_[0] = kCmdRegCellCount;
    return Simple("GetRegCellsCntCmd", 1, 4, [this](const std::uint8_t* r) {
        RegCellCount = ReadU16(r);
        return 0;
    });
}

int DeviceCommands::GetRegCellDateCmd() {
    sendBuffer_[0] = kCmdRegCellDate;
    PutU32(1, CellDate.CellIndex);
    return Simple("GetRegCellDateCmd", 5, 6, [this](const std::uint8_t* r) {
        std::copy_n(r, 6, CellDate.DateTime.begin());
        return 0;
    });
}

int DeviceCommands::GetRegCellMetadataCmd() {
    sendBuffer_[0] = kCmdRegCellMetadata;
    PutU32(1, RegCellInfo.CellIndex);
    return Simple("GetRegCellMetadataCmd", 5, 20, [this](const std::uint8_t* r) {
        // Reply layout: byte 0 rate code (e.g. 1 gives 2560 Hz), byte 1 object index, bytes 2..17
        // four 4-byte calibrations, byte 18 flag, byte 19 channel mask.
        RegCellInfo.SampleRate = RegRateFromCode(r[0]);
        RegCellInfo.ObjectIndex = r[1];
        for (int c = 0; c < 4; ++c)
            std::copy_n(r + 2 + 4 * c, 4, RegCellInfo.Calibration[c].begin());
        RegCellInfo.Flag = r[18] != 0;
        RegCellInfo.ChannelMask = r[19];
        return 0;
    });
}

int DeviceCommands::GetRegCellPointsCmd() {
    sendBuffer_[0] = kCmdRegCellPoints;
    PutU32(1, RegPoints.CellIndex);
    return Simple("GetRegCellPointsCmd", 5, 4, [this](const std::uint8_t* r) {
        RegPoints.Points = ReadU32(r);
        return 0;
    });
}

int DeviceCommands::GetObjectsCmd() {
    sendBuffer_[0] = kCmdObjects;
    return Simple("GetObjectsCmd", 1, kObjectTableBytes, [this](const std::uint8_t* r) {
        std::copy_n(r, kObjectTableBytes, ObjectTable.begin());
        ApplyDefaultObjectNames(ObjectTable);
        observer_.UsbReady();
        return 0;
    });
}

int DeviceCommands::GetMeasCellDateCmd() {
    sendBuffer_[0] = kCmdMeasCellDate;
    PutU32(1, CellDate.CellIndex);
    // Unlike the registration date, this reply carries the record number in bytes 6..7 after the
    // six date bytes.
    return Simple("GetMeasCellDateCmd", 5, 8, [this](const std::uint8_t* r) {
        std::copy_n(r, 6, CellDate.DateTime.begin());
        CellDate.RecordNumber = ReadU16(r + 6);
        return 0;
    });
}

int DeviceCommands::GetDecrCellDateCmd() {
    sendBuffer_[0] = kCmdDecrCellDate;
    PutU32(1, CellDate.CellIndex);
    return Simple("GetDecrCellDateCmd", 5, 8, [this](const std::uint8_t* r) {
        std::copy_n(r, 6, CellDate.DateTime.begin());
        CellDate.RecordNumber = ReadU16(r + 6);
        return 0;
    });
}

int DeviceCommands::GetLowFreqCmd() {
    sendBuffer_[0] = kCmdLowFreq;
    return Simple("GetLowFreqCmd", 1, 4, [this](const std::uint8_t* r) {
        std::copy_n(r, 4, LowFreq.begin());
        return 0;
    });
}

int DeviceCommands::GetFlashChangedCmd() {
    sendBuffer_[0] = kCmdFlashChanged;
    // answered records that a byte arrived, because the flag itself (e.g. 255) becomes the result
    // and Simple has also stored it in LastCmdStatus.
    bool answered = false;
    const int result = Simple("GetFlashChangedCmd", 1, 1, [&](const std::uint8_t* r) {
        // No byte at all is no statement that the archive is unchanged.
        if (replyCount_ == 0) return 3;
        answered = true;
        return int(r[0]);
    });
    // The flag is the meter's answer, not a fault of the exchange.
    if (answered) LastCmdStatus = 0;
    return result;
}

int DeviceCommands::GetRegistrarMeasParamCmd() {
    sendBuffer_[0] = kCmdRegistrarMeasParam;
    // Uses the shared CellIndex, not the index inside RegCellInfo or CellDate.
    PutU32(1, CellIndex);
    return Simple("GetRegistrarMeasParamCmd", 5, 1, [this](const std::uint8_t* r) {
        RegistrarMeasParam = r[0];
        return 0;
    });
}

int DeviceCommands::GetRegDataSizeExCmd() {
    sendBuffer_[0] = kCmdRegDataSize;
    return Simple("GetRegDataSizeExCmd", 1, 8, [this](const std::uint8_t* r) {
        ReadTotalBytes = ReadU64(r);
        return 0;
    });
}

} // namespace quorvel
