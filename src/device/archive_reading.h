#pragma once
// Reading the meter's three archives into the open project: count the cells,
// ask the project which ones are new, fetch, decode and store only those.

#include "core/events.h"
#include "device/device_commands.h"
#include "device/record_decoder.h"
#include "device/worker_observer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

struct ProjectStore;

// Fixed progress estimates of one record (registrations count 12 bytes a point).
inline constexpr std::uint64_t kMeasRecordBytes = 200000;
inline constexpr std::uint64_t kDecrRecordBytes = 32416;

// Texts of the reading in the current language.
namespace reading_text {
std::string TotalRecords();
std::string ReadingData();
std::string MeasSection();
std::string DecrSection();
std::string RegSection();
std::string Converting();
std::string Interrupted();
std::string Completed();
std::string MeasurementMode();
} // namespace reading_text

// "Total records in the device: 12-3-5" (the decrement count only when not 0).
std::string CellCountsText(unsigned meas, unsigned decr, unsigned reg);

// "Process 1 from 2 (05.03.2023, 14:05:33, 100 000 counts)".
std::string RegProgressText(int number, int count, const ResultHeader& header);

// Result of a reading stopped because a file of the working folder could not
// be written (its disk is full, the folder is gone): the status line and a
// message say which file; the results stored before it stay in the project.
inline constexpr int kReadingFileError = 60;

class ArchiveReading {
public:
    ArchiveReading(DeviceCommands& commands, RecordDecoder& decoder, ProjectStore& store,
                   WorkerObserver& observer, std::function<bool()> terminationRequested);

    void SetEvents(std::shared_ptr<EventSet> events) { events_ = std::move(events); }

    // The whole reading; 0 done (also nothing new), 1 measurement mode at the
    // start, kReadingFileError a file that could not be written, 2 and more
    // another failed step. Sets "UsbReadyEvent" and
    // "DataReadedEvent" on every path.
    int DataRdCmd();
    // Result of the last DataRdCmd.
    int LastResult() const { return lastResult_; }

private:
    int Run();
    int ReadMeasSection(std::uint16_t count);
    int ReadDecrSection(std::uint16_t count);
    int ReadRegSection(std::uint16_t count);
    int FetchMeasRecord();
    int FetchDecrRecord();
    // False when the result could not be stored (its file error is shown).
    bool AddToProject(ResultKind kind);
    // Shows that path could not be written and gives kReadingFileError.
    int FileError(const std::string& path);
    // The code of a failed decoding step: the file error for a file that
    // could not be written, else failure.
    int DecodeFailure(int decodeResult, int failure);
    void AdvanceProgress(std::uint64_t bytes);
    void MeasModeMessage();
    void Signal(EventId id);
    bool Terminating() const;
    bool Ok(int commandResult) const;
    void Status(const std::string& text);

    DeviceCommands& commands_;
    RecordDecoder& decoder_;
    ProjectStore& store_;
    WorkerObserver& observer_;
    std::function<bool()> terminationRequested_;
    std::shared_ptr<EventSet> events_;
    // One flag per cell, sized to the meter's counts (a u16 count never
    // overflows them).
    std::vector<bool> toReadMeas_, toReadDecr_, toReadReg_;
    int lastResult_ = 0;
};

} // namespace quorvel
