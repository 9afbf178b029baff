#pragma once
// Names of the program's own texts that are not menu or message table
// entries: status lines, questions, window captions and hints. Every text is
// a Russian and English pair in program_texts.cpp; the comment gives the
// English.

#include "core/result_kind.h"

#include <string>
#include <string_view>

namespace quorvel {

// ProgramText(ptext::ProjectSaved) is "Project saved" or "Проект сохранен".
namespace ptext {
enum Id : int {
    // Errors shown to the user.
    ExceptionIn, // "exception in "

    // Project file, comments and the undo history.
    CommentChangeUndone,    // The comment change has been canceled
    CommentChangeRedone,    // The comment change has been restored
    UndoCommentChange,      // Undo the comment change
    RedoCommentChange,      // Redo the comment change
    ProjectCreationUndone,  // File creation canceled
    ProjectCreationRedone,  // File creation has been restored
    UndoProjectCreation,    // Undo file creation
    RedoProjectCreation,    // Redo file creation
    FileExistsOverwrite,    // File exists. Overwrite?
    SaveChangesQuestion,    // "Data has changed\nDo you want to save changes?"
    TempFileFailed,         // "Can't create temporary file to work with project.\nCont..."
    SaveUnderNewNameAdvice, // It is recommended to save the project under a new name an...
    UndoStepNotWritten,     // Could not write the undo step; the undo and redo history ...

    // Reading the meter.
    TotalRecordsInDevice,    // "Total records in the device: "
    ReadingData,             // Reading Data...
    ReadingMeasArchive,      // Reading the vibration measurement archive
    ReadingDecrArchive,      // Reading the decrement archive
    ReadingRegArchive,       // Reading the registration archive
    ConvertingProcessData,   // Converting read process data...
    ReadingInterrupted,      // Reading is interrupted
    ReadingCompletedAdded,   // "The reading is completed. Added entries: "
    DeviceInMeasurementMode, // The device is switched to measurement mode. Reading is no...
    ProcessPrefix,           // "Process "
    OfTotal,                 // " from "
    CountsClosing,           // " counts)"
    InstrumentConnected,     // Instrument connected to a USB port
    InstrumentDisconnected,  // Instrument disconnected from USB port

    // Why a result cannot be shown or summarised.
    ResultHeaderUnreadable, // The result's header cannot be read
    NoResultFile,           // "The result file is missing: "
    ResultFileHoldsNo,      // "The result file holds no "
    FewerSamplesThanHeader, // "Fewer samples than the header gives: "
    UnknownQuantityCode,    // "Unknown quantity code "
    SpectrumNotComputed,    // The spectrum could not be computed
    UnknownQuantity,        // "unknown quantity "
    NoSamples,              // no samples
    NoChannelsReason,       // no channels
    ZeroSampleRate,         // sample rate 0
    SpectrumLineCount,      // "spectrum line count "
    UnknownWindow,          // "unknown window "
    ResultCannotBeShown,    // "The result cannot be shown: "

    // Read counters: the device command and the info dialog.
    CheckedColumn,         // Checked
    AddedColumn,           // Added
    MatchedColumn,         // Matched
    VibrationMeasurements, // Vibration measurements
    Decrement,             // Decrement
    InfoTitle,             // Info

    // Project commands.
    DropOneProjectFile,    // Drop one project file (*.qrvl) on the window. Other files...
    ProjectOpening,        // Project opening...
    OpenedProject,         // "Opened project "
    SavingProject,         // Saving the project...
    ProjectSaved,          // Project saved
    ProjectPrefix,         // "Project "
    SavedAs,               // " saved as "
    ProjectClosingUndone,  // The closure of the project has been canceled
    ProjectClosingRedone,  // The closure of the project has been restored
    UndoProjectClosing,    // Undo the closure of the project
    RedoProjectClosing,    // Redo the closure of the project
    ProjectClosed,         // Project closed
    DeleteProjectQuestion, // "Delete project permanently?\nAre you sure?"
    ProjectDeletedSuffix,  // " deleted"
    RecentProjectsCleared, // List of open projects cleared

    // Reading from the meter in the main window.
    SimulatedMeter,                  // (simulated meter)
    AbortDataReading,                // Abort data reading?
    ReadingStopsAfterCurrentProcess, // Data reading will be interrupted when the current process...
    HelpFileNotFound,                // "Help file not found: "
    ReadingUndone,                   // Reading from the instrument revoked
    ReadingRedone,                   // Reading from the instrument restored
    UndoReading,                     // Undo reading from the instrument
    RedoReading,                     // Redo read from the instrument
    ReadFromInstrument,              // Read from instrument

    // Options of the "Parameters" menu.
    ProjCommentInReportAllowed,   // It is allowed to add a comment to the report header
    ProjCommentInReportForbidden, // It is forbidden to add a comment to the title of the report
    UndoProjCommentForbidden,     // Lifting the ban on adding a comment to the report title
    RedoProjCommentForbidden,     // Restoring the ban on adding comments to the report title
    UndoProjCommentAllowed,       // Canceling adding a comment to the report header
    RedoProjCommentAllowed,       // Restoring adding a comment to the report header
    CommentsInReportAllowed,      // It is allowed to add comments to the report
    CommentsInReportForbidden,    // It is forbidden to add comments to the report
    UndoCommentsForbidden,        // Lifting the ban on adding comments to the report
    RedoCommentsForbidden,        // Restoring the ban on adding comments to the report
    UndoCommentsAllowed,          // Canceling adding comments to a report
    RedoCommentsAllowed,          // Restoring adding comments to a report
    ReportAutoWidthAllowed,       // Automatic setting of the width of the report columns is a...
    ReportAutoWidthForbidden,     // Automatic setting of the width of the report columns is p...
    UndoReportAutoWidthForbidden, // Canceling the ban on auto-setting the width of the report...
    RedoReportAutoWidthForbidden, // Restoring the prohibition of auto-setting the width of re...
    UndoReportAutoWidthAllowed,   // Canceling the automatic setting of the width of the repor...
    RedoReportAutoWidthAllowed,   // Restoring the automatic setting of the width of the repor...
    ClockAutoSetAllowed,          // Automatic clock setting is allowed when the device is con...
    ClockAutoSetForbidden,        // Automatic setting of the clock is prohibited when the dev...
    UndoClockAutoSetForbidden,    // Lifting the ban on auto-setting the clock
    RedoClockAutoSetForbidden,    // Restoring the automatic clock setting ban
    UndoClockAutoSetAllowed,      // Revoking the permission to set the clock automatically
    RedoClockAutoSetAllowed,      // Restoring the resolution of the automatic clock setting
    SkinSelection,                // "Skin selection: "

    // Help window.
    Back,         // Back
    Forward,      // Forward
    Find,         // Find
    FindPrevious, // Find previous
    FindNext,     // Find next
    NotFound,     // Not found

    // Values table export.
    ExportValuesTableCommand,    // Export values table...
    ValuesTableExportedFromTabs, // The values table is exported from the "Vibro measurements...
    ClickToStopExport,           // Click to stop the export
    CalculatingValuesTable,      // Calculating the values table...
    ValuesTableExportAborted,    // The values table export was aborted
    ValuesTableSavedToFile,      // "The values table is saved to the file "
    ResultsSuffix,               // " results"
    WithoutValues,               // ", without values: "

    // Signal export.
    NoSampleRateInHeader,            // the header gives no sample rate
    SignalFileOfChannel,             // "the signal file of channel "
    IsMissingOrUnreadable,           // " is missing or cannot be read"
    SignalTooLongForWav,             // the signal is too long for a WAV file (4 GiB of samples a...
    InvalidDateForMiniSeed,          // the record's date and time are not a real one, and miniSE...
    InvalidMiniSeedCode,             // "a code miniSEED does not allow: "
    MiniSeedPackingFailed,           // "libmseed could not pack the records: "
    FileNotWritable,                 // the file cannot be written (no space or no permission)
    ExportSignalsCommand,            // Export signals...
    SignalsExportedFromResultsTab,   // Signals are exported from a results tab: select rows of i...
    SelectRowsToExportSignals,       // Select the table rows whose signals to export
    ExportingSignals,                // Exporting signals...
    ResultFileMissing,               // the result's file is missing or damaged
    ResultHasNoChosenChannels,       // the result holds none of the chosen channels
    SignalExportAborted,             // "The signal export was aborted; files written: "
    SignalsWrittenToFolder,          // "Signals written to the folder "
    FilesWrittenSuffix,              // " file(s)"
    SignalsNotExported,              // The signals of these results could not be exported:
    NetworkCode,                     // The network code
    StationCode,                     // The station code
    LocationCode,                    // The location code
    ChannelCodeOf,                   // "The code of channel "
    CodeIsEmpty,                     // " is empty"
    CodeTooLong,                     // " is too long: a network has at most 2 characters, a sta..."
    ChannelCodeNeedsThreeCharacters, // " must have 3 characters: band, instrument, orientation"
    CodeCharactersAllowed,           // " may hold only upper-case Latin letters A-Z and digits 0-9"
    ExportSignalsTitle,              // Export signals
    FormatLabel,                     // Format:
    ChannelsLabel,                   // Channels:
    Browse,                          // Browse...
    FolderLabel,                     // Folder:
    MiniSeedCodes,                   // miniSEED codes
    FromObjectName,                  // from the object name
    NetworkLabel,                    // Network:
    StationLabel,                    // Station:
    LocationLabel,                   // Location:
    AutoCode,                        // auto
    Channels1To4Label,               // Channels 1-4:
    OneFilePerResult,                // "One file per result, named after its record; results ch..."
    Cancel,                          // Cancel
    NoChannelChosen,                 // No channel is chosen
    FolderDoesNotExist,              // "The folder does not exist: "
    FolderForFiles,                  // Folder for the files

    // Modes window.
    Modes,                   // Modes
    ModesHint,               // Natural frequencies, decrements and mode shapes from the ...
    SpectrumLinesLabel,      // Spectrum lines:
    PeaksLabel,              // Peaks:
    Compute,                 // Compute
    Stop,                    // Stop
    Protocol,                // Protocol
    ModesToProtocolHint,     // The period and decrement of the chosen modes along X, Y a...
    Copy,                    // Copy
    ExportEllipsis,          // Export...
    PrintEllipsis,           // Print...
    MajorAxisX,              // X (major axis):
    MinorAxisY,              // Y (minor axis):
    VerticalAxisZ,           // Z (vertical):
    PeakClickHint,           // A click adds a peak at the nearest maximum or removes the...
    SingularValues,          // Singular values
    ModeBell,                // Bell of the mode (MAC ≥ 0.8)
    TimeSeconds,             // Time, s
    CorrelationFunction,     // Correlation function
    ModesNeedTwoChannels,    // Modes need at least two recorded channels
    ComputingSpectralMatrix, // Computing the spectral matrix...
    ComputationStopped,      // The computation was stopped
    NoSingularValuePeak,     // The first singular value has no peak
    StretchCannotBeAnalysed, // The stretch cannot be analysed
    ModesSummary,            // Samples %1 to %2 at %3 Hz; %4 lines of %5 Hz, %6 segments...
    NumberSign,              // No.
    PeriodSeconds,           // Period, s
    DampingRatio,            // Damping ratio
    Axis,                    // Axis
    ChannelNumbered,         // Channel %1
    BellLines,               // Bell lines

    // Registration charts and spectrum window.
    CopyingInterrupted, // Copying is interrupted
    RegSpectrumTitle,   // Calculating the spectrum of the registration process
    GostReport,         // Report on GOST 34081-2017
    HzSpectrumLines,    // "Hz. Lines of the spectrum: "

    // Averaged spectrum.
    NoChannels,                // No channels
    StretchShorterThanSegment, // The stretch is shorter than one segment (
    SamplesClosing,            // " samples)"
    AmplitudeRmsAxis,          // "Amplitude (RMS), "
    PowerSpectralDensityAxis,  // "Power spectral density, "
    CoherencePrefix,           // "Coherence "
    Coherence,                 // Coherence
    AveragedSpectrumSummary,   // %1: samples %2 … %3 (%4 … %5 s), %6 Hz; %7 lines of %8 Hz...
    FrequencyPrefix,           // "Frequency "
    HzSuffix,                  // " Hz"
    ChannelPrefix,             // "channel "
    BandRmsPrefix,             // "band RMS "
    CoherenceLowerPrefix,      // "coherence "
    AveragedSpectrumTitle,     // Averaged spectrum
    LinesLabel,                // Lines:
    LinearScale,               // Linear scale
    LogarithmicScale,          // Logarithmic scale
    PowerSpectralDensity,      // Power spectral density
    AmplitudeSpectrumRms,      // Amplitude spectrum (RMS)
    CoherenceOfChannelsLabel,  // Coherence of channels:
    ExportCsv,                 // Export CSV...
    CopyData,                  // Copy data
    AveragedSpectrumCommand,   // Averaged spectrum...
    AveragedSpectrumHint,      // Averaged spectrum and coherence of the registration over ...
    AnalysisMenu,              // Analysis
    Spectrogram,               // Spectrogram

    // Spectrogram.
    SpectrogramHint,    // Show or hide the spectrogram of the chosen channel under ...
    DecibelSuffix,      // " dB"
    TimeIs,             // "t = "
    SecondsFrequencyIs, // " s, f = "
    HzLevelIs,          // " Hz, level "
    LevelDecibels,      // Level, dB

    // Object names and screenshot windows.
    CannotWriteFile,           // "Can't write the file: "
    ScreenshotTitle,           // Screenshot
    DoubleSize,                // Double size
    CounterInFileName,         // Counter in file name
    ReadScreenImage,           // Consider the image of the screen
    DeleteScreenshots,         // Delete screenshot(s)
    CopyToClipboard,           // Copy to Clipboard
    AutoAction,                // Auto
    WriteToFile,               // Write to file...
    FilesFilterSuffix,         // -files
    DeleteScreenshotsQuestion, // Delete screenshot(s)?
    ScreenshotFilesDeleted,    // The screenshot files have been deleted

    // Report preview.
    PreviewTitle,       // Preview
    Print,              // Print
    Export,             // Export
    Zoom,               // Zoom
    PdfFileFilter,      // PDF file
    BmpImageFilter,     // BMP image
    JpegImageFilter,    // JPEG image
    GifImageFilter,     // GIF image
    HtmlDocumentFilter, // HTML document
    TextFileFilter,     // Text file

    // Decrements, readouts, quantities and durations shown in tables, hints
    // and questions.
    HalfPowerWidthIs,        // "Half-power width "
    UnresolvedDecrementHint, // " lines, under 4: the spectrum does not resolve this decrement..."
    DecayDecrementIs,        // "Decay decrement: "
                             // " ("
    DecayCycles,             // " (%1 cycles)"
    NoDecayDecrement,        // Decay decrement: none (fewer than three peaks of the decay)
    AlongMajorAxis,          // along the major axis
    AlongMinorAxis,          // along the minor axis
    AlongVerticalAxis,       // along the vertical axis
    WidthIs,                 // "width "
    LinesDecrementIs,        // " lines, decrement "
    ByTheDecayIs,            // ", by the decay "
    NoneValue,               // none
    UnresolvedDecrementsExplained, // The spectrum does not resolve these decrements: their
                                   // half-power width is under 4 ...
    PrintDecayDecrementsQuestion,  // Print the decrement of the decay for these axes instead? (No
                                   // prints the ...
    NoDecayDecrementsQuestion,  // There is no decay decrement for them. Print the decrements by the
                                // spectrum?
    NormalizedAmplitudeCaption, // Normalized amplitude
    LineAmplitudeCaption,       // Line amplitude
    VrmsTenLinesCaption,        // Vrms ± 10 lines
    SamTenLinesCaption,         // Sam ± 10 lines
    CursorFrequencyHint,        // The frequency of the line under the cursor, Hz
    NormalizedAmplitudeHint, // The amplitude of the line of the normalized vibration signal power
                             // spectrum
    LineAmplitudeHint,       // The amplitude of the line under the cursor
    VrmsTenLinesHint,        // Vibration velocity RMS in the range of ±10 lines from the cursor
    SamTenLinesHint, // Vibration displacement amplitude in the range of ± 10 lines from the cursor
    QuantityDisplacement,    // Displacement
    QuantityVelocity,        // Velocity
    QuantitySeismic,         // Seismic signal
    QuantityVoltage,         // Voltage
    QuantityAcceleration,    // Acceleration
    RegResultsReportTitle,   // QUORVEL. Vibration Recorder
    MeasResultsReportTitle,  // QUORVEL. Vibration measurements
    LanguageSelectedRestart, // English is selected. Restart the program
};
} // namespace ptext

constexpr int kProgramTextCount = 274;

// Text of the entry in the current language (UTF-8).
const std::string& ProgramText(ptext::Id id);
// Text of the entry in lang.
const std::string& ProgramTextIn(ptext::Id id, Lang lang);
// Text of the entry in lang with its "%1" replaced by value.
std::string ProgramTextWith(ptext::Id id, Lang lang, std::string_view value);

} // namespace quorvel
