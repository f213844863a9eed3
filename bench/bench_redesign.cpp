// One full redesign (least squares, eigenvalues, phase test, hand-over) at two settings, and
// the hand-over's re-priming of the running filter from the recent input on its own.
#include "PlugIn.h"
#include "TestSignals.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

int __cdecl BenchHost(KYEffect*, int code, int a, intptr_t)
{
    return code == HOST_GET_INFO && a == INFO_SAMPLE_RATE ? 48000 : 0;
}

void RunRedesign(benchmark::State& state, double frequency, double q, double degrees)
{
    PlugIn* effect = new PlugIn(&BenchHost, 0, nullptr);
    effect->centralFreq = frequency;
    effect->qFactor = q;
    effect->angleDeg = degrees;
    effect->angleRad = degrees * PI / 180.0;
    effect->ComputeRange(frequency, q);
    for (auto _ : state) {
        benchmark::DoNotOptimize(effect->Redesign());
        benchmark::ClobberMemory();
    }
    state.counters["unstable"] = effect->unstable;
    state.counters["valid"] = effect->valid;
    effect->ScalarDeletingDestructor(1);
}

void BM_RedesignDefaults(benchmark::State& state) { RunRedesign(state, 1000, 1, 90); }
void BM_RedesignNarrowBand(benchmark::State& state) { RunRedesign(state, 1000, 10, 90); }

// The running filter re-primed from a recent input full of noise: 8192 samples filtered.
void BM_HandOverRePrime(benchmark::State& state)
{
    PlugIn* effect = new PlugIn(&BenchHost, 0, nullptr);
    effect->Start();
    std::vector<double> input = Noise(RECENT_INPUT_LENGTH, 12), output(RECENT_INPUT_LENGTH);
    PinBuffer in{input.data(), 2, 1, {}, RECENT_INPUT_LENGTH, RECENT_INPUT_LENGTH};
    PinBuffer out{output.data(), 2, 1, {}, RECENT_INPUT_LENGTH, RECENT_INPUT_LENGTH};
    PinBuffer* ins[1] = {&in};
    PinBuffer* outs[1] = {&out};
    effect->Process(ins, outs, 0);
    for (auto _ : state) {
        effect->RePrimeFilter();
        benchmark::ClobberMemory();
    }
    effect->Stop();
    effect->ScalarDeletingDestructor(1);
}

BENCHMARK(BM_RedesignDefaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedesignNarrowBand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandOverRePrime)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
