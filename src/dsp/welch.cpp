/*
 * Computes Welch-averaged spectra with FFTW in single precision. Each segment of each channel has
 * its mean removed, is multiplied by a periodic Hann window and is transformed; squared magnitudes
 * and cross products are summed in double. Accumulate checks the plan and spans, splits the
 * segments over ParallelRun workers that each sum into their own Accumulated, then merges the
 * parts and scales them to a one-sided density. The public functions choose which channel pairs to
 * accumulate and shape the result, while ForEachSegmentDensity hands each segment's unaveraged
 * density to a sink instead. Plans are cached per size and shared by all workers.
 */
#include "dsp/welch.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace quorvel {
namespace {

// FFTW's planner is not thread-safe; plans are made once per size under a
// lock and then executed concurrently on each worker's own arrays (new-array
// execution, allowed because every array comes from fftwf_alloc_* and so has
// the alignment the plan was made for).
fftwf_plan RealPlan(int n) {
    // The cache lives for the whole run and no plan is destroyed.
    static std::mutex mutex;
    static std::map<int, fftwf_plan> plans;
    std::lock_guard lock(mutex);
    auto it = plans.find(n);
    if (it != plans.end()) return it->second;
    // The arrays exist only for planning; FFTW_DESTROY_INPUT is acceptable because
    // SegmentTransform refills its input before every execution.
    float* in = fftwf_alloc_real(n);
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    fftwf_free(in);
    fftwf_free(out);
    plans.emplace(n, plan);
    return plan;
}

// Frees buffers obtained from fftwf_alloc_* through the matching FFTW call.
template <typename T> struct FftwFree {
    void operator()(T* p) const { fftwf_free(p); }
};
using RealBuffer = std::unique_ptr<float[], FftwFree<float>>;
using ComplexBuffer = std::unique_ptr<fftwf_complex[], FftwFree<fftwf_complex>>;

// The periodic Hann window of n points and its sum of squares.
struct HannWindow {
    std::vector<float> w;
    double sumSquares = 0.0;
    explicit HannWindow(int n) : w(n) {
        for (int i = 0; i < n; ++i) {
            // Dividing by n rather than n - 1 makes the window periodic: n = 4 gives 0, 0.5, 1,
            // 0.5 and a sum of squares of 1.5, that is 3n/8.
            const double v = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / n);
            w[i] = static_cast<float>(v);
            sumSquares += v * v;
        }
    }
};

// One worker's transform of one segment: mean removed, windowed, r2c.
class SegmentTransform {
public:
    // Each object owns its input and output arrays, while the plan is shared, so several objects
    // can execute concurrently.
    SegmentTransform(int n, fftwf_plan plan)
        : n_(n), plan_(plan), in_(fftwf_alloc_real(n)), out_(fftwf_alloc_complex(n / 2 + 1)) {}

    const fftwf_complex* Run(const float* x, const float* w) {
        // Four partial sums keep the double-precision mean cheap.
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        int i = 0;
        // Runs in steps of four; the tail of fewer than four samples goes into s0.
        for (; i + 4 <= n_; i += 4) {
            s0 += x[i];
            s1 += x[i + 1];
            s2 += x[i + 2];
            s3 += x[i + 3];
        }
        for (; i < n_; ++i)
            s0 += x[i];
        // The mean is summed in double and rounded to float once before it is subtracted.
        const float mean = static_cast<float>((s0 + s1 + s2 + s3) / n_);
        float* in = in_.get();
        for (int k = 0; k < n_; ++k)
            in[k] = (x[k] - mean) * w[k];
        // The returned bins, n/2 + 1 of them, stay valid only until the next Run on the same
        // object.
        fftwf_execute_dft_r2c(plan_, in, out_.get());
        return out_.get();
    }

private:
    int n_;
    fftwf_plan plan_;
    RealBuffer in_;
    ComplexBuffer out_;
};

int WorkerCount(const WelchControl& control, std::size_t jobs) {
    // Threads of 0 or less asks the hardware, whose answer may be 0, hence the minimum of 1; there
    // are never more workers than jobs, and 0 jobs still gives one worker.
    int threads = control.Threads > 0 ? control.Threads
                                      : static_cast<int>(std::thread::hardware_concurrency());
    threads = std::max(threads, 1);
    return static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(threads), std::max<std::size_t>(jobs, 1)));
}

// Runs body(worker, first, last) for contiguous ranges of [0, total) on
// workers threads (the caller's one of them), reporting progress and
// honouring the abort flag through the Tick handed to body.
class ParallelRun {
public:
    ParallelRun(const WelchControl& control, std::size_t total)
        : control_(control), total_(total), workers_(WorkerCount(control, total)) {}

    int Workers() const { return workers_; }
    bool Aborted() const {
        return control_.Abort && control_.Abort->load(std::memory_order_relaxed);
    }

    // Counts one finished item; returns false when the work must stop.
    bool Tick(std::size_t& sinceReport) {
        // Progress goes out every 16 items per worker, but the abort flag is checked after every
        // item.
        if (++sinceReport >= 16) Report(sinceReport);
        return !Aborted();
    }
    void Report(std::size_t& sinceReport) {
        if (sinceReport == 0) return;
        // done_ totals all workers, and the mutex keeps callbacks from different workers from
        // overlapping; the callback runs on worker threads.
        const std::size_t done = done_.fetch_add(sinceReport) + sinceReport;
        sinceReport = 0;
        if (control_.Progress) {
            std::lock_guard lock(progressMutex_);
            control_.Progress(done, total_);
        }
    }

    template <typename Body> void Run(Body body) {
        std::vector<std::thread> threads;
        // The first total % workers ranges get one extra item: 10 items over 3 workers give [0,4),
        // [4,7) and [7,10); 0 items give one empty range.
        const std::size_t chunk = total_ / workers_, extra = total_ % workers_;
        std::size_t first = 0;
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        for (int w = 0; w < workers_; ++w) {
            const std::size_t n = chunk + (static_cast<std::size_t>(w) < extra ? 1 : 0);
            ranges.emplace_back(first, first + n);
            first += n;
        }
        // The threads capture `ranges` and `body` by reference, which is valid because all of them
        // are joined before Run returns.
        for (int w = 1; w < workers_; ++w)
            threads.emplace_back([&, w] { body(w, ranges[w].first, ranges[w].second); });
        body(0, ranges[0].first, ranges[0].second);
        for (auto& t : threads)
            t.join();
    }

private:
    const WelchControl& control_;
    std::size_t total_;
    int workers_;
    std::atomic<std::size_t> done_{0};
    std::mutex progressMutex_;
};

bool SpansCover(const WelchPlan& plan, std::span<const std::span<const float>> channels) {
    // The negated comparison also refuses a NaN rate; each channel must then reach from Start
    // through the covered length.
    if (plan.Segments == 0 || plan.FftSize < 2 || !(plan.SampleRate > 0.0)) return false;
    for (const auto& c : channels)
        if (c.size() < plan.Start + plan.CoveredLength()) return false;
    return true;
}

// Scale turning c |X[k]|^2 into a one-sided density, per line.
std::vector<double> DensityScale(const WelchPlan& plan, double sumSquares) {
    std::vector<double> scale(plan.Lines());
    const double base = 1.0 / (plan.SampleRate * sumSquares);
    for (int k = 0; k < plan.Lines(); ++k)
        scale[k] = (k == 0 || 2 * k == plan.FftSize) ? base : 2.0 * base;
    return scale;
}

// Averaged auto spectra of every channel and cross spectra of the given
// pairs; the common core of the averaged computations.
struct Accumulated {
    std::vector<WelchDensity> autos;                        // per channel
    std::vector<std::vector<std::complex<double>>> crosses; // per pair
};

WelchStatus Accumulate(const WelchPlan& plan, std::span<const std::span<const float>> channels,
                       std::span<const std::pair<int, int>> pairs, const WelchControl& control,
                       Accumulated& result) {
    const int nch = static_cast<int>(channels.size());
    // Pair indices are checked against the channel count before the channel count itself, which
    // rejects any pair when there are no channels.
    for (auto [i, j] : pairs)
        if (i < 0 || j < 0 || i >= nch || j >= nch) return WelchStatus::BadInput;
    if (nch == 0 || !SpansCover(plan, channels)) return WelchStatus::BadInput;

    const int n = plan.FftSize, lines = plan.Lines();
    const HannWindow window(n);
    const fftwf_plan fft = RealPlan(n);
    ParallelRun run(control, plan.Segments);
    const int workers = run.Workers();
    // One Accumulated per worker, so workers never write shared sums; the parts are merged only
    // after every worker has joined.
    std::vector<Accumulated> parts(workers);

    run.Run([&](int worker, std::size_t first, std::size_t last) {
        Accumulated& acc = parts[worker];
        // An aborted worker leaves partial sums, but the result is not built on abort.
        acc.autos.assign(nch, WelchDensity(lines, 0.0));
        acc.crosses.assign(pairs.size(), std::vector<std::complex<double>>(lines));
        // One transform per channel keeps every channel's bins alive until the cross products of
        // this segment are taken.
        std::vector<SegmentTransform> transforms;
        transforms.reserve(nch);
        for (int c = 0; c < nch; ++c)
            transforms.emplace_back(n, fft);
        std::vector<const fftwf_complex*> spectra(nch);
        std::size_t sinceReport = 0;
        for (std::size_t s = first; s < last; ++s) {
            const std::size_t at = plan.SegmentStart(s);
            for (int c = 0; c < nch; ++c) {
                const fftwf_complex* X =
                    transforms[c].Run(channels[c].data() + at, window.w.data());
                spectra[c] = X;
                double* a = acc.autos[c].data();
                for (int k = 0; k < lines; ++k)
                    a[k] += static_cast<double>(X[k][0]) * X[k][0] +
                            static_cast<double>(X[k][1]) * X[k][1];
            }
            for (std::size_t p = 0; p < pairs.size(); ++p) {
                const fftwf_complex* A = spectra[pairs[p].first];
                const fftwf_complex* B = spectra[pairs[p].second];
                auto* x = acc.crosses[p].data();
                for (int k = 0; k < lines; ++k) {
                    // A * conj(B)
                    const double re = static_cast<double>(A[k][0]) * B[k][0] +
                                      static_cast<double>(A[k][1]) * B[k][1];
                    const double im = static_cast<double>(A[k][1]) * B[k][0] -
                                      static_cast<double>(A[k][0]) * B[k][1];
                    x[k] += std::complex<double>(re, im);
                }
            }
            // An abort ends this worker's range; the other workers stop at their own next tick.
            if (!run.Tick(sinceReport)) return;
        }
        run.Report(sinceReport);
    });
    // Checked after every worker has joined, and it reports Aborted whenever the flag is set, even
    // if every segment finished.
    if (run.Aborted()) return WelchStatus::Aborted;

    const std::vector<double> scale = DensityScale(plan, window.sumSquares);
    const double perSegment = 1.0 / static_cast<double>(plan.Segments);
    result.autos.assign(nch, WelchDensity(lines, 0.0));
    result.crosses.assign(pairs.size(), std::vector<std::complex<double>>(lines));
    // Parts are merged in worker order, so for a given worker count the summation order is fixed.
    for (const Accumulated& part : parts) {
        for (int c = 0; c < nch; ++c)
            for (int k = 0; k < lines; ++k)
                result.autos[c][k] += part.autos[c][k];
        for (std::size_t p = 0; p < pairs.size(); ++p)
            for (int k = 0; k < lines; ++k)
                result.crosses[p][k] += part.crosses[p][k];
    }
    for (auto& a : result.autos)
        for (int k = 0; k < lines; ++k)
            a[k] *= scale[k] * perSegment;
    for (auto& x : result.crosses)
        for (int k = 0; k < lines; ++k)
            x[k] *= scale[k] * perSegment;
    return WelchStatus::Ok;
}

std::vector<double> CoherenceOf(const WelchDensity& pxx, const WelchDensity& pyy,
                                const std::vector<std::complex<double>>& pxy) {
    std::vector<double> c(pxx.size(), 0.0);
    for (std::size_t k = 0; k < c.size(); ++k) {
        const double d = pxx[k] * pyy[k];
        // Coherence is |Pxy|^2 / (Pxx Pyy), and the scale factors cancel; a line where either
        // density is zero gets 0.
        c[k] = d > 0.0 ? std::norm(pxy[k]) / d : 0.0;
    }
    return c;
}

} // namespace

WelchStatus AveragedPsd(const WelchPlan& plan, std::span<const std::span<const float>> channels,
                        std::vector<WelchDensity>& psd, const WelchControl& control) {
    Accumulated acc;
    const WelchStatus status = Accumulate(plan, channels, {}, control, acc);
    if (status == WelchStatus::Ok) psd = std::move(acc.autos);
    return status;
}

WelchStatus AveragedPsdAndCoherence(const WelchPlan& plan,
                                    std::span<const std::span<const float>> channels,
                                    std::pair<int, int> pair, std::vector<WelchDensity>& psd,
                                    std::vector<double>& coherence, const WelchControl& control) {
    // A channel paired with itself is refused.
    if (pair.first == pair.second) return WelchStatus::BadInput;
    Accumulated acc;
    const std::pair<int, int> pairs[] = {pair};
    const WelchStatus status = Accumulate(plan, channels, pairs, control, acc);
    if (status != WelchStatus::Ok) return status;
    // The coherence reads the autos before they are moved into psd.
    coherence = CoherenceOf(acc.autos[pair.first], acc.autos[pair.second], acc.crosses[0]);
    psd = std::move(acc.autos);
    return status;
}

WelchStatus Coherence(const WelchPlan& plan, std::span<const float> x, std::span<const float> y,
                      std::vector<double>& coherence, const WelchControl& control) {
    const std::span<const float> channels[] = {x, y};
    std::vector<WelchDensity> psd;
    // The two spans become channels 0 and 1, and their densities are discarded.
    return AveragedPsdAndCoherence(plan, channels, {0, 1}, psd, coherence, control);
}

WelchStatus CrossSpectralDensity(const WelchPlan& plan,
                                 std::span<const std::span<const float>> channels,
                                 CrossSpectralMatrix& csd, const WelchControl& control) {
    const int n = static_cast<int>(channels.size());
    std::vector<std::pair<int, int>> pairs;
    // Only pairs with i < j are accumulated, n(n-1)/2 of them: 3 channels give (0,1), (0,2) and
    // (1,2). The lower triangle is filled later by conjugation.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            pairs.emplace_back(i, j);
    Accumulated acc;
    const WelchStatus status = Accumulate(plan, channels, pairs, control, acc);
    if (status != WelchStatus::Ok) return status;
    csd.Channels = n;
    csd.Lines = plan.Lines();
    csd.FreqStep = plan.FreqStep();
    csd.Values.assign(static_cast<std::size_t>(csd.Lines) * n * n, {});
    for (int k = 0; k < csd.Lines; ++k) {
        for (int i = 0; i < n; ++i)
            csd.At(k, i, i) = acc.autos[i][k];
        for (std::size_t p = 0; p < pairs.size(); ++p) {
            const auto [i, j] = pairs[p];
            csd.At(k, i, j) = acc.crosses[p][k];
            csd.At(k, j, i) = std::conj(acc.crosses[p][k]);
        }
    }
    return status;
}

double BandRms(const WelchPlan& plan, std::span<const double> psd) {
    double sum = 0.0;
    const int last = std::min<int>(plan.LineCount, static_cast<int>(psd.size()) - 1);
    for (int k = 1; k <= last; ++k)
        sum += psd[k];
    return std::sqrt(sum * plan.SampleRate / plan.FftSize);
}

int PeakLine(std::span<const double> psd) {
    int best = 1;
    for (int k = 2; k < static_cast<int>(psd.size()); ++k)
        if (psd[k] > psd[best]) best = k;
    return psd.size() > 1 ? best : 0;
}

double PeakFrequency(const WelchPlan& plan, std::span<const double> psd) {
    return plan.Frequency(PeakLine(psd));
}

WelchStatus
ForEachSegmentDensity(const WelchPlan& plan, std::span<const float> samples, std::size_t first,
                      std::size_t count,
                      const std::function<void(std::size_t, std::span<const float>)>& sink,
                      const WelchControl& control, std::size_t stride) {
    // Only the segments asked for must lie in the samples: a registration
    // still being read has the later ones yet to come.
    if (stride == 0 || plan.FftSize < 2 || !(plan.SampleRate > 0.0) || first > plan.Segments)
        return WelchStatus::BadInput;
    if (count > 0) {
        // The bound is written without adding to first, so it cannot overflow. With 10 segments,
        // first 2 and stride 3, count 3 reaches segment 8 and passes, while count 4 gives 9 > 7
        // and is refused.
        if (first >= plan.Segments || (count - 1) * stride > plan.Segments - 1 - first)
            return WelchStatus::BadInput;
        const std::size_t last = first + (count - 1) * stride;
        // Only the samples up to the end of the last requested segment must be present.
        if (samples.size() < plan.SegmentStart(last) + static_cast<std::size_t>(plan.FftSize))
            return WelchStatus::BadInput;
    }
    const int n = plan.FftSize, lines = plan.Lines();
    const HannWindow window(n);
    const fftwf_plan fft = RealPlan(n);
    std::vector<float> scale;
    // The scale is rounded to float because each row is computed in float.
    for (double s : DensityScale(plan, window.sumSquares))
        scale.push_back(static_cast<float>(s));
    // Workers split the row numbers r, and each row maps to segment first + r * stride.
    ParallelRun run(control, count);
    run.Run([&](int, std::size_t from, std::size_t to) {
        // Each worker reuses one transform and one row buffer, so the row a sink receives is
        // overwritten after the sink returns.
        SegmentTransform transform(n, fft);
        std::vector<float> row(lines);
        std::size_t sinceReport = 0;
        for (std::size_t r = from; r < to; ++r) {
            const std::size_t s = first + r * stride;
            const fftwf_complex* X =
                transform.Run(samples.data() + plan.SegmentStart(s), window.w.data());
            for (int k = 0; k < lines; ++k)
                row[k] = (X[k][0] * X[k][0] + X[k][1] * X[k][1]) * scale[k];
            // Sinks are called from several workers at once and in no fixed segment order.
            sink(s, row);
            if (!run.Tick(sinceReport)) return;
        }
        run.Report(sinceReport);
    });
    // Every worker has joined by now, so no sink call is still running when this returns.
    return run.Aborted() ? WelchStatus::Aborted : WelchStatus::Ok;
}

WelchStatus SegmentDensities(const WelchPlan& plan, std::span<const float> samples,
                             std::size_t first, std::size_t count, std::span<float> out,
                             const WelchControl& control) {
    const std::size_t lines = static_cast<std::size_t>(plan.Lines());
    // out needs count * lines floats; each worker writes only its own rows' slices at (s - first)
    // * lines, so concurrent sink calls touch disjoint memory.
    if (out.size() < count * lines) return WelchStatus::BadInput;
    return ForEachSegmentDensity(
        plan, samples, first, count,
        [&](std::size_t s, std::span<const float> row) {
            std::copy(row.begin(), row.end(), out.begin() + (s - first) * lines);
        },
        control);
}

} // namespace quorvel
