/*
 * Runs the read and clock commands against the meter. Options are parsed, a USB worker thread is
 * started on its own event set, and it is nudged until the device reports connected. An event then
 * requests the work, and the command waits for the outcome before stopping the worker. The worker
 * reports through CliWorkerObserver, whose last status line tells the clock command its outcome
 * and gives read its message for a non-USB failure. Read opens or creates the project in a
 * temporary working folder, saves it even after a failed read, and prints per-kind counts as a
 * table or JSON.
 */
#include "cli/cmd_device.h"

#include "cli/commands.h"
#include "cli/json_writer.h"

#include "core/events.h"
#include "core/messages.h"
#include "core/program_texts.h"
#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "device/usb_library_path.h"
#include "device/usb_thread.h"
#include "store/project.h"
#include "store/working_folder.h"
#include "store/zip_archive.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <ostream>
#include <thread>
#include <unistd.h>

namespace quorvel {

namespace {

namespace fs = std::filesystem;

constexpr int kExitDone = 0;
constexpr int kExitUsage = 2; // bad input, as every command of the tool
// Shares the value 2 with usage errors, so the exit status alone does not tell a damaged project
// from bad options.
constexpr int kExitBadProject = 2;
constexpr int kExitFailed = 3;
// How long Connect keeps asking the worker to look for the meter before it gives up.
constexpr int kConnectWaitMs = 5000;

// Filled by ParseOptions; usbLibrary falls back to the resolved default path when the option is
// not given.
struct DeviceOptions {
    std::string project;
    std::string usbLibrary;
    bool json = false;
};

// Status lines to stderr as they come; a progress bar when stderr is a terminal.
class CliWorkerObserver : public WorkerObserver {
public:
    // tty_ is taken once from file descriptor 2, so whether the bar is drawn follows the process's
    // stderr, not the stream passed as err.
    explicit CliWorkerObserver(std::ostream& err) : err_(err), tty_(::isatty(2) == 1) {}

    void ShowStatus(const std::string& text) override { Line(text); }
    void ShowStatusPanel(const std::string& text) override { Line(text); }
    void ShowMessageBox(const std::string& /*text*/) override {} // the status line has it
    void ProgressStart() override { Bar(0); }
    void ProgressSet(int percent) override { Bar(percent); }
    // Wipes the bar line only if a bar is on screen, so status lines that follow start on a clean
    // line.
    void ProgressEnd() override {
        std::lock_guard lock(mutex_);
        if (barShown_) err_ << "\r\033[K" << std::flush;
        barShown_ = false;
    }

    // Returns a copy under the lock, so the main thread can poll it while the worker thread
    // writes.
    std::string LastStatus() {
        std::lock_guard lock(mutex_);
        return last_;
    }

private:
    // A bar still on screen is erased with carriage return and erase-line before the text, so a
    // status line never runs into it; last_ keeps the text for LastStatus.
    void Line(const std::string& text) {
        std::lock_guard lock(mutex_);
        if (barShown_) err_ << "\r\033[K";
        err_ << text << "\n" << std::flush;
        last_ = text;
        barShown_ = false;
    }
    // The bar has 40 cells: for example 37% fills 37*40/100 = 14 with '#' and 26 with '.'. Off a
    // terminal nothing is drawn, so piped stderr gets only status lines.
    void Bar(int percent) {
        if (!tty_) return;
        std::lock_guard lock(mutex_);
        percent = std::clamp(percent, 0, 100);
        const int filled = percent * 40 / 100;
        err_ << "\r[" << std::string(filled, '#') << std::string(40 - filled, '.') << "] "
             << percent << "%" << std::flush;
        barShown_ = true;
    }

    std::ostream& err_;
    const bool tty_;
    std::mutex mutex_;
    std::string last_;
    bool barShown_ = false;
};

// When wantsProject is set, the first word not starting with "--" becomes the project. A second
// such word is refused, and so is any such word when no project is wanted. --lang sets the
// program-wide language flag at once. When "--lang" is the last word it has no value, so it falls
// through to the unexpected-argument branch.
bool ParseOptions(const std::vector<std::string>& words, bool wantsProject, DeviceOptions& o,
                  std::ostream& err) {
    const cli::Args args = cli::SplitOptionValues(words);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json") {
            o.json = true;
        } else if (a == kUsbLibraryOption && i + 1 < args.size()) {
            o.usbLibrary = args[++i];
        } else if (a == "--lang" && i + 1 < args.size()) {
            const std::string& lang = args[++i];
            if (lang != "en" && lang != "ru") {
                err << "quorvel-cli: --lang takes en or ru\n";
                return false;
            }
            SetLanguageFlag(lang == "ru" ? Lang::Russian : Lang::English);
        } else if (wantsProject && o.project.empty() && !a.starts_with("--")) {
            o.project = a;
        } else {
            err << "quorvel-cli: unexpected argument \"" << a << "\"\n";
            return false;
        }
    }
    if (wantsProject && o.project.empty()) {
        err << "quorvel-cli: a project file is needed\n";
        return false;
    }
    // Without the option, the library path is resolved as it would be for a program started with
    // only its name in argv.
    if (o.usbLibrary.empty()) {
        const char* argv[] = {"quorvel-cli"};
        o.usbLibrary = ResolveUsbLibraryPath(1, argv);
    }
    return true;
}

// A file that is there but is neither a project nor the placeholder of a
// never-saved one must not be replaced by a reading.
bool IsDamagedProjectFile(const std::string& path) {
    std::error_code ec;
    // A size that cannot be read counts as damaged. A file of exactly kProjectRecordSize bytes
    // passes as the placeholder; any other file passes only if it lists as a zip.
    const auto size = fs::file_size(path, ec);
    if (ec) return true;
    if (size == kProjectRecordSize) return false;
    return !ListZipEntries(path).has_value();
}

// A worker on its own event set, started and connected; null when the meter
// did not show up in time.
struct ConnectedWorker {
    // Each ConnectedWorker creates its own event set, so events set through it reach only this
    // worker.
    std::shared_ptr<EventSet> events = EventSet::Create();
    std::unique_ptr<USBThread> thread;
};

// Start and presence-poll delays are zeroed. The loop sets CheckDeviceConnect every 50 ms until
// DeviceConnected() holds or 5000 ms pass, then returns that state once more. On failure the
// thread is left running for Stop to end.
bool Connect(ConnectedWorker& w, ProjectStore& store, WorkerObserver& observer,
             const std::string& library) {
    USBThreadOptions options;
    options.LibraryPath = library;
    options.StartDelayMs = 0;
    options.PresencePollMs = 0;
    w.thread = std::make_unique<USBThread>(w.events, store, observer, options);
    w.thread->Start();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectWaitMs);
    while (!DeviceConnected() && std::chrono::steady_clock::now() < deadline) {
        w.events->Get(EventId::CheckDeviceConnect)->Set();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return DeviceConnected();
}

// Does nothing if Connect never made a thread. Otherwise it resets request events, sets
// USBTerminate, requests termination, and waits up to 10000 ms before destroying the thread
// object.
void Stop(ConnectedWorker& w) {
    if (!w.thread) return;
    w.events->ResetRequestEvents();
    w.events->Get(EventId::USBTerminate)->Set();
    w.thread->RequestTermination();
    w.thread->WaitFor(10000);
    w.thread.reset();
}

// JSON writes one object per kind in kResultKinds order, with a comma before every kind whose
// index is nonzero. The text table instead uses indices 0..2 with its own row names, in columns 24
// and 10 wide.
void PrintCounts(const ReadCounts& c, bool json, std::ostream& out) {
    if (json) {
        out << "{";
        for (ResultKind kind : kResultKinds) {
            const int k = KindIndex(kind);
            out << (k ? ", " : "") << "\"" << KindName(kind) << "\": {\"Checked\": " << c.Checked[k]
                << ", \"Added\": " << c.Added[k] << ", \"Matched\": " << c.Matched[k] << "}";
        }
        out << "}\n";
        return;
    }
    const std::string heads[3] = {ProgramText(ptext::CheckedColumn),
                                  ProgramText(ptext::AddedColumn),
                                  ProgramText(ptext::MatchedColumn)};
    const std::string rows[3] = {ProgramText(ptext::VibrationMeasurements),
                                 ProgramText(ptext::Decrement), Msg(msg::RegTab)};
    // snprintf cuts any row longer than 159 characters rather than overrunning the buffer.
    char line[160];
    std::snprintf(line, sizeof line, "%-24s %10s %10s %10s\n", "", heads[0].c_str(),
                  heads[1].c_str(), heads[2].c_str());
    out << line;
    for (int k = 0; k < 3; ++k) {
        std::snprintf(line, sizeof line, "%-24s %10u %10u %10u\n", rows[k].c_str(), c.Checked[k],
                      c.Added[k], c.Matched[k]);
        out << line;
    }
}

} // namespace

int RunRead(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    DeviceOptions o;
    // English is set before parsing, so a --lang option can still override it.
    SetLanguageFlag(Lang::English);
    if (!ParseOptions(args, true, o, err)) return kExitUsage;

    // Existence decides between opening and creating, and whether a failed connection deletes the
    // file again.
    const bool exists = fs::exists(o.project);
    if (exists && IsDamagedProjectFile(o.project)) {
        err << Msg(msg::CannotOpenFile) << "\"" << o.project << "\"\n";
        return kExitBadProject;
    }

    ProjectStore store;
    if (!CreateTempDir(store.Folder)) {
        err << "quorvel-cli: cannot create a working folder\n";
        return kExitFailed;
    }
    const bool opened = exists ? OpenProject(store, o.project) : CreateProject(store, o.project);
    if (!opened) {
        err << Msg(msg::CannotOpenFile) << "\"" << o.project << "\"\n";
        RemoveWorkingFolder(store.Folder);
        return kExitBadProject;
    }

    CliWorkerObserver observer(err);
    ConnectedWorker worker;
    if (!Connect(worker, store, observer, o.usbLibrary)) {
        Stop(worker);
        err << Msg(msg::CheckConnection) << "\n";
        if (!exists) std::remove(o.project.c_str()); // nothing was read into it
        RemoveWorkingFolder(store.Folder);
        return kExitFailed;
    }
    // The version read that follows the connection goes first.
    worker.events->Get(EventId::DataRd)->Set();
    // Waits with no time limit for the worker to signal that the read ended.
    worker.events->Get(EventId::DataReaded)->Wait(kWaitInfinite);
    // 0 is success. A result of 2 or more, other than kReadingFileError, is reported as a USB
    // error. Any other nonzero result prints the worker's last status line.
    const int result = worker.thread->Reading().LastResult();
    // Let the worker show its error line before it stops.
    std::this_thread::sleep_for(std::chrono::milliseconds(result >= 2 ? 150 : 0));
    Stop(worker);

    PrintCounts(store.Counts, o.json, out);
    // Whatever was read is kept, also after a failure.
    const bool saved = SaveProject(store, o.project);
    RemoveWorkingFolder(store.Folder);
    if (!saved) return kExitFailed;
    if (result != 0) {
        const std::string last = observer.LastStatus();
        // For example, result 1 or kReadingFileError gives usbFailure false, so the last status
        // line is printed instead of the USB message.
        const bool usbFailure = result >= 2 && result != kReadingFileError;
        err << (usbFailure ? Msg(msg::UsbCommunicationError) + " (DataRd)" : last) << "\n";
        return kExitFailed;
    }
    return kExitDone;
}

int RunClock(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    DeviceOptions o;
    SetLanguageFlag(Lang::English);
    if (!ParseOptions(args, false, o, err)) return kExitUsage;
    // The store stays empty and no working folder is made, so there is nothing to remove
    // afterwards.
    ProjectStore store; // the clock needs no project
    CliWorkerObserver observer(err);
    ConnectedWorker worker;
    if (!Connect(worker, store, observer, o.usbLibrary)) {
        Stop(worker);
        err << Msg(msg::CheckConnection) << "\n";
        return kExitFailed;
    }
    // The version read requested by the connection runs first; then the clock.
    worker.events->Get(EventId::SyncDateTime)->Set();
    // The clock command ends with one of msg::TimeSynced .. msg::TimeSyncUnsupported
    // in the status line.
    auto outcomeMessage = [](const std::string& text) {
        // Returns the message number whose text equals the status line, or 0 when none matches.
        // The loop walks every number from TimeSynced to TimeSyncUnsupported.
        for (int m = msg::TimeSynced; m <= msg::TimeSyncUnsupported; ++m)
            if (text == Msg(m)) return m;
        return 0;
    };
    // Polls the status line every 10 ms for up to 10 s. On timeout, outcome is whatever line came
    // last, and the command fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string outcome = observer.LastStatus();
    while (outcomeMessage(outcome) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        outcome = observer.LastStatus();
    }
    Stop(worker);
    const int message = outcomeMessage(outcome);
    // TimeSyncUnsupported still prints its line but exits with kExitFailed, as does no matching
    // line.
    const bool answered = message != 0 && message != msg::TimeSyncUnsupported;
    if (o.json) {
        // The status text goes through JsonWriter so that it is quoted and escaped as a JSON
        // string.
        cli::JsonWriter quoted;
        quoted.String(outcome);
        out << "{\"Outcome\": " << quoted.Text()
            << ", \"Answered\": " << (answered ? "true" : "false") << "}\n";
    } else {
        out << outcome << "\n";
    }
    return answered ? kExitDone : kExitFailed;
}

} // namespace quorvel

namespace quorvel::cli {

// Thin wrappers that bind the commands to the process's standard streams.
int RunReadCommand(const Args& args) {
    return RunRead(args, std::cout, std::cerr);
}
int RunClockCommand(const Args& args) {
    return RunClock(args, std::cout, std::cerr);
}

} // namespace quorvel::cli
