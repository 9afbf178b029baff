/*
 * Computes the values table of Meas or Decr results on several threads. ComputeResultSummary
 * clamps the requested rows, pre-sizes one SummaryRow each and hands out row indices through an
 * atomic counter to the calling thread and up to 15 helpers, each owning a Worker whose tab
 * records are made on first use and reused. ComputeRow reads the header and texts, then
 * ComputeMeasRow or ComputeDecrRow sets up the tab, loads the signals through LoadSignals,
 * computes each present channel's spectrum and copies the readouts into ChannelValues. Any failure
 * becomes the row's Error in the request's language.
 */
#include "dsp/result_summary.h"

#include "core/messages.h"
#include "core/program_texts.h"
#include "dsp/cell_format.h"
#include "dsp/meas_readouts.h"
#include "dsp/spectrum_ops.h"
#include "dsp/tab_setup.h"
#include "dsp/tab_spectrum.h"
#include "store/comments.h"
#include "store/results_archive.h"
#include "store/signal_file.h"
#include "store/zip_archive.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

namespace quorvel {

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string SignalEntryName(int channel) {
    return SignalFileName(channel);
}

// The reasons a row gets no values, in the request's language.
struct Reasons {
    // The language every reason is looked up in; ComputeRow sets it from request.Lang.
    Lang lang;
    std::string HeaderUnreadable() const {
        return ProgramTextIn(ptext::ResultHeaderUnreadable, lang);
    }
    std::string ContainerMissing(const std::string& name) const {
        return ProgramTextIn(ptext::NoResultFile, lang) + Quoted(name);
    }
    std::string ContainerDamaged(const std::string& name) const {
        return MsgIn(msg::FileUnreadable, lang) + ": " + Quoted(name);
    }
    std::string SignalMissing(const std::string& entry) const {
        return ProgramTextIn(ptext::ResultFileHoldsNo, lang) + Quoted(entry);
    }
    std::string EntryDamaged(const std::string& entry) const {
        return MsgIn(msg::FileUnreadable, lang) + ": " + Quoted(entry);
    }
    std::string SignalShort(const std::string& entry) const {
        return ProgramTextIn(ptext::FewerSamplesThanHeader, lang) + Quoted(entry);
    }
    std::string BadQuantity(int quantity) const {
        return ProgramTextIn(ptext::UnknownQuantityCode, lang) + std::to_string(quantity);
    }
    std::string NotComputed() const { return ProgramTextIn(ptext::SpectrumNotComputed, lang); }
};

// One computing thread's reused records.
struct Worker {
    // Made on the first Meas row this thread computes and reused for every later one, so a thread
    // that only meets Decr rows never allocates it.
    std::unique_ptr<MeasTabState> meas;
    std::unique_ptr<DecrTabState> decr;
};

// Loads the present channels of the container into signals (tab.Signal),
// as a row selection does; the reason when it cannot.
std::string LoadSignals(const std::string& container, const std::string& containerName,
                        const ResultHeader& h, ChannelBuffers& signals, const Reasons& why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(container, ec))
        return why.ContainerMissing(containerName);
    // Every entry is read, as extracting the container for the tab would:
    // a damaged entry stops the row there too.
    // A signal file holds at most SampleCount samples; no entry of a sound
    // container is bigger, so a larger claim is never read into memory.
    const std::uint64_t limit = std::min<std::uint64_t>(
        kZipEntryReadLimit,
        kWavHeaderSize + 2ull * std::max<std::uint64_t>(h.SampleCount, kMaxMeasSampleCount));
    // Each entry may hold at most the WAV header plus two bytes for each of the larger of
    // SampleCount and kMaxMeasSampleCount, and never more than kZipEntryReadLimit.
    const auto entries = ReadAllZipEntries(container, limit);
    if (!entries) return why.ContainerDamaged(containerName);
    // A damaged entry fails the row even when it is not a present channel's signal, before any
    // signal is converted.
    for (const ZipEntryContent& entry : *entries)
        if (!entry.bytes) return why.EntryDamaged(entry.name);
    for (int k = 1; k <= kChannelCount; ++k) {
        if (!h.HasChannel(k)) continue;
        const std::string name = SignalEntryName(k);
        // The entry is matched by the exact name SignalFileName gives; when it is absent, that
        // name goes into the reason.
        const auto found = std::find_if(entries->begin(), entries->end(),
                                        [&](const ZipEntryContent& e) { return e.name == name; });
        if (found == entries->end()) return why.SignalMissing(name);
        const std::vector<std::uint8_t>& bytes = *found->bytes;
        // At most kTabBufferSize floats are written into the channel's tab buffer; the
        // bad-quantity and short-header statuses map to their own reasons, and any other status
        // besides done counts as too few samples.
        const int status = SignalWavBytesToFloat(bytes.data(), bytes.size(), h, k,
                                                 signals[k - 1].data(), kTabBufferSize);
        if (status == kWavToFloatBadQuantity) return why.BadQuantity(h.Quantity);
        if (status == kWavToFloatShortHeader) return why.EntryDamaged(name);
        if (status != kWavToFloatDone) return why.SignalShort(name);
    }
    return {};
}

std::string ComputeMeasRow(MeasTabState& tab, const ResultHeader& h, const std::string& container,
                           const std::string& containerName, const SummaryRequest& request,
                           std::vector<ChannelValues>& out, const Reasons& why) {
    // Setup comes first, so each row starts from its own header's tab settings although the record
    // is reused across rows.
    SetupMeasTab(tab, h, request.UnitItem);
    if (std::string e = LoadSignals(container, containerName, h, tab.Signal, why); !e.empty())
        return e;
    // The first present channel whose spectrum fails stops the row; readouts are computed only
    // when every present channel succeeded.
    for (int k = 1; k <= kChannelCount; ++k)
        if (h.HasChannel(k) && CalcSpectrMeas(tab, k, request.Range) != 0) return why.NotComputed();
    ComputeMeasReadouts(tab);
    for (int k = 1; k <= kChannelCount; ++k) {
        if (!h.HasChannel(k)) continue;
        ChannelValues v;
        v.Channel = k;
        // A voltage signal has no vibration values; its tab shows the peak only.
        v.HasVibration = tab.ShownParam != kShowVoltage;
        // Each kMeasReadouts entry names, by a pointer to member, the ChannelValues field it
        // fills, so a new readout needs no change in this loop.
        for (const MeasReadout& r : kMeasReadouts)
            v.*r.SummaryValue = MeasReadoutValue(r, tab, k - 1);
        out.push_back(v);
    }
    return {};
}

std::string ComputeDecrRow(DecrTabState& tab, const ResultHeader& h, const std::string& container,
                           const std::string& containerName, const SummaryRequest& request,
                           std::vector<ChannelValues>& out, const Reasons& why) {
    SetupDecrTab(tab, h);
    if (std::string e = LoadSignals(container, containerName, h, tab.Signal, why); !e.empty())
        return e;
    for (int k = 1; k <= kChannelCount; ++k)
        if (h.HasChannel(k) && CalcSpectrDecr(tab, k, request.Range) != 0) return why.NotComputed();
    ComputeDecrReadouts(tab);
    for (int k = 1; k <= kChannelCount; ++k) {
        if (!h.HasChannel(k)) continue;
        ChannelValues v;
        v.Channel = k;
        v.PeakFreq = tab.PeakFreq[k - 1];
        v.Decrement = tab.Decrement[k - 1];
        v.Period = tab.Period[k - 1];
        const DecrResolution r = DecrChannelResolution(tab, k);
        v.HalfPowerWidthLines = r.HalfPowerWidthLines;
        v.Resolved = r.Resolved;
        v.DecayDecrement = r.DecayDecrement;
        v.DecayCycles = r.DecayCycles;
        out.push_back(v);
    }
    return {};
}

void ComputeRow(Worker& worker, const ProjectStore& store, const SummaryRequest& request,
                const std::vector<std::string>& comments, SummaryRow& row) {
    const Reasons why{request.Lang};
    ResultHeader h;
    // Table rows are 1-based and header indices 0-based: row 1 reads header 0. Without a header
    // the row keeps only its number and the reason.
    if (HeaderRead(store, request.Kind, row.Row - 1, h) != 0) {
        row.Error = why.HeaderUnreadable();
        return;
    }
    row.RecordFileName = GetRecordFileName(request.Kind, h);
    row.Cells = {NumberText(h), DateText(h),    TimeText(h), ObjectText(h, request.Lang),
                 RangeText(h),  DurationText(h)};
    const auto index = static_cast<std::size_t>(row.Row - 1);
    // A comments list shorter than the table leaves the later rows' comments empty.
    if (index < comments.size()) row.Comment = comments[index];
    // A header the tab refuses gets the tab's reason.
    if (std::string problem = ViewHeaderProblem(request.Kind, h); !problem.empty()) {
        row.Error = problem;
        return;
    }
    // The container is the record file name plus .zip in the project's working folder; the bare
    // name is what reasons quote.
    const std::string name = row.RecordFileName + ".zip";
    const std::string container = store.Folder.Path() + name;
    if (request.Kind == ResultKind::Meas) {
        if (!worker.meas) worker.meas = std::make_unique<MeasTabState>();
        row.Error = ComputeMeasRow(*worker.meas, h, container, name, request, row.Channels, why);
    } else {
        if (!worker.decr) worker.decr = std::make_unique<DecrTabState>();
        row.Error = ComputeDecrRow(*worker.decr, h, container, name, request, row.Channels, why);
    }
    // Channels gathered before a failure are dropped, so a row with an Error has no channel
    // values.
    if (!row.Error.empty()) row.Channels.clear();
}

} // namespace

ResultSummary ComputeResultSummary(const ProjectStore& store, const SummaryRequest& request,
                                   const SummaryProgressFn& progress) {
    ResultSummary summary;
    summary.Kind = request.Kind;
    // A closed project or another kind gives empty Rows with Aborted false.
    if ((request.Kind != ResultKind::Meas && request.Kind != ResultKind::Decr) || !store.IsOpen())
        return summary;
    const int count = static_cast<int>(store.Record.Count(request.Kind));
    const int first = std::max(request.FirstRow, 1);
    // Example: FirstRow 0 and LastRow 0 with 12 results give rows 1 to 12; FirstRow 5 with LastRow
    // 3 gives no rows.
    const int last = request.LastRow <= 0 ? count : std::min(request.LastRow, count);
    if (first > last) return summary;
    const int total = last - first + 1;
    summary.Rows.resize(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i)
        summary.Rows[static_cast<std::size_t>(i)].Row = first + i;
    const std::vector<std::string> comments = GetAllResultComments(store, request.Kind);

    // Rows are handed out one at a time; each lands in its own slot, so the
    // table order holds whatever thread computed it.
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    auto work = [&](Worker& worker, bool reporting) {
        for (;;) {
            // Stop is checked only before claiming a row, so rows already being computed by
            // helpers still finish; unclaimed rows keep just their Row number.
            if (stop.load()) return;
            const int i = next.fetch_add(1);
            if (i >= total) return;
            ComputeRow(worker, store, request, comments, summary.Rows[static_cast<std::size_t>(i)]);
            const int finished = done.fetch_add(1) + 1;
            // Only the reporting worker calls progress, so the callback runs on the calling
            // thread; finished counts the rows of all threads in completion order.
            if (reporting && progress && !progress(finished, total)) stop.store(true);
        }
    };

    int threads = request.Threads > 0 ? request.Threads
                                      : static_cast<int>(std::thread::hardware_concurrency());
    // A 0 from hardware_concurrency is lifted to 1 by the clamp; at most min(total, 16) threads
    // run, so 5 rows on 32 processors use 5.
    threads = std::clamp(threads, 1, std::max(1, std::min(total, 16)));
    std::vector<std::thread> helpers;
    // workers[0] belongs to the calling thread and helper t uses workers[t], so no Worker is
    // shared between threads.
    std::vector<Worker> workers(static_cast<std::size_t>(threads));
    try {
        for (int t = 1; t < threads; ++t)
            helpers.emplace_back(work, std::ref(workers[static_cast<std::size_t>(t)]), false);
    } catch (const std::system_error&) {
        // No more threads to be had: the calling thread does the rest.
    }
    // The calling thread works as the reporting worker, so rows are computed even when no helper
    // could be started.
    work(workers[0], true);
    for (std::thread& t : helpers)
        t.join();
    // After a stop, the rows not yet claimed stay without values or Error; otherwise progress gets
    // one last call with done of total.
    if (stop.load()) {
        summary.Aborted = true;
    } else if (progress) {
        progress(done.load(), total);
    }
    return summary;
}

} // namespace quorvel
