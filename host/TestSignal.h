// The audio morv-host runs without an input file: uniform noise at a quarter of full scale
// plus a sine at half of full scale, one channel of 32-bit float, made as it is read.
#pragma once

#include "AudioStream.h"

#include <random>
#include <string>

namespace host {

constexpr int TEST_SIGNAL_SECONDS = 2;
constexpr double TEST_SIGNAL_HERTZ = 1000.0;

class TestSignal : public AudioSource {
public:
    explicit TestSignal(int sampleRate);
    const AudioFormat& Format() const override { return format; }
    bool Read(double* samples, size_t frames, size_t* got, std::string* error) override;

private:
    AudioFormat format;
    std::mt19937 random;
    std::uniform_real_distribution<double> noise;
    double step;
    size_t at = 0;
};

// The test signal in words, as the summary names it.
std::string TestSignalName();

}  // namespace host
