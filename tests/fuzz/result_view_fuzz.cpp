// One result as the views see it: a 104-byte header, then the signal file of
// each present channel, then the view's computation of that result.
//
// Input: [kind and unit selector byte][104 header bytes][WAV bytes …]; the
// same WAV bytes serve every present channel.

#include "fuzz_support.h"
#include "store/result_header.h"
#include "store/signal_file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 + kResultHeaderSize) return 0;
    const ResultKind kind = kResultKinds[data[0] % 3];
    const int unitItem = (data[0] / 3) % 3;
    const ResultHeader h = DecodeResultHeader(data + 1);
    const std::uint8_t* wav = data + 1 + kResultHeaderSize;
    const std::size_t wavSize = size - 1 - kResultHeaderSize;
    if (wavSize >= kWavHeaderSize) DecodeWavHeader(wav);

    const std::string folder = fuzz::FreshFolder("view");
    for (int k = 1; k <= kChannelCount; ++k)
        if (h.HasChannel(k)) fuzz::WriteFileBytes(fuzz::SignalWavPath(folder, k), wav, wavSize);
    // Names and texts derived from the header.
    GetRecordFileName(kind, h);
    QuantityText(h.Quantity, Lang::English);
    GetFftSize(h);
    fuzz::ComputeView(kind, h, folder, unitItem);
    // The signal charts load whole channels by the header's sample count,
    // whatever the view made of the header.
    std::vector<float> values;
    for (int k = 1; k <= kChannelCount; ++k)
        if (h.HasChannel(k)) LoadSignalValues(fuzz::SignalWavPath(folder, k), h, k, values);
    return 0;
}
