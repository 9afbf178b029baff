// The meter's records as the reading decodes them into the temporary result
// files, and those files as the views then compute them.
//
// Input: [kind byte][object table 640][low frequency 4] then, for Meas,
// parts 1 … 9; for Decr parts 1, 3 and 4 (each at its
// wire length, shorter when the input ends); for Reg the cell's date, point
// count, metadata and registrar parameter, then the stream bytes.

#include "device/record_decoder.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

using namespace quorvel;

namespace {

std::vector<std::uint8_t> Part(FuzzedDataProvider& in, std::size_t wireLength) {
    return in.ConsumeBytes<std::uint8_t>(wireLength);
}

// Parts 2 … 9 all stand in the input, as the meter's archive keeps them;
// only those part 1 asks for are decoded, in fetch order.
void DecodeMeas(RecordDecoder& decoder, FuzzedDataProvider& in) {
    if (decoder.ParseMeasRecordStage1(Part(in, kMeasPart1Bytes)) != kDecodeOk) return;
    const ResultHeader& h = decoder.Header();
    const std::vector<unsigned> wanted = MeasSignalParts(h.ChannelMask, h.SampleCount);
    for (unsigned part = 2; part <= 9; ++part) {
        const std::vector<std::uint8_t> bytes = Part(in, MeasPartLength(part));
        if (std::find(wanted.begin(), wanted.end(), part) == wanted.end()) continue;
        if (decoder.ParseMeasRecordStage(part, bytes) != kDecodeOk) return;
    }
}

void DecodeDecr(RecordDecoder& decoder, FuzzedDataProvider& in) {
    if (decoder.ParseDecrRecordStage1(Part(in, DecrPartLength(1))) != kDecodeOk) return;
    if (decoder.ParseDecrRecordStage2(Part(in, DecrPartLength(3))) != kDecodeOk) return;
    decoder.ParseDecrRecordStage3(Part(in, DecrPartLength(4)));
}

void DecodeReg(RecordDecoder& decoder, FuzzedDataProvider& in, const std::string& folder) {
    CellDateData date;
    for (auto& b : date.DateTime)
        b = in.ConsumeIntegral<std::uint8_t>();
    date.RecordNumber = in.ConsumeIntegral<std::uint16_t>();
    RegPointsData points;
    points.Points = in.ConsumeIntegral<std::uint32_t>();
    RegCellInfoData info;
    info.SampleRate = RegRateFromCode(in.ConsumeIntegral<std::uint8_t>());
    info.ObjectIndex = in.ConsumeIntegral<std::uint8_t>();
    for (auto& c : info.Calibration)
        for (auto& b : c)
            b = in.ConsumeIntegral<std::uint8_t>();
    info.Flag = in.ConsumeBool();
    info.ChannelMask = in.ConsumeIntegral<std::uint8_t>();
    const auto param = in.ConsumeIntegral<std::uint8_t>();
    if (decoder.ParseRegHdr(date, points, info, param) != kDecodeOk) return;
    const std::vector<std::uint8_t> stream = in.ConsumeRemainingBytes<std::uint8_t>();
    fuzz::WriteFileBytes(folder + "TmpRegSignal.bin", stream.data(), stream.size());
    decoder.ParseRegData();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const ResultKind kind = kResultKinds[in.ConsumeIntegral<std::uint8_t>() % 3];
    ObjectTableBytes objects{};
    const auto objectBytes = in.ConsumeBytes<std::uint8_t>(objects.size());
    std::copy(objectBytes.begin(), objectBytes.end(), objects.begin());
    RawFloatBytes lowFreq{};
    for (auto& b : lowFreq)
        b = in.ConsumeIntegral<std::uint8_t>();

    const std::string folder = fuzz::FreshFolder("decoder");
    RecordDecoder decoder;
    decoder.SetWorkingFolder(folder);
    decoder.SetObjectTable(objects);
    decoder.SetLowFreq(lowFreq);
    decoder.TmpFilesDelete();
    switch (kind) {
    case ResultKind::Meas:
        DecodeMeas(decoder, in);
        break;
    case ResultKind::Decr:
        DecodeDecr(decoder, in);
        break;
    default:
        DecodeReg(decoder, in, folder);
        break;
    }
    // What the reading stored is what a row selection then computes.
    if (const auto h = ReadHeaderFile(folder + "TmpHdr.bin")) fuzz::ComputeView(kind, *h, folder);
    return 0;
}
