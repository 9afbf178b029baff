// quorvel-cli analyse: what the Meas or Decr tab, or a registration spectrum
// window, computes for one result container (a zip holding "TmpHdr.bin" and
// "TmpSignal1.wav" .. "TmpSignal4.wav").

#include "cli/cli_input.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "core/messages.h"
#include "dsp/cell_format.h"
#include "dsp/meas_readouts.h"
#include "dsp/number_format.h"
#include "dsp/reg_selection.h"
#include "dsp/tab_setup.h"
#include "dsp/tab_spectrum.h"
#include "dsp/text_format.h"
#include "store/result_header.h"
#include "store/signal_file.h"
#include "store/text_codec.h"
#include "store/zip_archive.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::cli {

namespace {

// Everything the command line sets for one analysis. The container is the only required word.
struct Options {
    std::string container;
    int unitItem = kUnitItemA;
    // Records whether --quantity was actually given, since AnalyseReg uses the kind's own initial
    // item when it was not.
    bool unitGiven = false;
    BandRange range;
    bool json = false;
    // Registrations only.
    std::optional<int> start;
    std::optional<int> lines;
};

Options ParseOptions(const Args& words) {
    // The loop walks the words as SplitOptionValues returns them, and each option that takes a
    // value consumes the next word. A repeated option overwrites its earlier value.
    const Args args = SplitOptionValues(words);
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json") {
            o.json = true;
        } else if (a == "--quantity" || a == "--range" || a == "--start" || a == "--lines") {
            // An option given as the last word has no value to take.
            if (i + 1 >= args.size()) throw BadInput(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--start") {
                o.start = ParseInt(v);
                if (!o.start || *o.start < 0)
                    throw BadInput("--start takes a sample index of 0 or more, not \"" + v + "\"");
            } else if (a == "--lines") {
                o.lines = ParseInt(v);
                // Only membership in the known set of counts is checked here. Whether the count
                // suits this registration's kind and length is checked in AnalyseReg, once the
                // header is known.
                if (!o.lines || (*o.lines != kRegSeismicLineCount &&
                                 std::find(kRegLineCounts.begin(), kRegLineCounts.end(),
                                           *o.lines) == kRegLineCounts.end()))
                    throw BadInput(
                        "--lines takes 200, 400, 800, 1600, 3200, 6400 or 12800, not \"" + v +
                        "\"");
            } else if (a == "--quantity") {
                o.unitGiven = true;
                o.unitItem = ParseQuantity(v);
            } else {
                o.range = ParseRange(v);
            }
        } else if (!a.empty() && a[0] == '-') {
            // A bare "-" also lands here and is refused as an unknown option.
            throw BadInput("unknown option " + a);
        } else if (o.container.empty()) {
            o.container = a;
        } else {
            throw BadInput("only one container can be analysed at a time");
        }
    }
    if (o.container.empty()) throw BadInput("no container given");
    return o;
}

// Content of an entry; a missing entry and one the archive cannot give back
// (damaged data) are told apart.
// An entry that claims more than maxBytes is refused before anything is read.
std::vector<std::uint8_t> ReadEntry(const std::string& path, const std::string& entry,
                                    const std::string& missing, std::uint64_t maxBytes) {
    // The archive is listed first so that a missing entry produces the caller's own message rather
    // than a generic read failure. A file that is not a zip is refused before even that.
    const auto entries = ListZipEntries(path);
    if (!entries) throw BadInput(path + " is not a zip archive");
    if (std::find(entries->begin(), entries->end(), entry) == entries->end())
        throw BadInput(missing);
    ZipReadError why = ZipReadError::None;
    // why separates an oversized claim from other read failures; both end in BadInput, but with
    // different messages.
    auto bytes = ReadZipEntry(path, entry, maxBytes, &why);
    if (why == ZipReadError::TooLarge)
        throw BadInput(entry + " in " + path + " claims more than the " + std::to_string(maxBytes) +
                       " bytes such a file can hold: the archive is damaged");
    if (!bytes) throw BadInput(entry + " in " + path + " cannot be read: the archive is damaged");
    return std::move(*bytes);
}

ResultHeader ReadHeader(const std::string& path) {
    const auto bytes =
        ReadEntry(path, "TmpHdr.bin", path + " holds no TmpHdr.bin", kResultHeaderSize);
    if (bytes.size() < kResultHeaderSize)
        throw BadInput("TmpHdr.bin holds " + std::to_string(bytes.size()) + " bytes, not " +
                       std::to_string(kResultHeaderSize));
    const ResultHeader h = DecodeResultHeader(bytes.data());
    if (!IsValidQuantity(h.Quantity))
        throw BadInput("quantity " + std::to_string(h.Quantity) + " is outside 0..4");
    return h;
}

// Physical values of the first samples of a channel (sample * channel scale).
void LoadChannel(const std::string& path, const ResultHeader& h, int channel, TabBuffer& out) {
    const std::string entry = SignalFileName(channel);
    // Each 16-bit sample takes 2 bytes after the WAV header, and 2ull keeps the product 64-bit so
    // that a large SampleCount cannot wrap. Example: 2048 samples need kWavHeaderSize + 4096
    // bytes.
    const std::size_t needed = kWavHeaderSize + 2ull * h.SampleCount;
    // The read limit comes from MaxSignalSampleCount(h), not from SampleCount. An entry may
    // therefore hold more than needed, but one that claims more than that limit is refused before
    // it is read.
    const auto bytes = ReadEntry(path, entry,
                                 "channel " + std::to_string(channel) + " is marked present but " +
                                     entry + " is missing",
                                 kWavHeaderSize + 2ull * MaxSignalSampleCount(h));
    if (bytes.size() < needed)
        throw BadInput(entry + " holds " + std::to_string(bytes.size()) + " bytes; " +
                       std::to_string(h.SampleCount) + " samples need " + std::to_string(needed));
    const float scale = h.ChannelScale[channel - 1];
    // Only as many samples as the tab buffer holds are converted; any further samples in the file
    // are ignored. When SampleCount is smaller than the buffer, the rest of the buffer is left as
    // it was.
    const std::size_t count = std::min<std::size_t>(h.SampleCount, out.size());
    const std::uint8_t* data = bytes.data() + kWavHeaderSize;
    for (std::size_t i = 0; i < count; ++i) {
        // Samples are little-endian signed 16-bit, and the int16_t cast makes the bytes 0xFF, 0xFF
        // give -1. The scale array is 0-based while channel numbers are 1-based.
        const auto s = static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        out[i] = static_cast<float>(s) * scale;
    }
}

void WriteHeaderJson(JsonWriter& j, const ResultHeader& h) {
    j.BeginObject();
    j.Field("Number", h.Number).Field("Second", h.Second).Field("Minute", h.Minute);
    j.Field("Hour", h.Hour).Field("Day", h.Day).Field("Month", h.Month).Field("Year", h.Year);
    j.Field("SampleCount", h.SampleCount).Field("SampleRate", h.SampleRate);
    j.Field("LineCount", h.LineCount);
    j.Key("ObjectName").BeginArray();
    for (const auto& name : h.ObjectName)
        j.String(ObjectNameText(name));
    j.EndArray();
    j.Key("ChannelScale").BeginArray();
    for (float s : h.ChannelScale)
        j.Float(s);
    j.EndArray();
    // Both extra arrays are written with the same nested layout. The key is chosen by comparing
    // addresses.
    for (const auto* extra : {&h.ChannelExtraA, &h.ChannelExtraB}) {
        j.Key(extra == &h.ChannelExtraA ? "ChannelExtraA" : "ChannelExtraB").BeginArray();
        for (const auto& bytes : *extra) {
            j.BeginArray();
            for (std::uint8_t b : bytes)
                j.Int(b);
            j.EndArray();
        }
        j.EndArray();
    }
    j.Field("CutoffFreq", h.CutoffFreq).Field("ChannelMask", h.ChannelMask);
    j.Field("Quantity", h.Quantity).Field("Reserved102", h.Reserved102);
    j.Field("Window", h.Window);
    j.EndObject();
}

void WriteLines(JsonWriter& j, const TabBuffer& lines, int count) {
    j.Key("Lines").BeginArray();
    for (int i = 0; i < count; ++i)
        j.Float(lines[i]);
    j.EndArray();
}

// UTF-8 continuation bytes (10xxxxxx) are not counted, so "µm" counts as 2 rather than 3. Text at
// or beyond width comes back unchanged, so an overlong cell pushes the following columns to the
// right.
std::string Pad(std::string text, std::size_t width) {
    // Width in characters of UTF-8 text.
    std::size_t chars = 0;
    for (unsigned char c : text)
        chars += (c & 0xC0) != 0x80;
    if (chars < width) text.append(width - chars, ' ');
    return text;
}

std::string Value4(float v) {
    return FormatNumber(v, ValueFormat(4, v));
}

void PrintCommon(const ResultKind kind, const std::string& record, const ResultHeader& h,
                 float sampleRate, float freqStep) {
    // These header lines are shared by all three kinds; only the duration text differs for
    // registrations.
    std::printf("Kind: %s\n", KindName(kind));
    std::printf("Record: %s\n", record.c_str());
    std::printf("Number: %s  Date: %s  Time: %s\n", NumberText(h).c_str(), DateText(h).c_str(),
                TimeText(h).c_str());
    std::printf("Object: %s / %s\n", ObjectText(h, Lang::English).c_str(),
                ObjectText(h, Lang::Russian).c_str());
    std::printf(
        "Signal: %s  Range, Hz: %s  Duration, sec: %s\n", SignalText(h, Lang::English).c_str(),
        RangeText(h).c_str(),
        (kind == ResultKind::Reg ? RegDurationText(h, Lang::English) : DurationText(h)).c_str());
    // Six significant digits: 20.48 Hz rather than the float's 20.4799995.
    std::printf("Sample rate: %g Hz  Frequency step: %g Hz  Samples: %u  Window: %u  "
                "Cut-off: %g Hz\n",
                static_cast<double>(sampleRate), static_cast<double>(freqStep), h.SampleCount,
                h.Window, static_cast<double>(h.CutoffFreq));
}

// Spectrum table: frequency column, then one column per present channel.
void PrintTable(const char* title, int rows, float freqStep, const std::string& freqFormat,
                std::uint8_t mask, const std::function<std::string(int, int)>& cell) {
    std::printf("\n%s\n%s", title, Pad("F, Hz", 12).c_str());
    // Bit k of the mask stands for channel k + 1, and a column is printed only when that bit is
    // set.
    for (int k = 0; k < kChannelCount; ++k)
        if ((mask >> k) & 1) std::printf("%s", Pad(std::to_string(k + 1), 14).c_str());
    std::printf("\n");
    for (int r = 1; r <= rows; ++r) {
        const float f = static_cast<float>(r) * freqStep;
        std::printf("%s", Pad(FormatNumber(f, freqFormat), 12).c_str());
        for (int k = 0; k < kChannelCount; ++k)
            if ((mask >> k) & 1) std::printf("%s", Pad(cell(k, r - 1), 14).c_str());
        std::printf("\n");
    }
}

int AnalyseMeas(const Options& o, const ResultHeader& h) {
    auto tab = std::make_unique<MeasTabState>();
    // The order matters: the tab is set up from the header, then every present channel is loaded,
    // then each spectrum is computed. ComputeMeasReadouts runs only once all spectra are in place.
    SetupMeasTab(*tab, h, o.unitItem);
    for (int ch = 1; ch <= kChannelCount; ++ch)
        if (h.HasChannel(ch)) LoadChannel(o.container, h, ch, tab->Signal[ch - 1]);
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        if (!h.HasChannel(ch)) continue;
        // Any non-zero result is reported with the same line-count message.
        if (CalcSpectrMeas(*tab, ch, o.range) != 0)
            throw BadInput("a line count of " + std::to_string(h.LineCount) +
                           " gives no transform size this program analyses (at most 800 lines "
                           "in 2048 points, a power of two)");
    }
    ComputeMeasReadouts(*tab);
    const std::string record = GetRecordFileName(ResultKind::Meas, h);
    const int lines = tab->LineCount;

    // The JSON branch returns before any text output is printed.
    if (o.json) {
        JsonWriter j;
        j.BeginObject().Field("Kind", "Meas").Field("RecordFileName", record);
        j.Key("Header");
        WriteHeaderJson(j, h);
        j.Field("SampleRate", tab->SampleRate).Field("FreqStep", tab->FreqStep);
        j.Field("ShownParam", tab->ShownParam);
        j.Key("Channels").BeginArray();
        for (int k = 0; k < kChannelCount; ++k) {
            if (!h.HasChannel(k + 1)) continue;
            j.BeginObject().Field("Channel", k + 1);
            WriteLines(j, ShownSpectrum(*tab, k), lines);
            // Readouts come out in kMeasReadouts order. PeakBin is placed right after the readout
            // whose member pointer is PeakFreq.
            for (const MeasReadout& r : kMeasReadouts) {
                j.Field(r.Key, MeasReadoutValue(r, *tab, k));
                // The spectrum line of the peak follows its frequency.
                if (r.TabValues == &MeasTabState::PeakFreq) j.Field("PeakBin", tab->PeakBin[k]);
            }
            j.EndObject();
        }
        j.EndArray().EndObject();
        std::printf("%s\n", j.Text().c_str());
        return 0;
    }

    PrintCommon(ResultKind::Meas, record, h, tab->SampleRate, tab->FreqStep);
    // The array is indexed by ShownParam without a check, so it needs an entry for every value
    // ShownParam can take.
    static const char* shown[] = {"S, um", "V, mm/s", "-", "U, mV", "A, m/s2"};
    std::printf("Lines: %d  Shown: %s\n", lines, shown[tab->ShownParam]);
    std::printf("\n%s", Pad("Parameter", 12).c_str());
    for (int k = 0; k < kChannelCount; ++k)
        if (h.HasChannel(k + 1)) std::printf("%s", Pad(std::to_string(k + 1), 14).c_str());
    // The rows of the tab's readout table, in English.
    for (const MeasReadout& r : kMeasReadouts) {
        // Whether a readout row appears depends on whether the tab shows voltage.
        if (!MeasReadoutShown(r, tab->ShownParam != kShowVoltage)) continue;
        std::printf("\n%s", Pad(MeasReadoutTitle(r, Lang::English), 12).c_str());
        for (int k = 0; k < kChannelCount; ++k)
            if (h.HasChannel(k + 1))
                std::printf(
                    "%s",
                    Pad(MeasReadoutText(r, MeasReadoutValue(r, *tab, k), tab->PeakFreqFormat), 14)
                        .c_str());
    }
    std::printf("\n");
    PrintTable("Spectrum", lines, tab->FreqStep, tab->FreqFormat, h.ChannelMask,
               [&](int k, int line) { return Value4(ShownSpectrum(*tab, k)[line]); });
    return 0;
}

int AnalyseDecr(const Options& o, const ResultHeader& h) {
    auto tab = std::make_unique<DecrTabState>();
    // The load-compute-readouts order is the same as for Meas. Here, however, the result of
    // CalcSpectrDecr is not examined, and the line count is always kDecrLineCount.
    SetupDecrTab(*tab, h);
    for (int ch = 1; ch <= kChannelCount; ++ch)
        if (h.HasChannel(ch)) LoadChannel(o.container, h, ch, tab->Signal[ch - 1]);
    for (int ch = 1; ch <= kChannelCount; ++ch)
        if (h.HasChannel(ch)) CalcSpectrDecr(*tab, ch, o.range);
    ComputeDecrReadouts(*tab);
    const std::string record = GetRecordFileName(ResultKind::Decr, h);

    if (o.json) {
        JsonWriter j;
        j.BeginObject().Field("Kind", "Decr").Field("RecordFileName", record);
        j.Key("Header");
        WriteHeaderJson(j, h);
        j.Field("SampleRate", tab->SampleRate).Field("FreqStep", tab->FreqStep);
        // JSON always reports the seismic shown parameter for this kind.
        j.Field("ShownParam", static_cast<int>(kShowSeismic));
        j.Key("Channels").BeginArray();
        for (int k = 0; k < kChannelCount; ++k) {
            if (!h.HasChannel(k + 1)) continue;
            j.BeginObject().Field("Channel", k + 1);
            WriteLines(j, tab->SpectrP[k], kDecrLineCount);
            j.Field("PeakFreq", tab->PeakFreq[k]).Field("PeakBin", tab->PeakBin[k]);
            j.Field("Decrement", tab->Decrement[k]).Field("Period", tab->Period[k]);
            j.EndObject();
        }
        j.EndArray().EndObject();
        std::printf("%s\n", j.Text().c_str());
        return 0;
    }

    PrintCommon(ResultKind::Decr, record, h, tab->SampleRate, tab->FreqStep);
    std::printf("Lines: %d  Shown: normalised power spectrum\n", kDecrLineCount);
    std::printf("\n%s", Pad("Parameter", 12).c_str());
    for (int k = 0; k < kChannelCount; ++k)
        if (h.HasChannel(k + 1)) std::printf("%s", Pad(std::to_string(k + 1), 14).c_str());
    // Each row pairs a title with a formatter for channel k. The lambdas capture tab by reference
    // and are used only inside this function.
    const struct {
        const char* title;
        std::function<std::string(int)> text;
    } rows[] = {
        {"Fmax, Hz", [&](int k) { return FormatNumber(tab->PeakFreq[k], tab->PeakFreqFormat); }},
        {"Decr",
         [&](int k) { return FormatNumber(tab->Decrement[k], ValueFormat(6, tab->Decrement[k])); }},
        {"T, sec", [&](int k) { return FormatNumber(tab->Period[k], "0.0000"); }},
    };
    for (const auto& row : rows) {
        std::printf("\n%s", Pad(row.title, 12).c_str());
        for (int k = 0; k < kChannelCount; ++k)
            if (h.HasChannel(k + 1)) std::printf("%s", Pad(row.text(k), 14).c_str());
    }
    std::printf("\n");
    PrintTable("Spectrum", kDecrLineCount, tab->FreqStep, tab->FreqFormat, h.ChannelMask,
               [&](int k, int line) { return FormatNumber(tab->SpectrP[k][line], "0.0000"); });
    return 0;
}

// Every sample of a registration channel as a physical value.
std::vector<float> LoadRegChannel(const std::string& path, const ResultHeader& h, int channel) {
    const std::string entry = SignalFileName(channel);
    // Oversized counts are refused before anything is read or sized, which keeps the read limit
    // below bounded.
    if (h.SampleCount > kMaxRegSampleCount)
        throw BadInput("a registration cannot hold " + std::to_string(h.SampleCount) +
                       " samples per channel");
    const std::size_t needed = kWavHeaderSize + 2ull * h.SampleCount;
    // Room for a trailing chunk after the samples, nothing near a false size.
    const auto bytes = ReadEntry(path, entry,
                                 "channel " + std::to_string(channel) + " is marked present but " +
                                     entry + " is missing",
                                 needed + 65536);
    if (bytes.size() < needed)
        throw BadInput(entry + " holds " + std::to_string(bytes.size()) + " bytes; " +
                       std::to_string(h.SampleCount) + " samples need " + std::to_string(needed));
    const float scale = h.ChannelScale[channel - 1];
    // Sized only after the data was found to hold that many samples.
    std::vector<float> out(h.SampleCount);
    const std::uint8_t* data = bytes.data() + kWavHeaderSize;
    // Unlike LoadChannel, every sample is converted, because out has exactly SampleCount entries.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto s = static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        out[i] = static_cast<float>(s) * scale;
    }
    return out;
}

// The values a registration spectrum window shows for the stretch that starts
// at --start, with the line count, quantity and band the options choose.
int AnalyseReg(const Options& o, const ResultHeader& h) {
    // The quantity in the header decides between the seismic and vibration kinds.
    const bool seismic = RegKindForQuantity(h.Quantity) == kRegSeismic;
    // A zero sample rate is refused only for the vibration kind.
    if (!seismic && h.SampleRate == 0) throw BadInput("the header's sample rate is 0");
    // RegLineChoices gives the line counts this sample count allows and which of them is picked
    // first; TooFewSamples means none fits.
    const RegLineChoice choice = RegLineChoices(h.SampleCount, seismic);
    if (choice.TooFewSamples)
        throw BadInput("the registration holds " + std::to_string(h.SampleCount) +
                       " samples per channel, too few for any spectrum (" +
                       (seismic ? "a seismic registration needs 2048" : "at least 512 are needed") +
                       ")");
    int lines = choice.LineCounts[static_cast<std::size_t>(choice.Initial)];
    if (o.lines) {
        // An explicit --lines must match the kind: 1000 lines are for seismic registrations only,
        // and seismic registrations take nothing else.
        if (seismic && *o.lines != kRegSeismicLineCount)
            throw BadInput("a seismic registration is analysed at 1000 lines only");
        if (!seismic && *o.lines == kRegSeismicLineCount)
            throw BadInput("1000 lines are for seismic registrations only; this registration is "
                           "analysed at 200, 400, 800, 1600, 3200, 6400 or 12800 lines");
        // The count must also be one this length allows. The message names the FFT size that the
        // count would need.
        if (std::find(choice.LineCounts.begin(), choice.LineCounts.end(), *o.lines) ==
            choice.LineCounts.end())
            throw BadInput(std::to_string(*o.lines) + " lines need " +
                           std::to_string(RegFftSize(seismic, *o.lines)) +
                           " samples per channel; the registration holds " +
                           std::to_string(h.SampleCount));
        lines = *o.lines;
    }

    auto sel = std::make_unique<RegSelection>();
    sel->Setup(h);
    // The line count and frequency step are read back from sel from here on, not taken from lines,
    // so the values used are those the selection holds.
    sel->SetLineCount(lines);
    const int start = o.start.value_or(0);
    // The whole band unless a range is given: the Max track bar's maximum.
    const int bandTop = static_cast<int>(
        static_cast<float>(sel->LineCount * static_cast<double>(sel->FreqStep)) + 0.5f);
    RegRecalcParams p;
    p.SelStart = start;
    p.SelChannel = 0;
    p.LineCount = sel->LineCount;
    // Without --quantity, the kind's own initial item is used. Either way, the item is mapped to a
    // shown parameter for this kind.
    const int item = o.unitGiven ? o.unitItem : RegInitialParamItem(sel->Kind);
    p.ShownParam = RegShownParamForItem(sel->Kind, item);
    p.RangeChecked = o.range.Enabled;
    p.RangeMin = o.range.Enabled ? o.range.Min : 0;
    p.RangeMax = o.range.Enabled ? o.range.Max : bandTop;
    // TakeParams refuses a stretch that does not fit in the registration, and that refusal becomes
    // BadInput.
    if (!sel->TakeParams(p))
        throw BadInput("the stretch from sample " + std::to_string(start) + " with " +
                       std::to_string(sel->LineCount) +
                       " lines does not fit: the registration "
                       "holds " +
                       std::to_string(h.SampleCount) + " samples per channel");

    // values owns the sample arrays and samples only points into them, so values must outlive
    // Recalc.
    std::array<std::vector<float>, kChannelCount> values;
    // Value-initialised, so absent channels keep an empty entry.
    RegSamples samples{};
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        if (!h.HasChannel(ch)) continue;
        // Each present channel is read from the archive in full.
        values[ch - 1] = LoadRegChannel(o.container, h, ch);
        samples[ch - 1] = {values[ch - 1].data(), values[ch - 1].size()};
    }
    sel->Recalc(samples);
    const std::string record = GetRecordFileName(ResultKind::Reg, h);

    if (o.json) {
        JsonWriter j;
        j.BeginObject().Field("Kind", "Reg").Field("RecordFileName", record);
        j.Key("Header");
        WriteHeaderJson(j, h);
        j.Field("SampleRate", sel->SampleRate).Field("FreqStep", sel->FreqStep);
        j.Field("LineCount", sel->LineCount).Field("FftSize", sel->FftSize);
        j.Field("Start", sel->SelStart).Field("ShownParam", sel->ShownParam);
        j.Key("Channels").BeginArray();
        for (int k = 0; k < kChannelCount; ++k) {
            if (!h.HasChannel(k + 1)) continue;
            j.BeginObject().Field("Channel", k + 1);
            j.Key("Lines").BeginArray();
            // The pointer covers LineCount values of the spectrum currently shown.
            const float* s = sel->ShownSpectrum(k);
            for (int i = 0; i < sel->LineCount; ++i)
                j.Float(s[i]);
            j.EndArray();
            j.Field("PeakFreq", sel->PeakFreq[k]).Field("PeakBin", sel->PeakBin[k]);
            // The kind decides which two readouts follow the peak: decrement and period for
            // seismic, Vrms and Sam otherwise.
            if (seismic)
                j.Field("Decrement", sel->Decrement[k]).Field("Period", sel->Period[k]);
            else
                j.Field("Vrms", sel->Vrms[k]).Field("Sam", sel->Sam[k]);
            j.EndObject();
        }
        j.EndArray().EndObject();
        std::printf("%s\n", j.Text().c_str());
        return 0;
    }

    PrintCommon(ResultKind::Reg, record, h, sel->SampleRate, sel->FreqStep);
    // Indexed by ShownParam without a check, like the Meas table.
    static const char* shown[] = {"S, um", "V, mm/s", "normalised power spectrum", "U, mV",
                                  "A, m/s2"};
    std::printf("Start: %d  Lines: %d  FFT size: %d  Shown: %s\n", sel->SelStart, sel->LineCount,
                sel->FftSize, shown[sel->ShownParam]);
    std::printf("\n%s", Pad("Parameter", 12).c_str());
    for (int k = 0; k < kChannelCount; ++k)
        if (h.HasChannel(k + 1)) std::printf("%s", Pad(std::to_string(k + 1), 14).c_str());
    static const char* seismicRows[] = {"", "Fmax, Hz", "Decr", "T, sec"};
    static const char* vibrationRows[] = {"", "Fmax, Hz", "Vrms, mm/s", "Sam, um"};
    // Titles use the same row numbers as InfoText. Row 0 has no title and is not printed.
    for (int row = 1; row < sel->InfoRowCount(); ++row) {
        std::printf("\n%s", Pad(seismic ? seismicRows[row] : vibrationRows[row], 12).c_str());
        for (int k = 0; k < kChannelCount; ++k)
            if (h.HasChannel(k + 1)) std::printf("%s", Pad(sel->InfoText(k, row), 14).c_str());
    }
    std::printf("\n");
    // Cells come from the selection's own formatting rather than Value4.
    PrintTable("Spectrum", sel->LineCount, sel->FreqStep, sel->FreqFormat, h.ChannelMask,
               [&](int k, int line) { return sel->CellText(k, line); });
    return 0;
}

} // namespace

int RunAnalyse(const Args& args) {
    // The path must exist and be a regular file before it is opened as a zip. Every error inside
    // the body passes through RunGuarded.
    return RunGuarded("analyse", [&] {
        const Options o = ParseOptions(args);
        std::error_code ec;
        if (!std::filesystem::exists(o.container, ec))
            throw BadInput("no such file: " + o.container);
        if (!std::filesystem::is_regular_file(o.container, ec))
            throw BadInput(o.container + " is not a file");
        const ResultHeader h = ReadHeader(o.container);
        // The kind is decided from both the path and the header.
        const ResultKind kind = KindOfContainer(o.container, h);
        if (kind == ResultKind::Reg) return AnalyseReg(o, h);
        // Meas and Decr containers refuse the registration-only options.
        if (o.start || o.lines) throw BadInput("--start and --lines apply to registrations only");
        return kind == ResultKind::Meas ? AnalyseMeas(o, h) : AnalyseDecr(o, h);
    });
}

} // namespace quorvel::cli
