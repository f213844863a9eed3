// One full redesign (least squares, eigenvalues, phase test, hand-over) at two settings.
#include "PlugIn.h"

#include <benchmark/benchmark.h>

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

BENCHMARK(BM_RedesignDefaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedesignNarrowBand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
