#pragma once
// Spectrum windows and the windowed amplitude spectrum of one channel.

namespace quorvel {

enum WindowKind : int {
    kWindowRectangular = 0, // every sample times 1/N
    kWindowBlackman = 1,    // amplitude-normalised Blackman (N <= 2048)
    kWindowHann = 2,        // amplitude-normalised Hann
    // any other code: samples are transformed unscaled
};

// Weight of sample i (0 .. n-1) for a window kind 0..2, rounded to float.
// The Blackman divisor is 860.16 / (2048 div n): the window's sum at 2048
// points, so a line-centred sine keeps its amplitude; above 2048 points the
// integer quotient is 0 and every weight is 0.
float WindowWeight(int kind, int i, int n);

// Multiplies re[0..n-1] by the window and clears im[0..n-1] for kinds 0..2;
// leaves both untouched for any other kind. Then runs the transform (FftEx).
// Returns false (arrays untouched) when n is not a power of two.
bool CalcSpectrum(float* re, float* im, int n, float fs, float fcut, int window);

} // namespace quorvel
