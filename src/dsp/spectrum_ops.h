#pragma once
// Routines on amplitude spectra held in caller-owned float arrays. Line i of
// a spectrum belongs to the frequency (i + 1) * df; there is no 0 Hz line.
//
// Routines that look at lines past `count` take `size`, the number of values
// the caller's array really holds; a line at or beyond `size` reads as 0 and
// is never written.

#include <cstdint>

namespace quorvel {

// Index of the largest of p[0 .. count-1]; the first on ties; 0 when
// count <= 1.
std::uint16_t MaxIndex(const float* p, int count);

// sqrt(0.5 * sum of p[i]^2), the sum accumulated in a float: each line is a
// peak amplitude and contributes half its square.
float RmsFromSpectrum(const float* p, int count);

// Acceleration (m/s2) to velocity (mm/s), or velocity to displacement (um):
// dst[i] = src[i] / ((i + 1) * k) with k = 0.006283186 * df. Returns 0.
int SpectrIntegr(const float* src, float* dst, float df, std::uint16_t count);
// Velocity (mm/s) to acceleration (m/s2): dst[i] = (i + 1) * k * src[i].
int SpectrDiff(const float* src, float* dst, float df, std::uint16_t count);

// Band limits as the "Range, Hz" box applies them (minHz, maxHz whole hertz).
// Vibration rule: clears every line below minHz and above maxHz among
// p[0 .. lineCount-1]; lines exactly at the limits stay.
void ApplyBandLimitMeas(float* p, int lineCount, float df, int minHz, int maxHz);
// Decrement rule: clears lines 0 .. n-1 (n = floor(minHz/df) - 1 when not 0)
// and lines m .. lineCount-1 with m = floor(maxHz/df); line m is cleared even
// when it lies past lineCount, as long as it is inside the array (size).
void ApplyBandLimitDecr(float* p, int lineCount, int size, float df, int minHz, int maxHz);

// Interpolated peak frequency of p[0 .. count-1] for an n-point transform at
// fs Hz. The refinement looks at up to four lines on either side of the
// maximum. The amplitude at the maximum goes to *amplitude when given.
float PeakFrequency(const float* p, int count, int size, int n, float fs,
                    float* amplitude = nullptr);

// Power spectrum in place: every value squared.
void SquareSpectrum(float* p, int count);
// Divides p[0 .. count-1] by its maximum. A maximum at line 0 leaves the
// spectrum unchanged; a zero maximum divides by 1.
void NormalizeToPeak(float* p, int count);

// Lines around the crossings of level 0.5 on both sides of the peak. All four
// start at peak. Left: the first n <= peak going down with p[n] < 0.5 gives
// L0 = n, L1 = n + 1. Right: the first c >= peak going up, while
// c < count + 20 (and inside the array), with p[c] < 0.5 gives R0 = c,
// R1 = c - 1; when there is none, R0 = R1 = the last line searched.
struct HalfLevelLines {
    int L0 = 0, L1 = 0, R0 = 0, R1 = 0;
};
HalfLevelLines HalfLevelBounds(const float* p, int count, int size, int peak);

// The two half-power crossings of a normalised power spectrum around peak, in
// line units (line i at i + 1), interpolated between the lines HalfLevelBounds
// finds: Left on the rising side, Right on the falling side. A side without a
// crossing takes the line next to the peak (left) or the last line searched
// (right). Right - Left is the half-power width in lines.
struct HalfPowerCrossings {
    float Left = 0.0f;
    float Right = 0.0f;
};
HalfPowerCrossings HalfPowerCrossingsAt(const float* p, int count, int size, int peak);

// Logarithmic decrement by the half-power bandwidth of a normalised power
// spectrum at step df (0.1 or 0.01 Hz), and the period of the peak in
// seconds. A maximum at line 0 gives 0 and 0. A side without a crossing takes
// the line next to the peak (left) or the last line searched (right).
struct DecrementResult {
    float Decrement = 0.0f;
    float Period = 0.0f;
};
DecrementResult DecrementBySpectrum(const float* p, int count, int size, float df);

} // namespace quorvel
