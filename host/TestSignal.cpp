/*
 * Makes a fixed-length mono signal on demand: the constructor fixes the format and the sine's
 * step, and the reads advance one frame counter until the length is reached.
 */
#include "TestSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host {

namespace {

// A fixed seed, so equal sample rates give equal noise from run to run.
constexpr unsigned TEST_SIGNAL_SEED = 1;

}  // namespace

TestSignal::TestSignal(int sampleRate)
    : random(TEST_SIGNAL_SEED), noise(-0.25, 0.25),
      step(2.0 * 3.14159265358979 * TEST_SIGNAL_HERTZ / std::max(1, sampleRate))
{
    format.format = SampleFormat::Float32;
    format.channels = 1;
    format.sampleRate = sampleRate;
    format.frames = static_cast<uint64_t>(std::max(1, sampleRate)) * TEST_SIGNAL_SECONDS;
}

bool TestSignal::Read(double* samples, size_t frames, size_t* got, std::string*)
{
    // Zero once all frames are out, still a success.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(frames, format.frames - at));
    for (size_t i = 0; i < n; ++i, ++at)
        samples[i] = 0.5 * std::sin(step * static_cast<double>(at)) + noise(random);
    *got = n;
    return true;
}

std::string TestSignalName()
{
    char name[80];
    std::snprintf(name, sizeof name, "test signal (noise and a %.0f Hz sine)", TEST_SIGNAL_HERTZ);
    return name;
}

}  // namespace host
