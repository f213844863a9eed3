// Block processing per sample: the filter path and the delayed pass-through of
// PlugIn::Process at three block lengths, and a Bypass off that re-primes the filter, beside a
// plain scalar transposed direct form II loop over the same coefficients, and the IIR filter's
// kernels on their own.
#include "IirFilterKernels.h"
#include "LocalEffect.h"
#include "PlugIn.h"
#include "TestSignals.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

enum class Path {
    Filter,
    PassThrough,
    // Bypass on for one block and off for the next, which re-primes the filter from the recent
    // input (full after the first rounds) before filtering it: the cost of each Bypass off.
    BypassOnThenOff,
};

void RunProcess(benchmark::State& state, Path path)
{
    const int block = static_cast<int>(state.range(0));
    // An instance made in this process with a host that answers the block length.
    LocalEffect effect(LocalEffect::Settings{48000, block, nullptr, 0});
    InstallFilter(*effect, AllPassTaps(0.97));
    effect->bypass = path == Path::PassThrough ? 1 : 0;
    effect->Start();
    std::vector<double> input = Noise(block, 11), output(block);
    PinBuffer in{input.data(), 2, 1, {}, block, block};
    PinBuffer out{output.data(), 2, 1, {}, block, block};
    PinBuffer* ins[1] = {&in};
    PinBuffer* outs[1] = {&out};
    for (auto _ : state) {
        if (path == Path::BypassOnThenOff) {
            effect->bypass = 1;
            effect->Process(ins, outs, 0);
            effect->bypass = 0;
        }
        effect->Process(ins, outs, 0);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    if (effect->unstable)
        state.SkipWithError("the filter blew up");
    effect->Stop();
    const int blocks = path == Path::BypassOnThenOff ? 2 : 1;
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * block * blocks,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ProcessFilter(benchmark::State& state) { RunProcess(state, Path::Filter); }
void BM_ProcessPassThrough(benchmark::State& state) { RunProcess(state, Path::PassThrough); }
void BM_ProcessBypassOnThenOff(benchmark::State& state) { RunProcess(state, Path::BypassOnThenOff); }

// The plain loop: transposed direct form II, one sample and one tap at a time, kept scalar.
__attribute__((optimize("no-tree-vectorize"))) void PlainTransposed(const double* b, const double* a, double* z,
                                                                    const double* x, double* y, int length)
{
    for (int i = 0; i < length; ++i) {
        const double in = x[i];
        const double out = b[0] * in + z[0];
        for (int k = 0; k < FILTER_ORDER; ++k)
            z[k] = b[k + 1] * in - a[k + 1] * out + z[k + 1];
        y[i] = out;
    }
}

void BM_PlainTransposedLoop(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const auto taps = AllPassTaps(0.97);
    std::vector<double> b(taps.begin(), taps.begin() + FILTER_ORDER + 1);
    std::vector<double> a(taps.begin() + FILTER_ORDER + 1, taps.end());
    std::vector<double> z(FILTER_ORDER + 1, 0.0);
    std::vector<double> input = Noise(block, 11), output(block);
    for (auto _ : state) {
        PlainTransposed(b.data(), a.data(), z.data(), input.data(), output.data(), block);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * block, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RunKernel(benchmark::State& state, IirKernel kernel)
{
    const int block = static_cast<int>(state.range(0));
    const auto taps = AllPassTaps(0.97);
    IirState* filter = nullptr;
    IirCreate(&filter, taps.data(), FILTER_ORDER, nullptr);
    if (!IirUseKernel(filter, kernel)) {
        state.SkipWithError("kernel not supported");
        IirDestroy(filter);
        return;
    }
    std::vector<double> input = Noise(block, 11), output(block);
    for (auto _ : state) {
        IirFilter(input.data(), output.data(), block, filter);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    IirDestroy(filter);
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * block, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_IirFilterSse2(benchmark::State& state) { RunKernel(state, IirKernel::Sse2); }
void BM_IirFilterAvx2Fma(benchmark::State& state) { RunKernel(state, IirKernel::Avx2Fma); }

}  // namespace

BENCHMARK(BM_ProcessFilter)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_ProcessPassThrough)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_ProcessBypassOnThenOff)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTransposedLoop)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_IirFilterSse2)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_IirFilterAvx2Fma)->Arg(64)->Arg(512)->Arg(4096);

BENCHMARK_MAIN();
