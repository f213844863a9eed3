// The module's floating-point environment entered and left, with nothing inside: its cost on
// every call into the module, under Wine's default settings and under a host whose x87
// precision differs (the control word then changes both ways).
#include "ModuleFloatEnvironment.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

void SetX87Control(uint16_t word) { __asm__ __volatile__("fnclex\n\tfldcw %0" ::"m"(word) : "memory"); }

void RunScope(benchmark::State& state, ModuleFloatEnvironment::Mode mode, uint16_t hostControl)
{
    SetX87Control(hostControl);
    for (auto _ : state) {
        ModuleFloatEnvironment environment(mode);
        benchmark::ClobberMemory();
    }
    SetX87Control(ModuleFloatEnvironment::MODULE_CONTROL);
}

void BM_ScopeDefaultHost(benchmark::State& state)
{
    RunScope(state, ModuleFloatEnvironment::KEEP_SUBNORMALS, ModuleFloatEnvironment::MODULE_CONTROL);
}
void BM_ScopeFlushSubnormals(benchmark::State& state)
{
    RunScope(state, ModuleFloatEnvironment::FLUSH_SUBNORMALS, ModuleFloatEnvironment::MODULE_CONTROL);
}
void BM_ScopeHostX87At53Bits(benchmark::State& state)
{
    RunScope(state, ModuleFloatEnvironment::KEEP_SUBNORMALS, 0x027F);
}

}  // namespace

BENCHMARK(BM_ScopeDefaultHost);
BENCHMARK(BM_ScopeFlushSubnormals);
BENCHMARK(BM_ScopeHostX87At53Bits);

BENCHMARK_MAIN();
