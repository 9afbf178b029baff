// Commands with their own transfer sequences: the record parts, the
// registration stream, the screen image and the clock.

#include "device/command_frame.h"
#include "device/record_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace quorvel {

// Requests part PartIndex of record CellIndex and reads replyLength bytes. The request is 6 bytes:
// the command code, the cell index in 4 bytes and the part index in 1. It returns 0 on success,
// and also when the command is not begun or the device does not open. Values 1, 2 and 3 mean a
// write failure, a read failure and a short reply, and these are also stored in LastCmdStatus.
int DeviceCommands::DataPart(const char* name, std::uint8_t code, std::size_t replyLength,
                             bool decrement) {
    return Guard(name, [&]() -> int {
        if (!BeginCommand()) return 0;
        sendBuffer_[0] = code;
        PutU32(1, CellIndex);
        // Only the low byte of PartIndex is sent.
        sendBuffer_[5] = static_cast<std::uint8_t>(PartIndex);
        observer_.LampGreen();
        if (usb_.OpenDevice() != 0) {
            ConnectionFailed();
            return 0;
        }
        if (Write(6, kTransferTimeoutMs) < 0) {
            observer_.ProgressEnd();
            LastCmdStatus = 1;
            return 1;
        }
        const int n = Read(replyLength, kTransferTimeoutMs);
        if (n < 0) {
            observer_.ProgressEnd();
            LastCmdStatus = 2;
            return 2;
        }
        usb_.CloseDevice();
        // Short replies count as failures for every part. A decrement part of 4096 bytes that
        // delivers 1500 returns 1500, while a vibration part returns 3.
        if (std::size_t(n) < replyLength) {
            observer_.ProgressEnd();
            LastCmdStatus = 3;
            // A decrement part reports how many bytes came; an empty reply
            // must still read as a failure.
            return decrement && n > 0 ? n : 3;
        }
        LastCmdStatus = 0;
        return 0;
    });
}

int DeviceCommands::GetDataPartCmd() {
    // The expected length follows PartIndex: 12069 for part 1, 14240 for part 2 and 10240
    // otherwise.
    return DataPart("GetDataPartCmd", kCmdDataPart, MeasPartLength(PartIndex), false);
}

int DeviceCommands::GetDecrDataPartCmd() {
    // Part 1 expects 12032 bytes, part 3 expects 16288 and the others expect 4096.
    return DataPart("GetDecrDataPartCmd", kCmdDecrDataPart, DecrPartLength(PartIndex), true);
}

// Estimates the transfer time for a byte count, clamped to the largest 32-bit value.
std::uint32_t TransferSeconds(std::uint64_t bytes) {
    const float seconds = float(bytes) * kSecondsPerByte;
    // 2^32 is the first float no 32-bit count holds.
    return seconds < 4294967296.0f ? std::uint32_t(seconds)
                                   : std::numeric_limits<std::uint32_t>::max();
}

void DeviceCommands::RegProgressStep(std::uint64_t remaining, int& lastPercent,
                                     std::uint32_t& lastSeconds) {
    // Computes the percent of ReadTotalBytes read so far, skipped while no total is known to avoid
    // dividing by zero. For example, 30000 of 120000 bytes gives 25.
    if (ReadTotalBytes > 0) {
        // The total is the meter's figure; more bytes may come than it said.
        const int percent = int(std::min<std::uint64_t>(ReadDoneBytes * 100 / ReadTotalBytes, 100));
        // The observer hears only changes, not every step.
        if (percent != lastPercent) {
            lastPercent = percent;
            Progress = percent;
            observer_.ProgressSet(Progress);
        }
    }
    // Clamped at zero once more bytes have come than the total announced.
    const std::uint64_t wholeRemaining =
        ReadTotalBytes > ReadDoneBytes ? ReadTotalBytes - ReadDoneBytes : 0;
    // remaining counts this request's bytes, while wholeRemaining counts the bytes left against
    // ReadTotalBytes.
    const std::uint32_t recordingSeconds = TransferSeconds(remaining);
    const std::uint32_t readingSeconds = TransferSeconds(wholeRemaining);
    // Both times are shown together, but only when the whole-reading estimate changes.
    if (readingSeconds != lastSeconds) {
        lastSeconds = readingSeconds;
        observer_.ShowReadTimes(readingSeconds, recordingSeconds);
    }
}

// Reads RegDataBytes bytes in chunks of at most kRegChunkBytes and appends each chunk to file. It
// returns 2 on a read error, 3 on a short chunk, 4 on a failed write and 0 once all bytes have
// arrived.
int DeviceCommands::StreamRegData(std::FILE* file) {
    std::uint32_t remaining = RegDataBytes;
    std::uint32_t chunk = kRegChunkBytes;
    int lastPercent = -1;
    std::uint32_t lastSeconds = std::numeric_limits<std::uint32_t>::max();
    while (remaining > 0) {
        chunk = std::min(chunk, remaining); // never grows again
        const int n = Read(chunk, kTransferTimeoutMs);
        if (n < 0) return 2;
        if (std::uint32_t(n) != chunk) return 3;
        if (std::fwrite(replyBuffer_.data(), 1, chunk, file) != chunk) return 4;
        remaining -= chunk;
        // ReadDoneBytes keeps counting across calls and feeds the percentage in RegProgressStep.
        ReadDoneBytes += chunk;
        // regChunkCounter_ is a member, so the every-N-chunks rhythm carries over between calls.
        if (++regChunkCounter_ % kRegProgressEveryChunks == 0)
            RegProgressStep(remaining, lastPercent, lastSeconds);
        observer_.LampGreen();
    }
    return 0;
}

// Streams a registration recording into TmpRegSignal.bin in the working folder, for ParseRegData
// to convert. The file is created before the device is contacted, so a folder problem fails with
// status 1 before any transfer. The 9-byte request carries the command code, CellIndex and
// RegDataBytes.
int DeviceCommands::RegGetDataCmd() {
    return Guard("RegGetDataCmd", [&]() -> int {
        if (!BeginCommand()) return 0;
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
            std::fopen((workingFolder_ / "TmpRegSignal.bin").c_str(), "wb"), &std::fclose);
        if (!file) {
            LastCmdStatus = 1;
            return 1;
        }
        sendBuffer_[0] = kCmdRegData;
        PutU32(1, CellIndex);
        PutU32(5, RegDataBytes);
        observer_.LampGreen();
        if (usb_.OpenDevice() != 0) {
            // The freshly created file is closed before the connection failure is reported.
            file.reset();
            ConnectionFailed();
            return 0;
        }
        if (Write(9, kTransferTimeoutMs) < 0) {
            file.reset();
            observer_.ProgressEnd();
            LastCmdStatus = 1;
            return 1;
        }
        int result = StreamRegData(file.get());
        if (result == 0) {
            usb_.CloseDevice();
            // A close failure after a complete stream still counts as a write error, status 4.
            if (std::fclose(file.release()) != 0) result = 4;
        }
        if (result != 0) {
            // On any failure the stream file is closed but not removed.
            file.reset();
            observer_.ProgressEnd();
        }
        LastCmdStatus = result;
        return result;
    });
}

// Reads the screen line by line into ScreenImage. Each line is a 5-byte request (code and line
// index) answered by kScreenLineBytes bytes. It neither begins a command nor opens the device;
// ScreenRdCmd does both around it.
int DeviceCommands::GetScreenshotCmd() {
    return Guard("GetScreenshotCmd", [&]() -> int {
        observer_.LampGreen();
        observer_.ScreenProgressStart();
        LastCmdStatus = 0;
        for (int line = 0; line < kScreenLines; ++line) {
            // Progress is updated every fourth line, scaled to run from 0 toward 130 over all the
            // lines.
            if (line % 4 == 0) {
                Progress = line * 130 / kScreenLines;
                observer_.ScreenProgressSet(Progress);
            }
            sendBuffer_[0] = kCmdScreenLine;
            PutU32(1, std::uint32_t(line));
            if (Write(5, kTransferTimeoutMs) < 0) {
                LastCmdStatus = 1;
                // The first failure stops the loop, and lines not yet read keep their earlier
                // ScreenImage contents.
                break;
            }
            const int n = Read(kScreenLineBytes, kTransferTimeoutMs);
            if (n < 0) {
                LastCmdStatus = 2;
                break;
            }
            if (n != kScreenLineBytes) {
                LastCmdStatus = 3;
                break;
            }
            std::memcpy(ScreenImage.data() + std::size_t(line) * kScreenLineBytes,
                        replyBuffer_.data(), kScreenLineBytes);
        }
        observer_.ScreenProgressEnd();
        // Returns the status the loop left, which is 0 when every line arrived.
        return LastCmdStatus.load();
    });
}

// Wraps GetScreenshotCmd with device opening, status messages and the ScreenReaded signal.
int DeviceCommands::ScreenRdCmd() {
    bool signalled = false;
    const int result = Guard("ScreenRdCmd", [&]() -> int {
        if (!BeginCommand()) return 0;
        if (usb_.OpenDevice() != 0) {
            // The reading still runs; its first transfer reports the failure.
            observer_.ShowStatus(Msg(msg::CheckConnection));
            observer_.LampYellow();
        }
        observer_.ShowStatus(Msg(msg::ScreenshotReading));
        const int r = GetScreenshotCmd();
        usb_.CloseDevice();
        observer_.ShowStatus(Msg(msg::ScreenshotRead));
        observer_.ScreenReaded();
        // Records that the signal went out, so the exception path below does not send it twice.
        signalled = true;
        return r;
    });
    // The screenshot window waits for this signal whatever happened.
    if (!signalled && LastCmdStatus == kCmdExceptionResult) observer_.ScreenReaded();
    return result;
}

// Sends the local time to the meter and keeps the meter's one-byte answer in ClockReply.
int DeviceCommands::SyncDateTimeCmd() {
    return Guard("SyncDateTimeCmd", [&]() -> int {
        // Cleared first, so a failed exchange leaves no earlier answer behind.
        ClockReply.reset();
        if (!BeginCommand()) return 0;
        if (usb_.OpenDevice() != 0) {
            ConnectionFailed();
            return 0;
        }
        observer_.LampGreen();
        // Send a time at most about 100 ms past a whole second.
        LocalDateTime t = clock_.Now();
        // At 750 ms the code sleeps 250 ms and reads the clock again, landing near the start of
        // the next second.
        if (t.Millisecond > 100) {
            clock_.SleepMs(1000 - t.Millisecond);
            t = clock_.Now();
        }
        sendBuffer_[0] = kCmdSyncDateTime;
        sendBuffer_[1] = static_cast<std::uint8_t>(t.Second);
        sendBuffer_[2] = static_cast<std::uint8_t>(t.Minute);
        sendBuffer_[3] = static_cast<std::uint8_t>(t.Hour);
        sendBuffer_[4] = static_cast<std::uint8_t>(t.Day);
        sendBuffer_[5] = static_cast<std::uint8_t>(t.Month);
        // Years are sent as offsets from 2000, so 2024 goes out as 24. The field order matches the
        // date bytes ParseRegHdr reads.
        sendBuffer_[6] = static_cast<std::uint8_t>(t.Year - 2000);
        observer_.ShowStatus(Msg(msg::TimeSyncing));
        if (Write(7, kTransferTimeoutMs) < 0) {
            LastCmdStatus = 1;
            return 1;
        }
        // An empty reply is no answer either (the cleared byte would read as success).
        if (Read(1, kClockReplyTimeoutMs) <= 0) {
            observer_.ShowStatus(Msg(msg::TimeSyncUnsupported));
            LastCmdStatus = 2;
            // A missing answer is reported as unsupported with status 2, yet the call itself
            // returns 0.
            return 0;
        }
        usb_.CloseDevice();
        ClockReply = replyBuffer_[0];
        // The message shown depends on the answer byte.
        observer_.ShowStatus(Msg(ClockOutcomeMessage(replyBuffer_[0])));
        LastCmdStatus = 0;
        return 0;
    });
}

} // namespace quorvel
