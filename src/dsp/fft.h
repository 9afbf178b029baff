#pragma once
// The spectrum transform: an in-place radix-2 decimation-in-frequency FFT of
// N complex points followed by bit reversal, the amplitude step and the
// low-frequency cut. On return re[0 .. N/2-1] holds the amplitude spectrum:
// line i = 2 * |X[i+1]| (bin 0, the mean, is dropped; the last line is the
// bin at half the sampling rate), with the lines below fcut cleared.
// re[N/2 .. N-1] keeps transform values that are not part of the spectrum;
// im is overwritten.

namespace quorvel {

// The transform (fast path). N must be a power of two >= 2; any other N
// leaves both arrays untouched and returns false. Leaves in re bit for
// bit the floats of FftExReference (im is scratch). Allocation-free after the first call for a
// size.
bool FftEx(float* re, float* im, int n, float fs, float fcut);

// Instruction-set paths of FftEx; all give the same floats.
enum class FftPath { Auto, Generic, Avx2, Avx512 };
// FftEx on a chosen path (for tests and benchmarks). False, with nothing
// done, when n is not a power of two or this processor lacks the path.
bool FftExOnPath(FftPath path, float* re, float* im, int n, float fs, float fcut);

// The same transform written as plainly as possible, twiddle factors
// computed on the fly. It defines the floats FftEx must reproduce.
bool FftExReference(float* re, float* im, int n, float fs, float fcut);

// Number of leading spectrum lines the low-frequency cut clears for a cut-off
// fcut at frequency step df: trunc(fcut/df - 0.5), and nothing when that is
// 0 or 1. Never more than lineCount.
int LowCutLineCount(float fcut, float df, int lineCount);

} // namespace quorvel
