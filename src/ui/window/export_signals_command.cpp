/*
 * Exports the signals of the selected rows of the shown result table into one file per result.
 * ExportSignalsExecute checks the project, kind and selection, reads the headers to learn which
 * channels the rows hold, asks for a choice seeded from settings and stores it back, then for each
 * row unpacks the header and chosen channel files into a scratch folder and calls ExportSignals.
 * Progress over the total sample count goes to the status line, whose abort button stops the loop.
 * Failures are gathered per row and shown together in one error box.
 */
#include "ui/window/export_signals_command.h"

#include "core/messages.h"
#include "core/program_texts.h"
#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "store/file_ops.h"
#include "store/project.h"
#include "store/result_header.h"
#include "store/results_archive.h"
#include "store/signal_export.h"
#include "store/signal_file.h"
#include "store/working_folder.h"
#include "ui/window/input_gate.h"
#include "ui/window/status_line.h"

#include <QApplication>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>

namespace quorvel {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSection = "ExportSignals";

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A private folder for one result's unpacked files, removed at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "quorvel-signals-XXXXXX").string();
        // mkdtemp replaces XXXXXX in place and creates the folder; on failure path stays empty and
        // that row fails as a missing result file.
        if (::mkdtemp(pattern.data())) path = WithSlash(pattern);
    }
    ~ScratchFolder() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        if (!path.empty()) fs::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string path;
};

// Why a result could not be exported, in the interface language.
std::string ReasonText(const SignalExportStatus& s) {
    switch (s.error) {
    case SignalExportError::None:
    // Aborted is not listed as a failure; the caller ends the loop for it instead.
    case SignalExportError::Aborted:
        return {};
    case SignalExportError::NoSampleRate:
        return ProgramText(ptext::NoSampleRateInHeader);
    case SignalExportError::ChannelUnreadable:
        return ProgramText(ptext::SignalFileOfChannel) + std::to_string(s.channel) +
               ProgramText(ptext::IsMissingOrUnreadable);
    case SignalExportError::TooLong:
        return ProgramText(ptext::SignalTooLongForWav);
    case SignalExportError::BadDate:
        return ProgramText(ptext::InvalidDateForMiniSeed);
    case SignalExportError::BadCode:
        return ProgramText(ptext::InvalidMiniSeedCode) + s.detail;
    case SignalExportError::PackFailed:
        return ProgramText(ptext::MiniSeedPackingFailed) + s.detail;
    case SignalExportError::CannotWrite:
        return ProgramText(ptext::FileNotWritable);
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

std::optional<ExportSignalsChoice> AskWithDialog(QWidget* parent, const ExportSignalsChoice& last,
                                                 std::array<bool, 4> recorded, int results) {
    ExportSignalsDialog dialog(last, recorded, results, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Choice();
}

void ShowError(const std::string& text) {
    PromptRequest q;
    q.text = text;
    q.caption = Msg(msg::ProgramName);
    q.icon = PromptIcon::Error;
    Prompt().Ask(q);
}

// The status line's progress bar and abort button while the files are written.
class ProgressShown {
public:
    explicit ProgressShown(StatusLine* line) : line_(line) {
        Status().SetProgress(0);
        // Without a status line there is no abort button: AbortButton returns null and aborted
        // never becomes true.
        if (!line_) return;
        abort_ = line_->CopyAbortButton();
        hint_ = abort_->toolTip();
        abort_->setToolTip(QString::fromStdString(ProgramText(ptext::ClickToStopExport)));
        // The lambda holds this, so the destructor disconnects it before the object goes.
        connection_ = QObject::connect(line_, &StatusLine::copyAbortClicked, line_,
                                       [this] { aborted = true; });
        abort_->show();
    }
    ~ProgressShown() {
        Status().SetProgress(-1);
        if (!line_) return;
        QObject::disconnect(connection_);
        abort_->hide();
        // The button leaves with the tooltip it had before the export.
        abort_->setToolTip(hint_);
    }
    QWidget* AbortButton() const { return abort_; }
    bool aborted = false;

private:
    StatusLine* line_;
    QToolButton* abort_ = nullptr;
    QString hint_;
    QMetaObject::Connection connection_;
};

} // namespace

std::string ExportSignalsCaption() {
    return ProgramText(ptext::ExportSignalsCommand);
}

ExportSignalsChoice ReadExportSignalsChoice(const SettingsFile& s,
                                            const std::string& defaultFolder) {
    ExportSignalsChoice c;
    // An unknown format name leaves the choice's default format.
    if (const SignalFormatInfo* f = FindSignalFormat(s.ReadString(kSection, "Format", "csv")))
        c.format = f->format;
    const std::string channels = s.ReadString(kSection, "Channels", "1234");
    // Each digit present enables its channel: "13" gives channels 1 and 3.
    for (int k = 1; k <= 4; ++k)
        c.channels[static_cast<std::size_t>(k - 1)] =
            channels.find(static_cast<char>('0' + k)) != std::string::npos;
    c.folder = s.ReadString(kSection, "Folder", defaultFolder);
    c.network = s.ReadString(kSection, "Network", "XX");
    c.station = s.ReadString(kSection, "Station");
    c.location = s.ReadString(kSection, "Location", "00");
    const std::string codes = s.ReadString(kSection, "ChannelCodes");
    std::size_t from = 0;
    // Splits on commas into at most four codes: "A,B" yields "A" and "B", then from becomes 4,
    // past the size 3, so codes 2 and 3 keep their defaults.
    for (std::size_t i = 0; i < 4 && from <= codes.size(); ++i) {
        const std::size_t comma = codes.find(',', from);
        c.channelCodes[i] = codes.substr(from, comma - from);
        from = comma == std::string::npos ? codes.size() + 1 : comma + 1;
    }
    return c;
}

void WriteExportSignalsChoice(SettingsFile& s, const ExportSignalsChoice& c) {
    s.WriteString(kSection, "Format", SignalFormatOf(c.format).name);
    std::string channels;
    // Only enabled channels are written: channels 2 and 4 give "24", the form the reader parses
    // back.
    for (int k = 1; k <= 4; ++k)
        if (c.channels[static_cast<std::size_t>(k - 1)]) channels += static_cast<char>('0' + k);
    s.WriteString(kSection, "Channels", channels);
    s.WriteString(kSection, "Folder", c.folder);
    s.WriteString(kSection, "Network", c.network);
    s.WriteString(kSection, "Station", c.station);
    s.WriteString(kSection, "Location", c.location); // may be blank
    // Always three commas, so the reader gets four fields back even when some codes are blank.
    s.WriteString(kSection, "ChannelCodes",
                  c.channelCodes[0] + "," + c.channelCodes[1] + "," + c.channelCodes[2] + "," +
                      c.channelCodes[3]);
}

ExportSignalsReport ExportSignalsExecute(ExportSignalsContext& c) {
    ExportSignalsReport report;
    try {
        // With no open project the default report comes back without a message.
        if (!c.store || !c.store->IsOpen()) return report;
        const std::optional<ResultKind> shownKind = c.shownKind ? c.shownKind() : std::nullopt;
        if (!shownKind) {
            Status().PrintStatusBarGeneral(ProgramText(ptext::SignalsExportedFromResultsTab));
            return report;
        }
        const ResultKind kind = *shownKind;
        const int count = static_cast<int>(c.store->Record.Count(kind));
        const TableSelection s = c.selection ? c.selection(kind) : TableSelection{};
        // Rows are clamped to 1..count: count 10, Top 2, Bottom 5 gives rows 2 to 5, while Top 5,
        // Bottom 2 gives just row 5.
        const int first = std::max(1, s.Top), last = std::min(count, std::max(s.Top, s.Bottom));
        if (count == 0 || s.Top < 1 || first > last) {
            Status().PrintStatusBarGeneral(ProgramText(ptext::SelectRowsToExportSignals));
            return report;
        }

        // The channels the chosen results hold, for the dialog.
        std::vector<ResultHeader> headers;
        std::array<bool, 4> recorded{};
        for (int row = first; row <= last; ++row) {
            ResultHeader h;
            // An unreadable header is replaced by a default ResultHeader instead of stopping; the
            // loop below reads each row's header again from its container.
            if (HeaderRead(*c.store, kind, row - 1, h) != 0) h = ResultHeader{};
            headers.push_back(h);
            // A channel is offered when any selected result records it.
            for (int k = 1; k <= 4; ++k)
                recorded[static_cast<std::size_t>(k - 1)] =
                    recorded[static_cast<std::size_t>(k - 1)] || h.HasChannel(k);
        }
        const std::string projectFolder = fs::path(c.store->ProjectPath).parent_path().string();
        ExportSignalsChoice last_;
        last_.folder = projectFolder;
        // Settings, when given, replace the whole default; the project folder stays the fallback
        // for a stored folder.
        if (c.settings) last_ = ReadExportSignalsChoice(*c.settings, projectFolder);
        const int results = last - first + 1;
        // askChoice, when set, stands in for the modal dialog.
        const auto choice = c.askChoice ? c.askChoice(last_, recorded, results)
                                        : AskWithDialog(c.parent, last_, recorded, results);
        if (!choice) {
            report.outcome = ExportSignalsOutcome::Cancelled;
            return report;
        }
        if (c.settings) WriteExportSignalsChoice(*c.settings, *choice);

        const SignalFormatInfo& format = SignalFormatOf(choice->format);
        std::uint64_t total = 0, done = 0;
        for (const ResultHeader& h : headers) {
            int channels = 0;
            for (int k = 1; k <= 4; ++k)
                channels += h.HasChannel(k) && choice->channels[static_cast<std::size_t>(k - 1)];
            // Samples over the chosen channels each result holds: two results of 1000 samples with
            // channels 1 and 2 chosen give 4000.
            total += static_cast<std::uint64_t>(h.SampleCount) * static_cast<unsigned>(channels);
        }

        Status().PrintStatusBarGeneral(ProgramText(ptext::ExportingSignals));
        ProgressShown progress(c.statusLine);
        InputGate gate(progress.AbortButton(), c.parent ? c.parent->window() : nullptr);
        int shown = -1;
        bool aborted = false;
        for (int row = first; row <= last && !aborted; ++row) {
            const std::string container = ContainerPathOf(*c.store, kind, row - 1);
            const std::string record = fs::path(container).stem().string();
            const auto fail = [&](const std::string& why) {
                report.failures.push_back((record.empty() ? std::to_string(row) : record) + ": " +
                                          why);
            };
            // Each row gets its own scratch folder, removed when the iteration ends, on continue
            // as well.
            ScratchFolder scratch;
            ResultHeader h;
            std::optional<ResultHeader> read;
            // The header is read again from the container; a failed extraction or unreadable
            // header fails the row as a missing result file.
            if (!scratch.path.empty() &&
                ExtractOneFromZip(container, kHeaderFileName, scratch.path) == 0)
                read = ReadHeaderFile(scratch.path + kHeaderFileName);
            if (!read) {
                fail(ProgramText(ptext::ResultFileMissing));
                continue;
            }
            h = *read;
            SignalExportSource source{scratch.path, kind, h, {}};
            for (int k = 1; k <= 4; ++k) {
                if (!h.HasChannel(k) || !choice->channels[static_cast<std::size_t>(k - 1)])
                    continue;
                source.channels.push_back(k);
                // Only chosen channels that the header records are unpacked, and their numbers go
                // into source.channels.
                ExtractOneFromZip(container, SignalFileName(k), scratch.path);
            }
            if (source.channels.empty()) {
                fail(ProgramText(ptext::ResultHasNoChosenChannels));
                continue;
            }
            const std::string path =
                WithSlash(choice->folder) + GetRecordFileName(kind, h) + format.extension;
            SignalExportOptions options;
            options.format = choice->format;
            options.codes = CodesOf(*choice);
            const std::uint64_t before = done;
            // done adds this row's written count to what earlier rows finished; SetProgress runs
            // only when the percent changes, processEvents lets an abort click arrive, and false
            // is returned once it has.
            options.progress = [&](std::uint64_t written, std::uint64_t) {
                done = before + written;
                // Example: total 4000 and done 1000 give 25; a total of 0 shows 100.
                const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
                if (percent != shown) {
                    shown = percent;
                    Status().SetProgress(percent);
                }
                QApplication::processEvents();
                return !progress.aborted;
            };
            const SignalExportStatus st = ExportSignals(source, path, options);
            // The loop ends after this row; files already written stay and are counted.
            if (st.error == SignalExportError::Aborted) {
                aborted = true;
            } else if (!st.ok()) {
                fail(ReasonText(st));
            } else {
                report.written.push_back(path);
            }
            // Set to the row's full share whatever happened, so a failed or short write still
            // starts the next row where the total expects it.
            done = before + static_cast<std::uint64_t>(h.SampleCount) * source.channels.size();
        }

        // An abort reports only the written count; failures gathered before it get no error box.
        if (aborted) {
            Status().PrintStatusBarGeneral(ProgramText(ptext::SignalExportAborted) +
                                           std::to_string(report.written.size()));
            report.outcome = ExportSignalsOutcome::Aborted;
            return report;
        }
        Status().PrintStatusBarGeneral(
            ProgramText(ptext::SignalsWrittenToFolder) + Quoted(choice->folder) + ": " +
            std::to_string(report.written.size()) + ProgramText(ptext::FilesWrittenSuffix));
        // All failures go into one error box, one line each, after the status line gives the
        // written count.
        if (!report.failures.empty()) {
            std::string text = ProgramText(ptext::SignalsNotExported);
            for (const std::string& f : report.failures)
                text += "\n" + f;
            ShowError(text);
            report.outcome = ExportSignalsOutcome::Failed;
            return report;
        }
        report.outcome = ExportSignalsOutcome::Written;
        return report;
    } catch (...) {
        // The partial report, with the files written so far, is returned marked Failed.
        ReportException("MainWindow", "ExportSignals");
        report.outcome = ExportSignalsOutcome::Failed;
        return report;
    }
}

} // namespace quorvel
