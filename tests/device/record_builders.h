/*
 * MeasFields and DecrFields hold the header values a test may vary, with defaults for the rest.
 * MeasPart1 and DecrPart1 lay these out as the first part of a measurement or decrement record,
 * which the tests pass to RecordDecoder's stage-1 parsers. kScales holds the four channel scale
 * floats written into both parts, so the tests can compare a decoded header against FloatBytes of
 * the same values.
 */
#pragma once
// Builders of the meter's record parts for the decoding tests: every field at
// its wire offset, unused bytes filled with 0xEE so that a field read from a
// wrong offset shows.

#include "device/record_decoder.h"
#include "device_test_support.h"

#include <cstring>
#include <vector>

namespace quorvel::test::records {

inline std::vector<std::uint8_t> FloatBytes(float f) {
    // FloatBytes and PutFloat both copy the raw host-order bytes of the float, so a header check
    // can compare them byte for byte.
    std::vector<std::uint8_t> b(4);
    std::memcpy(b.data(), &f, 4);
    return b;
}

inline void PutFloat(std::vector<std::uint8_t>& b, std::size_t offset, float f) {
    std::memcpy(b.data() + offset, &f, 4);
}

struct MeasFields {
    // The tests expect year code 74 to become header year 26.
    std::uint8_t day = 17, month = 5, yearCode = 74, hour = 14, minute = 3, second = 9;
    std::uint16_t number = 42;
    std::uint8_t object = 3, quantity = 1, rateCode = 1, window = 2, reserved = 0x5A;
    std::uint16_t samples = 4096;
    std::uint8_t mask = 0x5, lineCode = 0;
};

inline constexpr float kScales[4] = {0.5f, 1.5f, 2.5f, 3.5f};

inline std::vector<std::uint8_t> MeasPart1(const MeasFields& f) {
    // The writes reach offset 68, so this layout needs at least 69 bytes; bytes 3, 4, 13 and 14
    // are never set and stay 0xEE.
    std::vector<std::uint8_t> p(kMeasPart1Bytes, 0xEE); // unused bytes must not leak
    p[0] = f.day;
    p[1] = f.month;
    p[2] = f.yearCode;
    PutU16(p, 5, f.number);
    p[7] = f.hour;
    p[8] = f.minute;
    p[9] = f.second;
    p[10] = f.object;
    p[11] = f.quantity;
    p[12] = f.rateCode;
    PutU16(p, 15, f.samples);
    p[17] = f.window;
    p[18] = f.reserved;
    p[19] = f.mask;
    for (int c = 0; c < 4; ++c)
        PutFloat(p, 20 + 4 * c, kScales[c]);
    p[36] = f.lineCode;
    // Two 16-byte runs, A0..AF and B0..BF; the decoder copies four-byte slices of them only for
    // the channels in the mask.
    for (int i = 0; i < 16; ++i) {
        p[37 + i] = std::uint8_t(0xA0 + i);
        p[53 + i] = std::uint8_t(0xB0 + i);
    }
    return p;
}

struct DecrFields {
    std::uint8_t rateCode = 0;
    std::uint8_t mask = 0xF;
    std::uint8_t object = 19;
};

inline std::vector<std::uint8_t> DecrPart1(const DecrFields& f) {
    std::vector<std::uint8_t> p(kDecrPart1Bytes, 0xEE);
    p[0] = 2;
    p[1] = 11;
    // The year code is written as 48 + 25 so that the decoded year comes out as 25.
    p[2] = 48 + 25;
    PutU16(p, 5, 777);
    p[7] = 8;
    p[8] = 30;
    p[9] = 59;
    p[10] = f.object;
    p[13] = f.rateCode;
    p[15] = f.mask;
    for (int c = 0; c < 4; ++c)
        PutFloat(p, 16 + 4 * c, kScales[c]);
    return p;
}

} // namespace quorvel::test::records
