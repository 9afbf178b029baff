// The spectrum transform (windowing excluded) and the Meas tab computation,
// with FFTW's single-precision complex transform of the same sizes as the
// yardstick. Run: bench_fft --benchmark_counters_tabular=true

#include "dsp/fft.h"
#include "dsp/tab_setup.h"
#include "dsp/tab_spectrum.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace quorvel;

// Builds the same input for every benchmark in this file: a unit sine, a quarter-amplitude slower
// sine and a staircase of 0.01 steps repeating every 7 samples. For example, i = 7 adds 0 from the
// staircase, and i = 6 adds 0.06.
std::vector<float> TestSignal(int n) {
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<float>(std::sin(0.3 * i) + 0.25 * std::sin(0.071 * i) + 0.01 * (i % 7));
    return x;
}

// Each iteration restores the input, as a caller does before every transform.
void BM_FftEx(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> input = TestSignal(n);
    std::vector<float> re(n), im(n);
    for (auto _ : state) {
        std::memcpy(re.data(), input.data(), sizeof(float) * n);
        std::memset(im.data(), 0, sizeof(float) * n);
        // The transform overwrites re and im in place, which is why both are restored before each
        // call.
        FftEx(re.data(), im.data(), n, 2560.0f, 0.0f);
        // Keeps the compiler from dropping the transform, since its result is otherwise never
        // read.
        benchmark::DoNotOptimize(re.data());
    }
}
// Uses the same two sizes as the reference and FFTW benchmarks below, so their rows compare
// directly.
BENCHMARK(BM_FftEx)->Arg(2048)->Arg(32768);

// The same transform on each instruction-set path (skipped where missing).
void BM_FftExPath(benchmark::State& state) {
    // The first argument is an FftPath value stored as an int at registration. The second is the
    // size.
    const auto path = static_cast<FftPath>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    const std::vector<float> input = TestSignal(n);
    std::vector<float> re(n), im(n);
    // This first call also serves as a probe. A false return means the path cannot run on this
    // processor, so the benchmark is reported as skipped instead of timing nothing.
    if (!FftExOnPath(path, re.data(), im.data(), n, 2560.0f, 0.0f)) {
        state.SkipWithError("not on this processor");
        return;
    }
    for (auto _ : state) {
        std::memcpy(re.data(), input.data(), sizeof(float) * n);
        std::memset(im.data(), 0, sizeof(float) * n);
        // The return value is ignored here because the probe above already succeeded.
        FftExOnPath(path, re.data(), im.data(), n, 2560.0f, 0.0f);
        benchmark::DoNotOptimize(re.data());
    }
}
BENCHMARK(BM_FftExPath)
    ->ArgNames({"path", "n"})
    ->Args({static_cast<int>(FftPath::Generic), 2048})
    ->Args({static_cast<int>(FftPath::Avx2), 2048})
    ->Args({static_cast<int>(FftPath::Avx512), 2048});

void BM_FftExReference(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> input = TestSignal(n);
    std::vector<float> re(n), im(n);
    for (auto _ : state) {
        std::memcpy(re.data(), input.data(), sizeof(float) * n);
        std::memset(im.data(), 0, sizeof(float) * n);
        FftExReference(re.data(), im.data(), n, 2560.0f, 0.0f);
        benchmark::DoNotOptimize(re.data());
    }
}
BENCHMARK(BM_FftExReference)->Arg(2048)->Arg(32768);

void BM_FftwComplexFloat(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> input = TestSignal(n);
    fftwf_complex* in = fftwf_alloc_complex(n);
    fftwf_complex* out = fftwf_alloc_complex(n);
    // FFTW_MEASURE runs trial transforms on in and out while planning. The plan is therefore made
    // before the input is written and outside the timed loop.
    fftwf_plan plan = fftwf_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_MEASURE);
    for (auto _ : state) {
        // Interleaves the real input with zero imaginary parts on every iteration. The timed work
        // then includes the same input restore as the other benchmarks.
        for (int i = 0; i < n; ++i) {
            in[i][0] = input[i];
            in[i][1] = 0.0f;
        }
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    // The plan is destroyed before the arrays it refers to are freed.
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}
BENCHMARK(BM_FftwComplexFloat)->Arg(2048)->Arg(32768);

// Four channels of an 800-line acceleration measurement, Blackman window.
void BM_CalcSpectrMeasFourChannels(benchmark::State& state) {
    auto tab = std::make_unique<MeasTabState>();
    ResultHeader h;
    h.SampleRate = 2560;
    h.LineCount = 800;
    h.SampleCount = 2048;
    h.ChannelMask = 0x0F;
    h.Quantity = 4;
    h.Window = 1;
    // Setup runs before the copy below, which writes 2048 floats into every Signal channel. Each
    // channel must hold at least SampleCount samples.
    SetupMeasTab(*tab, h);
    const std::vector<float> input = TestSignal(2048);
    for (auto& channel : tab->Signal)
        std::memcpy(channel.data(), input.data(), sizeof(float) * 2048);
    for (auto _ : state) {
        for (int ch = 1; ch <= 4; ++ch)
            CalcSpectrMeas(*tab, ch);
        benchmark::DoNotOptimize(tab->Vrms.data());
    }
}
BENCHMARK(BM_CalcSpectrMeasFourChannels);

} // namespace
