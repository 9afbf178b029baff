/*
 * Reads the meter's measurement, decrement and registration archives into the open project in two
 * passes. Run first fetches the three cell counts and asks the project, cell by cell through
 * CheckNewResult, whether it already holds each one. New cells are marked in the toRead vectors
 * and their estimated sizes summed for the progress bar. Run then fetches the object table and
 * low-frequency setting for the decoder and reads each section from the highest cell index down.
 * Each record is fetched part by part through DeviceCommands, parsed by RecordDecoder and stored
 * by AddToProject, with the flash state, termination and abort checked between records.
 */
#include "device/archive_reading.h"

#include "core/messages.h"
#include "core/program_texts.h"
#include "core/user_prompt.h"
#include "dsp/cell_format.h"
#include "dsp/number_format.h"
#include "dsp/text_format.h"
#include "store/project.h"
#include "store/results_archive.h"

#include <string>

namespace quorvel {

namespace {
// The decrement scan fetches no record number, so this constant is passed to CheckNewResult in its
// place.
constexpr std::uint16_t kAnyDecrNumber = 0xFFFF;
// Bytes counted per registration point, both in progress totals and in the size RegGetDataCmd is
// asked to read.
constexpr std::uint64_t kRegPointBytesU64 = 12;
} // namespace

namespace reading_text {
std::string TotalRecords() {
    return ProgramText(ptext::TotalRecordsInDevice);
}
std::string ReadingData() {
    return ProgramText(ptext::ReadingData);
}
std::string MeasSection() {
    return ProgramText(ptext::ReadingMeasArchive);
}
std::string DecrSection() {
    return ProgramText(ptext::ReadingDecrArchive);
}
std::string RegSection() {
    return ProgramText(ptext::ReadingRegArchive);
}
std::string Converting() {
    return ProgramText(ptext::ConvertingProcessData);
}
std::string Interrupted() {
    return ProgramText(ptext::ReadingInterrupted);
}
std::string Completed() {
    return ProgramText(ptext::ReadingCompletedAdded);
}
std::string MeasurementMode() {
    return ProgramText(ptext::DeviceInMeasurementMode);
}
} // namespace reading_text

// The decrement count is left out when 0: meas 12, decr 0, reg 5 give "…12-5", while decr 3 gives
// "…12-3-5".
std::string CellCountsText(unsigned meas, unsigned decr, unsigned reg) {
    std::string text = reading_text::TotalRecords() + std::to_string(meas);
    if (decr != 0) text += "-" + std::to_string(decr);
    text += "-" + std::to_string(reg);
    return text;
}

ArchiveReading::ArchiveReading(DeviceCommands& commands, RecordDecoder& decoder,
                               ProjectStore& store, WorkerObserver& observer,
                               std::function<bool()> terminationRequested)
    : commands_(commands), decoder_(decoder), store_(store), observer_(observer),
      terminationRequested_(std::move(terminationRequested)) {}

bool ArchiveReading::Ok(int result) const {
    // A command that could not open the meter returns 0 too; its status
    // tells, and its values must not be used.
    return result == 0 && commands_.LastCmdStatus.load() == 0;
}

void ArchiveReading::Status(const std::string& text) {
    observer_.ShowStatus(text);
}

void ArchiveReading::Signal(EventId id) {
    // With no event set installed, signals are dropped, so the reading also runs where nobody
    // waits on events.
    if (events_) events_->Get(id)->Set();
}

bool ArchiveReading::Terminating() const {
    // Shut-down sets "USBTerminateEvent" (manual): honour it between records
    // as well, so closing the program never waits for a whole reading.
    if (terminationRequested_ && terminationRequested_()) return true;
    return events_ && events_->Get(EventId::USBTerminate)->IsSet();
}

// Releases all three fill events and starts the table fill before the message box, because the
// sections that normally signal them may not run after this.
void ArchiveReading::MeasModeMessage() {
    Signal(EventId::FillMeas);
    Signal(EventId::FillDecr);
    Signal(EventId::FillReg);
    observer_.StartTableFill();
    const std::string text = reading_text::MeasurementMode();
    Status(text);
    observer_.ShowMessageBox(text);
}

// Done bytes grow even when the total is 0; the percentage is then left as it was instead of
// dividing by zero. Example: total 1,000,000 and done 600,000 give 60.
void ArchiveReading::AdvanceProgress(std::uint64_t bytes) {
    commands_.ReadDoneBytes += bytes;
    if (commands_.ReadTotalBytes == 0) return;
    commands_.Progress = static_cast<int>(commands_.ReadDoneBytes * 100 / commands_.ReadTotalBytes);
    observer_.ProgressSet(commands_.Progress);
}

// Stores the header the decoder last parsed; any kind other than Meas and Decr goes to
// AddResultReg.
bool ArchiveReading::AddToProject(ResultKind kind) {
    const ResultHeader& header = decoder_.Header();
    bool added = false;
    switch (kind) {
    case ResultKind::Meas:
        added = AddResultMeas(store_, header);
        break;
    case ResultKind::Decr:
        added = AddResultDecr(store_, header);
        break;
    default:
        added = AddResultReg(store_, header);
        break;
    }
    if (!added) {
        // The container could not be packed: the reading must not go on as
        // if the result had been stored.
        FileError(store_.Folder.Path() + GetRecordFileName(kind, header) + ".zip");
        return false;
    }
    // Counters change only after a successful store, so Added, which feeds the completion text in
    // Run, matches what the project holds.
    store_.Counts.Checked[KindIndex(kind)] += 1;
    store_.Counts.Added[KindIndex(kind)] += 1;
    store_.Record.SetCount(kind, store_.Record.Count(kind) + 1);
    SetModified(store_);
    return true;
}

int ArchiveReading::FileError(const std::string& path) {
    const std::string text = Msg(msg::CannotSaveFile) + "\"" + path + "\"";
    Status(text);
    observer_.LampRed();
    observer_.ShowMessageBox(text);
    return kReadingFileError;
}

int ArchiveReading::DecodeFailure(int decodeResult, int failure) {
    // A decoding file error names only the working folder; any other decode result becomes the
    // caller's step code.
    if (decodeResult == kDecodeFileError) return FileError(store_.Folder.Path());
    return failure;
}

int ArchiveReading::DataRdCmd() {
    int result = 0;
    try {
        // A meter that is not connected gives 1 without any query. Any exception becomes
        // kCmdExceptionResult after an error message, so the lines below still end the progress
        // bar and set both events.
        result = DeviceConnected() ? Run() : 1;
    } catch (...) {
        ReportException("USBThread", "DataRdCmd");
        result = kCmdExceptionResult;
    }
    lastResult_ = result;
    observer_.ProgressEnd();
    Signal(EventId::UsbReady);
    Signal(EventId::DataReaded);
    return result;
}

int ArchiveReading::Run() {
    decoder_.SetWorkingFolder(store_.Folder.Path());
    commands_.SetWorkingFolder(store_.Folder.Path());

    // 255 from the flash-changed query means measurement mode; the reading stops before any count
    // is reset.
    if (commands_.GetFlashChangedCmd() == 255) {
        MeasModeMessage();
        return 1;
    }

    store_.Counts = ReadCounts{};
    commands_.ReadTotalBytes = 0;
    commands_.ReadDoneBytes = 0;
    // Counts that cannot be fetched read as empty archives, never as the
    // counts of an earlier reading.
    commands_.MeasCellCount = commands_.DecrCellCount = commands_.RegCellCount = 0;
    commands_.GetMeasCellsCntCmd();
    commands_.GetDecrCellsCntCmd();
    commands_.GetRegCellsCntCmd();
    // The registration scan below subtracts each known recording's size from ReadTotalBytes, which
    // relies on this call having counted all registration data.
    commands_.GetRegDataSizeExCmd();
    const std::uint16_t measCount = commands_.MeasCellCount;
    const std::uint16_t decrCount = commands_.DecrCellCount;
    const std::uint16_t regCount = commands_.RegCellCount;

    Status(CellCountsText(measCount, decrCount, regCount));
    if (measCount != 0 || decrCount != 0 || regCount != 0) observer_.ProgressStart();

    // Scans: which cells does the project not hold yet?
    toReadMeas_.assign(measCount, false);
    // CheckNewResult returning 1 marks the cell new and adds its fixed size estimate; any other
    // value counts it as matched and checked. A failed date query ends the reading with 2, or with
    // 3 and 4 in the two scans below.
    for (std::uint32_t i = 0; i < measCount; ++i) {
        commands_.CellDate.CellIndex = i;
        if (!Ok(commands_.GetMeasCellDateCmd())) return 2;
        if (CheckNewResult(store_, ResultKind::Meas, commands_.CellDate.DateTime,
                           commands_.CellDate.RecordNumber) == 1) {
            toReadMeas_[i] = true;
            commands_.ReadTotalBytes += kMeasRecordBytes;
        } else {
            store_.Counts.Matched[KindIndex(ResultKind::Meas)] += 1;
            store_.Counts.Checked[KindIndex(ResultKind::Meas)] += 1;
        }
    }
    // Progress 1, 2 and 3 after the scans show movement before the byte total is complete.
    commands_.Progress = 1;
    observer_.ProgressSet(1);

    toReadDecr_.assign(decrCount, false);
    for (std::uint32_t i = 0; i < decrCount; ++i) {
        commands_.CellDate.CellIndex = i;
        if (!Ok(commands_.GetDecrCellDateCmd())) return 3;
        if (CheckNewResult(store_, ResultKind::Decr, commands_.CellDate.DateTime, kAnyDecrNumber) ==
            1) {
            toReadDecr_[i] = true;
            commands_.ReadTotalBytes += kDecrRecordBytes;
        } else {
            store_.Counts.Matched[KindIndex(ResultKind::Decr)] += 1;
            store_.Counts.Checked[KindIndex(ResultKind::Decr)] += 1;
        }
    }
    commands_.Progress = 2;
    observer_.ProgressSet(2);

    toReadReg_.assign(regCount, false);
    for (std::uint32_t i = 0; i < regCount; ++i) {
        commands_.CellDate.CellIndex = i;
        if (!Ok(commands_.GetRegCellDateCmd())) return 4;
        // A new registration adds nothing to the total here, because its bytes are already
        // included.
        if (CheckNewResult(store_, ResultKind::Reg, commands_.CellDate.DateTime, 0) == 1) {
            toReadReg_[i] = true;
        } else {
            // A known recording is not fetched: take its size off the total.
            commands_.RegPoints.CellIndex = i;
            // Reset so that a failed point query subtracts nothing instead of the previous cell's
            // size.
            commands_.RegPoints.Points = 0;
            commands_.GetRegCellPointsCmd();
            commands_.ReadTotalBytes -=
                std::uint64_t(commands_.RegPoints.Points) * kRegPointBytesU64;
            store_.Counts.Matched[KindIndex(ResultKind::Reg)] += 1;
            store_.Counts.Checked[KindIndex(ResultKind::Reg)] += 1;
        }
    }
    commands_.Progress = 3;
    observer_.ProgressSet(3);

    // Read as signed, so a total pulled below zero by the subtractions means nothing to read
    // rather than a huge unsigned value.
    if (static_cast<std::int64_t>(commands_.ReadTotalBytes) <= 0) {
        Status(Msg(msg::NoNewData));
        return 0;
    }

    Status(reading_text::ReadingData());
    // The bar starts at about 3 %.
    commands_.ReadDoneBytes = commands_.ReadTotalBytes * 3 / 100;
    commands_.ReadTotalBytes += commands_.ReadDoneBytes;

    if (!Ok(commands_.GetObjectsCmd())) return 5;
    if (!Ok(commands_.GetLowFreqCmd())) return 6;
    // Checked again because the meter may have entered measurement mode during the scans; this
    // exit returns 7, not 1.
    if (commands_.GetFlashChangedCmd() == 255) {
        MeasModeMessage();
        return 7;
    }
    // The decoder must have the object table and low frequency before any record is parsed.
    decoder_.SetObjectTable(commands_.ObjectTable);
    decoder_.SetLowFreq(commands_.LowFreq);

    // Sections run Meas, Decr, Reg, and the first non-zero code ends the reading; results already
    // stored stay in the project.
    if (measCount != 0) {
        if (const int rc = ReadMeasSection(measCount); rc != 0) return rc;
    }
    if (decrCount != 0) {
        if (const int rc = ReadDecrSection(decrCount); rc != 0) return rc;
    }
    if (regCount != 0) {
        if (const int rc = ReadRegSection(regCount); rc != 0) return rc;
    }

    // Only the registration fill is signalled here; the other two sections signal their own at
    // their end.
    Signal(EventId::FillReg);
    observer_.StartTableFill();
    // Same layout as CellCountsText, with counts of the results actually added.
    std::string done = reading_text::Completed() +
                       std::to_string(store_.Counts.Added[KindIndex(ResultKind::Meas)]);
    if (decrCount != 0)
        done += "-" + std::to_string(store_.Counts.Added[KindIndex(ResultKind::Decr)]);
    done += "-" + std::to_string(store_.Counts.Added[KindIndex(ResultKind::Reg)]);
    Status(done);
    return 0;
}

int ArchiveReading::FetchMeasRecord() {
    // Part 1 carries the header; its parse fills the channel mask and sample count that decide
    // which further parts MeasSignalParts lists.
    commands_.PartIndex = 1;
    if (!Ok(commands_.GetDataPartCmd())) return 9;
    if (const int rc = decoder_.ParseMeasRecordStage1(commands_.LastReply()); rc != 0)
        return DecodeFailure(rc, 10);
    const ResultHeader& h = decoder_.Header();
    for (unsigned part : MeasSignalParts(h.ChannelMask, h.SampleCount)) {
        // Codes come in pairs per part: part 2 fails its fetch with 11 and its decode with 12,
        // part 3 with 13 and 14, and so on.
        const int fetchFailure = 11 + 2 * static_cast<int>(part - 2);
        commands_.PartIndex = part;
        if (!Ok(commands_.GetDataPartCmd())) return fetchFailure;
        if (const int rc = decoder_.ParseMeasRecordStage(part, commands_.LastReply()); rc != 0)
            return DecodeFailure(rc, fetchFailure + 1);
    }
    return 0;
}

int ArchiveReading::ReadMeasSection(std::uint16_t count) {
    Status(reading_text::MeasSection());
    // Cells are read from the highest index down; unmarked cells are skipped without a termination
    // check.
    for (int i = count - 1; i >= 0; --i) {
        if (!toReadMeas_[i]) continue;
        if (Terminating()) return 8;
        decoder_.TmpFilesDelete();
        commands_.CellIndex = static_cast<std::uint32_t>(i);
        if (const int rc = FetchMeasRecord(); rc != 0) return rc;
        // A changed flash state discards this record unstored and ends the section with 0, so the
        // later sections still run.
        if (commands_.GetFlashChangedCmd() != 0) {
            MeasModeMessage();
            break; // the archive changed: the rest of this section is skipped
        }
        if (!AddToProject(ResultKind::Meas)) return kReadingFileError;
        // Progress moves only after the record is stored.
        AdvanceProgress(kMeasRecordBytes);
    }
    Signal(EventId::FillMeas);
    observer_.StartTableFill();
    return 0;
}

int ArchiveReading::FetchDecrRecord() {
    // Decrement records are fetched as parts 1, 3 and 4, each parsed by its own stage; a fetch
    // failure gives 29, 31 or 33 and a decode failure one more.
    static constexpr struct {
        unsigned part;
        int fetchFailure;
    } kSteps[] = {{1, 29}, {3, 31}, {4, 33}};
    for (const auto& step : kSteps) {
        commands_.PartIndex = step.part;
        if (!Ok(commands_.GetDecrDataPartCmd())) {
            return step.fetchFailure;
        }
        const auto reply = commands_.LastReply();
        const int rc = step.part == 1   ? decoder_.ParseDecrRecordStage1(reply)
                       : step.part == 3 ? decoder_.ParseDecrRecordStage2(reply)
                                        : decoder_.ParseDecrRecordStage3(reply);
        if (rc != 0) return DecodeFailure(rc, step.fetchFailure + 1);
    }
    return 0;
}

int ArchiveReading::ReadDecrSection(std::uint16_t count) {
    Status(reading_text::DecrSection());
    for (int i = count - 1; i >= 0; --i) {
        if (!toReadDecr_[i]) continue;
        // Termination code of this section; measurement uses 8 and registration 35.
        if (Terminating()) return 28;
        decoder_.TmpFilesDelete();
        commands_.CellIndex = static_cast<std::uint32_t>(i);
        if (const int rc = FetchDecrRecord(); rc != 0) return rc;
        if (commands_.GetFlashChangedCmd() != 0) {
            MeasModeMessage();
            break;
        }
        if (!AddToProject(ResultKind::Decr)) return kReadingFileError;
        AdvanceProgress(kDecrRecordBytes);
    }
    Signal(EventId::FillDecr);
    observer_.StartTableFill();
    return 0;
}

int ArchiveReading::ReadRegSection(std::uint16_t count) {
    Status(reading_text::RegSection());
    // The scan kept only the flags, so date, points and metadata are queried again for each cell;
    // their failures give 36, 37 and 38.
    for (int i = count - 1; i >= 0; --i) {
        if (!toReadReg_[i]) continue;
        if (Terminating()) return 35;
        decoder_.TmpFilesDelete();
        const auto cell = static_cast<std::uint32_t>(i);
        commands_.CellDate.CellIndex = cell;
        if (!Ok(commands_.GetRegCellDateCmd())) return 36;
        commands_.RegPoints.CellIndex = cell;
        if (!Ok(commands_.GetRegCellPointsCmd())) return 37;
        commands_.RegCellInfo.CellIndex = cell;
        if (!Ok(commands_.GetRegCellMetadataCmd())) return 38;
        commands_.CellIndex = cell;
        // A failed parameter query is not fatal: the parameters are derived from the cell metadata
        // instead.
        if (!Ok(commands_.GetRegistrarMeasParamCmd())) {
            commands_.RegistrarMeasParam = FallbackRegistrarMeasParam(commands_.RegCellInfo);
        }
        if (const int rc =
                decoder_.ParseRegHdr(commands_.CellDate, commands_.RegPoints, commands_.RegCellInfo,
                                     commands_.RegistrarMeasParam);
            rc != 0) {
            return DecodeFailure(rc, 39);
        }
        const ResultHeader& h = decoder_.Header();
        // Numbered by position from the top cell, so skipped cells still count: with count 5, cell
        // 4 shows as 1 of 5 and cell 0 as 5 of 5.
        observer_.ShowRegProgress(RegProgressText(count - i, count, h));

        // Example: 100,000 points ask for 1,200,000 bytes.
        commands_.RegDataBytes = static_cast<std::uint32_t>(
            std::uint64_t(commands_.RegPoints.Points) * kRegPointBytesU64);
        if (const int rc = commands_.RegGetDataCmd(); rc != 0) {
            // 4: the stream could not be written into the working folder.
            if (rc == 4) return FileError(store_.Folder.Path() + "TmpRegSignal.bin");
            // Other failures become 100 + rc, kept apart from the step codes.
            return 100 + rc;
        }
        // Unlike the other two sections, a flash change here ends the whole reading, with 42.
        if (commands_.GetFlashChangedCmd() != 0) {
            MeasModeMessage();
            return 42;
        }
        Status(reading_text::Converting());
        if (const int rc = decoder_.ParseRegData(); rc != 0) return DecodeFailure(rc, 41);
        if (!AddToProject(ResultKind::Reg)) return kReadingFileError;

        // An abort request is honoured only after the current recording is stored, and it ends the
        // section with 0.
        if (events_ && IsSignalled(events_->Get(EventId::DataRdAbort))) {
            Status(reading_text::Interrupted());
            break;
        }
    }
    return 0;
}

// Built from the header just parsed; the sample count is grouped by FormatInteger.
std::string RegProgressText(int number, int count, const ResultHeader& h) {
    return ProgramText(ptext::ProcessPrefix) + std::to_string(number) +
           ProgramText(ptext::OfTotal) + std::to_string(count) + " (" + DateText(h) + ", " +
           TimeText(h) + ", " + FormatInteger(h.SampleCount, IntegerFormat(h.SampleCount)) +
           ProgramText(ptext::CountsClosing);
}

} // namespace quorvel
