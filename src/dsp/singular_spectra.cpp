/*
 * Turns a cross-spectral density matrix into per-line eigenvalues (largest first) and the
 * eigenvector of the largest one, and scores how alike two vectors are. DecomposeSpectralMatrix
 * copies each line's n x n block into an Eigen matrix and solves it as self-adjoint. First and the
 * Mac overloads only read results.
 */
#include "dsp/singular_spectra.h"

#include <Eigen/Dense>

#include <algorithm>

namespace quorvel {

std::vector<double> SingularValueSpectra::First() const {
    std::vector<double> s(Lines);
    for (int k = 0; k < Lines; ++k)
        s[k] = Value(k, 0);
    return s;
}

bool DecomposeSpectralMatrix(const CrossSpectralMatrix& csd, SingularValueSpectra& out,
                             const std::atomic<bool>* abort) {
    using Matrix = Eigen::Matrix<std::complex<double>, Eigen::Dynamic, Eigen::Dynamic>;
    const int n = csd.Channels;
    out.Channels = n;
    out.Lines = csd.Lines;
    out.FreqStep = csd.FreqStep;
    out.Values.assign(static_cast<std::size_t>(csd.Lines) * n, 0.0);
    out.FirstVectors.assign(static_cast<std::size_t>(csd.Lines) * n, {});
    Matrix g(n, n);
    // One solver sized for n x n is reused for every line, so its work buffers are set up once
    // outside the loop.
    Eigen::SelfAdjointEigenSolver<Matrix> solver(n);
    for (int k = 0; k < csd.Lines; ++k) {
        // The abort flag is read only at k = 0, 256, 512, ...; after an abort the lines not yet
        // reached keep the zeros assigned above.
        if (abort && (k & 255) == 0 && abort->load(std::memory_order_relaxed)) return false;
        const auto line = csd.Line(k);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                g(i, j) = line[static_cast<std::size_t>(i) * n + j];
        solver.compute(g, Eigen::ComputeEigenvectors);
        // Eigenvalues come in increasing order; rounding may leave the
        // smallest of a semi-definite matrix slightly negative.
        for (int i = 0; i < n; ++i)
            out.Values[static_cast<std::size_t>(k) * n + i] =
                std::max(0.0, solver.eigenvalues()(n - 1 - i));
        for (int c = 0; c < n; ++c)
            out.FirstVectors[static_cast<std::size_t>(k) * n + c] = solver.eigenvectors()(c, n - 1);
    }
    return true;
}

double Mac(std::span<const std::complex<double>> a, std::span<const std::complex<double>> b) {
    std::complex<double> ab = 0.0;
    double aa = 0.0, bb = 0.0;
    // Only the common prefix is compared: spans of 3 and 5 elements use 3 components.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += std::conj(a[i]) * b[i];
        aa += std::norm(a[i]);
        bb += std::norm(b[i]);
    }
    // Scaling either vector by any nonzero complex factor leaves this ratio unchanged, so the
    // arbitrary phase of an eigenvector does not matter; the result lies in [0, 1].
    return aa > 0.0 && bb > 0.0 ? std::norm(ab) / (aa * bb) : 0.0;
}

double Mac(std::span<const double> a, std::span<const double> b) {
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return aa > 0.0 && bb > 0.0 ? ab * ab / (aa * bb) : 0.0;
}

} // namespace quorvel
