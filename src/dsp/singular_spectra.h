#pragma once
// Singular value spectra of a cross-spectral density matrix: at every line
// the singular values of the n x n Hermitian matrix G[k] (largest first) and
// its first singular vector. G[k] is positive semi-definite, so its singular
// values are its eigenvalues and the first singular vector is the
// eigenvector of the largest one.

#include "dsp/welch.h"

#include <atomic>
#include <complex>
#include <span>
#include <vector>

namespace quorvel {

struct SingularValueSpectra {
    int Channels = 0;
    int Lines = 0; // LineCount + 1
    double FreqStep = 0.0;
    // Values[k * Channels + i]: singular value i (0 the largest) of line k.
    std::vector<double> Values;
    // FirstVectors[k * Channels + c]: component c of the first singular
    // vector of line k (unit length; its phase is arbitrary).
    std::vector<std::complex<double>> FirstVectors;

    double Value(int line, int i) const {
        return Values[static_cast<std::size_t>(line) * Channels + i];
    }
    std::span<const std::complex<double>> FirstVector(int line) const {
        return {FirstVectors.data() + static_cast<std::size_t>(line) * Channels,
                static_cast<std::size_t>(Channels)};
    }
    // The largest singular value of every line.
    std::vector<double> First() const;
};

// Decomposes every line of csd. Returns false when abort became true on the
// way (the result is then incomplete).
bool DecomposeSpectralMatrix(const CrossSpectralMatrix& csd, SingularValueSpectra& out,
                             const std::atomic<bool>* abort = nullptr);

// Modal assurance criterion of two complex vectors:
// |a^H b|^2 / ((a^H a)(b^H b)), 0 when either is zero.
double Mac(std::span<const std::complex<double>> a, std::span<const std::complex<double>> b);
double Mac(std::span<const double> a, std::span<const double> b);

} // namespace quorvel
