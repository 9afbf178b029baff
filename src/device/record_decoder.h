#pragma once
// Turns the record parts fetched from the meter into the temporary result
// files of the working folder: the header "TmpHdr.bin" and one 16-bit WAV
// file per present channel, "TmpSignal1.wav" ... "TmpSignal4.wav".

#include "device/command_variables.h"
#include "device/object_table.h"
#include "store/result_header.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace quorvel {

// Results of the decoding steps.
enum DecodeResult : int {
    kDecodeOk = 0,
    kDecodeFileError = 1, // a file could not be created or written completely
    kDecodeBadRecord = 2, // the record contradicts itself (sample count, part too short)
};

// Part lengths on the wire.
inline constexpr std::size_t kMeasPart1Bytes = 12069;
inline constexpr std::size_t kMeasPart2Bytes = 14240;
inline constexpr std::size_t kMeasSignalPartBytes = 10240;
inline constexpr std::size_t kDecrPart1Bytes = 12032;
inline constexpr std::size_t kDecrPart3Bytes = 16288;
inline constexpr std::size_t kDecrOtherPartBytes = 4096;
inline constexpr std::size_t kRegPointBytes = 12;

inline constexpr std::uint32_t kMeasMaxSamples = 10240;
inline constexpr std::uint32_t kDecrSampleCount = 2048;

// Expected reply length of a part request.
std::size_t MeasPartLength(unsigned part);
std::size_t DecrPartLength(unsigned part);

// Whether part 2..9 of a vibration record is fetched and decoded, for the
// channel mask and sample count decoded from part 1.
bool MeasPartWanted(unsigned part, std::uint8_t mask, std::uint32_t sampleCount);
// Parts 2..9 in fetch order (part 1 always comes first and is not listed).
std::vector<unsigned> MeasSignalParts(std::uint8_t mask, std::uint32_t sampleCount);
// The parts of a decrement record in fetch order.
inline constexpr unsigned kDecrParts[] = {1, 3, 4};

class RecordDecoder {
public:
    void SetWorkingFolder(const std::filesystem::path& folder) { folder_ = folder; }
    const std::filesystem::path& WorkingFolder() const { return folder_; }
    void SetObjectTable(const ObjectTableBytes& table) { objects_ = table; }
    void SetLowFreq(const RawFloatBytes& lowFreq) { lowFreq_ = lowFreq; }

    // The header of the record decoded last.
    const ResultHeader& Header() const { return header_; }

    // Removes the temporary result files of the previous record.
    void TmpFilesDelete();

    int ParseMeasRecordStage1(std::span<const std::uint8_t> part1);
    // Stage s (2..9) takes part s: channel (s / 2), first portion for even s.
    int ParseMeasRecordStage(unsigned stage, std::span<const std::uint8_t> part);
    int ParseMeasRecordStage2(std::span<const std::uint8_t> p) {
        return ParseMeasRecordStage(2, p);
    }
    int ParseMeasRecordStage3(std::span<const std::uint8_t> p) {
        return ParseMeasRecordStage(3, p);
    }
    int ParseMeasRecordStage4(std::span<const std::uint8_t> p) {
        return ParseMeasRecordStage(4, p);
    }
    int ParseMeasRecordStage5(std::span<const std::uint8_t> p) {
        return ParseMeasRecordStage(5, p);
    }
    int ParseMeasRecordStage6(std::span<const std::uint8_t> p) {
        return ParseMeasRecordStage(6, p);
    }
    int ParseMeasRecordStage7(std::span<const std::uint8_t> p) {
        return ParseMeasRecordStage(7, p);
    }
    int ParseMeasRecordStage8(std::span<const std::uint8_t> p) {
        return ParseMeasRecordStage(8, p);
    }
    int ParseMeasRecordStage9(std::span<const std::uint8_t> p) {
        return ParseMeasRecordStage(9, p);
    }

    int ParseDecrRecordStage1(std::span<const std::uint8_t> part1);
    int ParseDecrRecordStage2(std::span<const std::uint8_t> part3);
    int ParseDecrRecordStage3(std::span<const std::uint8_t> part4);

    int ParseRegHdr(const CellDateData& date, const RegPointsData& points,
                    const RegCellInfoData& info, std::uint8_t registrarMeasParam);
    // Converts "TmpRegSignal.bin" block by block; deletes it on success.
    int ParseRegData();

    std::filesystem::path TmpPath(const std::string& name) const { return folder_ / name; }
    static const char* SignalFileName(int channel); // "TmpSignal1.wav" ...

private:
    enum class Decoded { None, Meas, Decr, Reg };

    int WriteHeader();
    int WriteFirstPortion(int channel, std::uint32_t rateField, const std::uint8_t* data,
                          std::size_t bytes);
    int AppendSecondPortion(int channel, const std::uint8_t* data, std::size_t bytes);
    int ConvertRegData();
    void StartHeader();

    std::filesystem::path folder_;
    ObjectTableBytes objects_{};
    RawFloatBytes lowFreq_{};
    ResultHeader header_{};
    Decoded decoded_ = Decoded::None;
    bool seismicRegistration_ = false;
};

} // namespace quorvel
