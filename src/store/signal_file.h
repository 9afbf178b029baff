#pragma once
// Signal files (".wav", 16-bit mono PCM with the canonical 44-byte header)
// and float signal files ("TmpFloatSignal<letter><channel>.bin").

#include "store/result_header.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

constexpr std::size_t kWavHeaderSize = 44;
// Samples a Meas/Decr view keeps per channel for its transform.
constexpr int kViewSampleCount = 2048;
// Largest sample count a Meas record may carry per channel.
constexpr std::uint32_t kMaxMeasSampleCount = 10240;
// Largest sample count a registration can have: the meter sends its points as
// one stream of RegPoints x 12 bytes whose length is a 32-bit count.
constexpr std::uint32_t kMaxRegSampleCount = 0xFFFFFFFFu / 12;

// Largest sample count a signal file of a result with this header can
// really hold: by its kind (a seismic quantity is a decrement measurement, a
// zero line count a registration), never by its SampleCount field alone.
std::uint32_t MaxSignalSampleCount(const ResultHeader& h);

// Name of a channel's signal file in the working folder and in a result
// container: "TmpSignal1.wav" ... "TmpSignal4.wav"; empty outside 1..4.
std::string SignalFileName(int channel);

struct WavHeader {
    std::uint32_t SampleRate = 0; // the file's rate field (millihertz for seismic)
    std::uint32_t DataSize = 0;   // bytes of sample data
};

// The rate field a signal file of this result carries: SampleRate for Meas and
// ordinary registrations; 20480 (SampleRate 256) or 204800 (otherwise) for
// Decr results and seismic registrations.
std::uint32_t WavRateField(ResultKind kind, const ResultHeader& h,
                           bool seismicRegistration = false);

std::array<std::uint8_t, kWavHeaderSize> EncodeWavHeader(std::uint32_t rateField,
                                                         std::uint32_t sampleCount);
std::optional<WavHeader> DecodeWavHeader(const std::uint8_t* in44);

// Writes a complete signal file.
bool WriteSignalWav(const std::string& path, std::uint32_t rateField, const std::int16_t* samples,
                    std::uint32_t sampleCount);

// Sample interval in seconds for a rate field (rates 20480 and 204800 are
// in millihertz), as a 32-bit float.
float SampleIntervalForRateField(std::uint32_t rateField);

// Result codes of SignalWavToFloat.
enum SignalWavToFloatResult : int {
    kWavToFloatDone = 0,
    kWavToFloatBadQuantity = 1,
    kWavToFloatBadChannel = 2,
    kWavToFloatCannotOpen = 3,
    kWavToFloatCannotCreate = 4,
    kWavToFloatShortHeader = 5,
    kWavToFloatWriteCountFailed = 6,
    kWavToFloatWriteIntervalFailed = 7,
    kWavToFloatShortRead = 8,
    kWavToFloatShortWrite = 9,
    kWavToFloatException = 100,
};

// Buffer mode: converts the first min(SampleCount, capacity) samples of the
// channel into physical values in buffer[0..). Returns the result code; on
// success *converted (if given) holds the number of values written.
int SignalWavToFloat(const std::string& wavPath, const ResultHeader& h, int channel, float* buffer,
                     std::size_t capacity = kViewSampleCount, std::size_t* converted = nullptr);
// The same for a signal file already held in memory (bytes of the whole
// file): the same result codes, kWavToFloatShortHeader when fewer than 44
// bytes are given, kWavToFloatShortRead when the samples run short.
int SignalWavBytesToFloat(const std::uint8_t* bytes, std::size_t size, const ResultHeader& h,
                          int channel, float* buffer, std::size_t capacity = kViewSampleCount,
                          std::size_t* converted = nullptr);
// File mode: writes "TmpFloatSignal" + letter + channel + ".bin" beside the
// signal file. Works in chunks of 2048 samples.
int SignalWavToFloatFile(const std::string& wavPath, const ResultHeader& h, int channel);

// Loads all SampleCount samples of a channel as physical values (for the
// signal charts). Returns the result code; values is resized to what was read.
int LoadSignalValues(const std::string& wavPath, const ResultHeader& h, int channel,
                     std::vector<float>& values);

// Path of the float signal file SignalWavToFloatFile writes.
std::string FloatSignalPath(const std::string& wavPath, const ResultHeader& h, int channel);

struct FloatSignalInfo {
    std::uint32_t SampleCount = 0;
    float Interval = 0.0f;
};
std::optional<FloatSignalInfo> ReadFloatSignalInfo(const std::string& path);

} // namespace quorvel
