#pragma once
// Arithmetic conventions shared by the spectrum routines.
//
// Signals, spectra and results are 32-bit floats. Each formula is evaluated
// in double precision from its float operands and rounded to float once, when
// the value is stored. Because a product of two floats is exact in double,
// this gives one well-defined float for every stored value, whichever code
// path (scalar or vector) computes it.

namespace quorvel::dsp {

// Single-precision constants used throughout.
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kFourPi = 12.566371f;
inline constexpr float kPi = 3.1415927f;
inline constexpr float kSqrt2 = 1.4142135f;
// 2*pi / 1000: angular frequency factor between m/s2, mm/s and um.
inline constexpr float kTwoPiMilli = 0.006283186f;

// Largest transform size the fast path keeps tables for (registration spectra).
inline constexpr int kMaxTableFftSize = 32768;

inline bool IsPowerOfTwo(long long n) {
    return n >= 2 && (n & (n - 1)) == 0;
}

} // namespace quorvel::dsp
