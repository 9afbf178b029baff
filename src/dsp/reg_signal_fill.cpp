/*
 * Sizes and fills RegSignalData from a registration's float signal files. PrepareRegSignalData
 * probes each channel set in ChannelMask and allocates arrays of the probed lengths.
 * FillRegSignalData then copies each such file into RegFolder, reads the copy in blocks capped by
 * both the count field and the prepared capacity, reports through RegFillControl and deletes the
 * copy. The capacities come from the prepare step, and every fill ends with data.Finish().
 */
#include "dsp/reg_signal_fill.h"

#include "core/little_endian.h"
#include "store/signal_file.h"

#include <bit>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace quorvel {

namespace {

// The files hold little-endian floats; blocks are read straight into floats.
static_assert(std::endian::native == std::endian::little);

constexpr std::size_t kFloatFileHead = 8; // count, sample period

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// An empty callback counts as not asked, so a control without abort or terminate hooks never stops
// the fill.
bool Asked(const std::function<bool()>& f) {
    return f && f();
}

} // namespace

FloatFileExtent ProbeFloatSignalFile(const std::string& path) {
    FloatFileExtent e;
    const std::optional<FloatSignalInfo> info = ReadFloatSignalInfo(path);
    if (!info) return e;
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
    if (ec || bytes < kFloatFileHead) return e;
    // Caps the count field at what the file's length holds: a 4008-byte file claiming 2000 samples
    // gives (4008 - 8) / 4 = 1000.
    const std::uintmax_t fits = (bytes - kFloatFileHead) / sizeof(float);
    e.Samples = static_cast<std::size_t>(std::min<std::uintmax_t>(info->SampleCount, fits));
    e.SamplePeriod = info->Interval;
    e.Readable = true;
    return e;
}

std::shared_ptr<RegSignalData> PrepareRegSignalData(const RegFillFiles& files) {
    std::array<std::size_t, RegSignalData::kChannelCount> capacities{};
    float period = 0.0f;
    bool any = false;
    for (int k = 1; k <= RegSignalData::kChannelCount; ++k) {
        // Bit k - 1 of ChannelMask selects channel k; mask 0x05 probes channels 1 and 3 only, and
        // the others keep capacity 0.
        if (!(files.ChannelMask & (1u << (k - 1)))) continue;
        const FloatFileExtent e = ProbeFloatSignalFile(files.FloatSignalFile[k - 1]);
        if (!e.Readable) continue;
        capacities[k - 1] = e.Samples;
        period = e.SamplePeriod;
        any = true;
    }
    // One readable file is enough; a selected channel whose file cannot be read still gets
    // capacity 0 in the returned data.
    if (!any) return nullptr;
    return std::make_shared<RegSignalData>(capacities, static_cast<double>(period));
}

RegFillOutcome FillRegSignalData(RegSignalData& data, const RegFillFiles& files,
                                 const RegFillControl& control) {
    RegFillOutcome outcome = RegFillOutcome::Complete;
    std::vector<float> block(kRegFillBlock);
    for (int k = 1; k <= RegSignalData::kChannelCount; ++k) {
        if (!(files.ChannelMask & (1u << (k - 1)))) continue;
        // The copy keeps the unpacked file free for the spectrum windows and
        // for the next selection while this channel is read.
        const std::string copy = files.RegFolder + std::to_string(k) + ".bin";
        std::error_code ec;
        std::filesystem::copy_file(files.FloatSignalFile[k - 1], copy,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        // A failed copy or a failed open ends the whole fill as Incomplete, leaving the later
        // channels unread.
        FilePtr in(ec ? nullptr : std::fopen(copy.c_str(), "rb"));
        if (!in) {
            outcome = RegFillOutcome::Incomplete;
            break;
        }
        std::uint8_t head[kFloatFileHead];
        std::size_t remaining = 0;
        // A head that cannot be read leaves remaining at 0, so this channel gets no samples and is
        // marked Incomplete, while the loop still goes on to the next channel.
        if (std::fread(head, 1, kFloatFileHead, in.get()) == kFloatFileHead)
            remaining = std::min<std::size_t>(ReadU32(head), data.Capacity(k));
        else
            outcome = RegFillOutcome::Incomplete;
        while (remaining > 0) {
            const std::size_t n = std::min(remaining, kRegFillBlock);
            // The abort check comes before the read, so the blocks already appended stay and
            // nothing more is read.
            if (Asked(control.abortRequested)) {
                outcome = RegFillOutcome::Aborted;
                break;
            }
            const std::size_t got = std::fread(block.data(), sizeof(float), n, in.get());
            data.Append(k, block.data(), got);
            if (control.blockRead && got > 0) control.blockRead(k, got);
            if (got < n) {
                outcome = RegFillOutcome::Incomplete;
                break;
            }
            // Example: 2500 samples are read as blocks of 1024, 1024 and 452.
            remaining -= n;
            if (Asked(control.terminating)) {
                outcome = RegFillOutcome::Terminated;
                break;
            }
        }
        // The copy is closed before it is removed, on every way out of the read loop; a failed
        // removal is ignored.
        in.reset();
        std::filesystem::remove(copy, ec);
        // After an abort the next channels would only be copied to be left
        // at their first block; the waiting selection gets on sooner without.
        if (outcome == RegFillOutcome::Terminated || outcome == RegFillOutcome::Aborted) break;
    }
    data.Finish();
    return outcome;
}

} // namespace quorvel
