// Block processing per sample: the filter path and the delayed pass-through of
// PlugIn::Process at three block lengths, beside a plain scalar transposed direct form II
// loop over the same coefficients, and the IIR filter's kernels on their own.
#include "EffectHost.h"
#include "IirFilterKernels.h"
#include "PlugIn.h"

#include <benchmark/benchmark.h>

#include <complex>
#include <random>
#include <vector>

namespace {

// A stable all-pass of order 60 (numerator = reversed denominator), poles at radius ~0.97.
std::vector<double> AllPassTaps()
{
    std::vector<std::complex<double>> poly{1.0};
    for (int p = 0; p < FILTER_ORDER / 2; ++p) {
        const std::complex<double> pole = std::polar(0.97 - 0.02 * (p % 3), PI * (p + 0.5) / (FILTER_ORDER / 2));
        for (const auto root : {pole, std::conj(pole)}) {
            std::vector<std::complex<double>> next(poly.size() + 1, 0.0);
            for (size_t k = 0; k < poly.size(); ++k) {
                next[k] += poly[k];
                next[k + 1] -= root * poly[k];
            }
            poly = next;
        }
    }
    std::vector<double> taps(FILTER_COEFFICIENT_COUNT);
    for (int k = 0; k <= FILTER_ORDER; ++k) {
        taps[FILTER_ORDER + 1 + k] = poly[k].real();
        taps[FILTER_ORDER - k] = poly[k].real();
    }
    return taps;
}

std::vector<double> Noise(size_t count)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> v(count);
    for (auto& s : v)
        s = uniform(random);
    return v;
}

// An instance made in this process with a host that answers the block length.
class BenchHost : public host::HostRecorder {
public:
    explicit BenchHost(int block) : HostRecorder(Settings{48000, block, nullptr, 0})
    {
        BeginCreate();
        plugin = new PlugIn(reinterpret_cast<HostCallback>(Callback()), 0, nullptr);
        EndCreate(static_cast<KYEffect*>(plugin));
        const auto taps = AllPassTaps();
        if (!plugin->coefficients)
            plugin->coefficients = new double[FILTER_COEFFICIENT_COUNT];
        std::copy(taps.begin(), taps.end(), plugin->coefficients);
        if (plugin->iirState)
            IirSetCoefficients(plugin->coefficients, plugin->iirState);
        else
            IirCreate(&plugin->iirState, plugin->coefficients, FILTER_ORDER, nullptr);
        plugin->valid = 1;
        plugin->unstable = 0;
        plugin->bypass = 0;
    }
    ~BenchHost() override
    {
        plugin->ScalarDeletingDestructor(1);
        Forget();
    }
    PlugIn* plugin;
};

void RunProcess(benchmark::State& state, bool bypass)
{
    const int block = static_cast<int>(state.range(0));
    BenchHost host(block);
    host.plugin->bypass = bypass ? 1 : 0;
    host.plugin->Start();
    std::vector<double> input = Noise(block), output(block);
    PinBuffer in{input.data(), 2, 1, {}, block, block};
    PinBuffer out{output.data(), 2, 1, {}, block, block};
    PinBuffer* ins[1] = {&in};
    PinBuffer* outs[1] = {&out};
    for (auto _ : state) {
        host.plugin->Process(ins, outs, 0);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    if (host.plugin->unstable)
        state.SkipWithError("the filter blew up");
    host.plugin->Stop();
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * block, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ProcessFilter(benchmark::State& state) { RunProcess(state, false); }
void BM_ProcessPassThrough(benchmark::State& state) { RunProcess(state, true); }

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
    const auto taps = AllPassTaps();
    std::vector<double> b(taps.begin(), taps.begin() + FILTER_ORDER + 1);
    std::vector<double> a(taps.begin() + FILTER_ORDER + 1, taps.end());
    std::vector<double> z(FILTER_ORDER + 1, 0.0);
    std::vector<double> input = Noise(block), output(block);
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
    const auto taps = AllPassTaps();
    IirState* filter = nullptr;
    IirCreate(&filter, taps.data(), FILTER_ORDER, nullptr);
    if (!IirUseKernel(filter, kernel)) {
        state.SkipWithError("kernel not supported");
        IirDestroy(filter);
        return;
    }
    std::vector<double> input = Noise(block), output(block);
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
BENCHMARK(BM_PlainTransposedLoop)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_IirFilterSse2)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_IirFilterAvx2Fma)->Arg(64)->Arg(512)->Arg(4096);

BENCHMARK_MAIN();
