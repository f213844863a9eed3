// Choice of the IIR filter's inner kernel. IirCreate picks the fastest one the processor
// runs; tests and benchmarks can pin one to compare them.
#pragma once

struct IirState;

enum class IirKernel {
    Sse2,     // two lanes, separate multiply and add; runs everywhere the module runs
    Avx2Fma,  // four lanes, fused multiply-add
};

// True when the processor runs the kernel and the state now uses it.
bool IirUseKernel(IirState* state, IirKernel kernel);
// The kernel the state uses.
IirKernel IirCurrentKernel(const IirState* state);
