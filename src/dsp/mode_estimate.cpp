#include "dsp/mode_estimate.h"

#include <fftw3.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>

namespace quorvel {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Least-squares line y = a + b x; returns {a, b}.
std::pair<double, double> LineFit(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = static_cast<double>(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double d = n * sxx - sx * sx;
    if (d == 0.0) return {kNaN, kNaN};
    const double b = (n * sxy - sx * sy) / d;
    return {(sy - b * sx) / n, b};
}

// A single-precision complex-to-real transform of n points, planned once
// per size (FFTW's planner is not thread-safe; execution on the caller's own
// aligned arrays is).
fftwf_plan InversePlan(int n) {
    static std::mutex mutex;
    static std::map<int, fftwf_plan> plans;
    std::lock_guard lock(mutex);
    auto it = plans.find(n);
    if (it != plans.end()) return it->second;
    fftwf_complex* in = fftwf_alloc_complex(n / 2 + 1);
    float* out = fftwf_alloc_real(n);
    const fftwf_plan plan = fftwf_plan_dft_c2r_1d(n, in, out, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    fftwf_free(in);
    fftwf_free(out);
    plans.emplace(n, plan);
    return plan;
}

// The correlation function of a one-sided spectrum that is zero outside
// [first, last]: R[i] = sum_k S[k] cos(2 pi k i / n), i = 0 ... n / 2,
// normalised to R[0] = 1 (one inverse transform).
std::vector<double> CorrelationOfBell(const std::vector<double>& s1, int first, int last, int n) {
    const auto in = std::unique_ptr<fftwf_complex[], void (*)(void*)>(
        fftwf_alloc_complex(n / 2 + 1), fftwf_free);
    const auto out = std::unique_ptr<float[], void (*)(void*)>(fftwf_alloc_real(n), fftwf_free);
    for (int k = 0; k <= n / 2; ++k) {
        in[k][0] = k >= first && k <= last ? static_cast<float>(s1[k]) : 0.0f;
        in[k][1] = 0.0f;
    }
    // The transform doubles every line but 0 and n / 2; halving those two
    // keeps R a plain sum over the lines.
    if (first == 0) in[0][0] *= 2.0f;
    if (last >= n / 2) in[n / 2][0] *= 2.0f;
    fftwf_execute_dft_c2r(InversePlan(n), in.get(), out.get());
    std::vector<double> r(out.get(), out.get() + n / 2 + 1);
    const double r0 = r[0];
    if (r0 > 0.0)
        for (double& v : r)
            v /= r0;
    return r;
}

// Vertex of the parabola through (i-1, i, i+1): position and |value|.
std::pair<double, double> RefinedExtremum(const std::vector<double>& r, std::size_t i) {
    if (i == 0 || i + 1 >= r.size()) return {static_cast<double>(i), std::abs(r[i])};
    const double a = r[i - 1], b = r[i], c = r[i + 1];
    const double d = a - 2 * b + c;
    if (d == 0.0) return {static_cast<double>(i), std::abs(b)};
    const double p = 0.5 * (a - c) / d;
    return {i + p, std::abs(b - 0.25 * (a - c) * p)};
}

} // namespace

double DampingRatioOfDecrement(double decrement) {
    return decrement / std::sqrt(4.0 * std::numbers::pi * std::numbers::pi + decrement * decrement);
}

std::vector<double> RealShape(std::span<const std::complex<double>> vector, int* maxIndex) {
    int top = 0;
    for (int i = 1; i < static_cast<int>(vector.size()); ++i)
        if (std::abs(vector[i]) > std::abs(vector[top])) top = i;
    std::vector<double> shape(vector.size(), 0.0);
    if (maxIndex) *maxIndex = top;
    if (vector.empty() || std::abs(vector[top]) == 0.0) return shape;
    const std::complex<double> turn = std::conj(vector[top]) / std::abs(vector[top]);
    double largest = 0.0;
    for (std::size_t i = 0; i < vector.size(); ++i) {
        shape[i] = (vector[i] * turn).real();
        largest = std::max(largest, std::abs(shape[i]));
    }
    for (double& v : shape)
        v /= largest;
    return shape;
}

ModeEstimate EstimateMode(const SingularValueSpectra& spectra, int peakLine, int fftSize,
                          double sampleRate) {
    ModeEstimate m;
    m.PeakLine = peakLine;
    m.SingularValue = spectra.Value(peakLine, 0);
    m.Shape = RealShape(spectra.FirstVector(peakLine), &m.ShapeMaxIndex);

    // The bell: lines 1 ... LineCount whose vector stays like the peak's.
    const auto peakVector = spectra.FirstVector(peakLine);
    m.BellFirst = m.BellLast = peakLine;
    while (m.BellFirst - 1 >= 1 &&
           Mac(spectra.FirstVector(m.BellFirst - 1), peakVector) >= kBellMac)
        --m.BellFirst;
    while (m.BellLast + 1 <= spectra.Lines - 1 &&
           Mac(spectra.FirstVector(m.BellLast + 1), peakVector) >= kBellMac)
        ++m.BellLast;

    const std::vector<double> s1 = spectra.First();
    m.Correlation = CorrelationOfBell(s1, m.BellFirst, m.BellLast, fftSize);
    m.TimeStep = 1.0 / sampleRate;
    const std::vector<double>& r = m.Correlation;

    // Zero crossings (fractional sample positions) and the extremum of each
    // half cycle between them.
    std::vector<double> crossings;
    std::vector<std::pair<double, double>> extrema; // after the first crossing
    std::size_t best = 0;
    for (std::size_t i = 1; i < r.size(); ++i) {
        if ((r[i - 1] > 0.0) != (r[i] > 0.0)) {
            crossings.push_back(i - 1 + r[i - 1] / (r[i - 1] - r[i]));
            if (crossings.size() > 1) extrema.push_back(RefinedExtremum(r, best));
            best = i;
        } else if (std::abs(r[i]) > std::abs(r[best])) {
            best = i;
        }
    }

    // The extrema from the first at most 0.9 on, while they stay at least 0.1.
    std::size_t first = 0;
    while (first < extrema.size() && extrema[first].second > kDecayFitHigh)
        ++first;
    std::size_t last = first;
    while (last < extrema.size() && extrema[last].second >= kDecayFitLow)
        ++last;
    std::vector<double> index, logValue;
    for (std::size_t e = first; e < last; ++e) {
        index.push_back(static_cast<double>(e - first));
        logValue.push_back(std::log(extrema[e].second));
        m.FitTimes.push_back(extrema[e].first * m.TimeStep);
        m.FitValues.push_back(extrema[e].second);
    }
    m.FitFirstIndex = static_cast<int>(first) + 1;
    if (index.size() < 2) {
        m.DampedFrequency = m.Frequency = m.Period = m.Decrement = m.DampingRatio = kNaN;
        return m;
    }
    const auto [a, b] = LineFit(index, logValue);
    m.FitIntercept = a;
    m.Decrement = -2.0 * b;
    m.DampingRatio = DampingRatioOfDecrement(m.Decrement);

    // Crossings from the first up to the one after the last extremum used
    // (extremum e lies between crossings e and e + 1).
    std::vector<double> order, times;
    for (std::size_t c = 0; c < crossings.size() && c <= last; ++c) {
        order.push_back(static_cast<double>(c));
        times.push_back(crossings[c] * m.TimeStep);
    }
    const double halfPeriod = LineFit(order, times).second;
    m.DampedFrequency = 1.0 / (2.0 * halfPeriod);
    m.Frequency = m.DampedFrequency / std::sqrt(1.0 - m.DampingRatio * m.DampingRatio);
    m.Period = 1.0 / m.Frequency;
    m.Fitted = std::isfinite(m.Frequency) && std::isfinite(m.Decrement);
    return m;
}

} // namespace quorvel
