// What the effect can be run at: the sample rates of audio from telephone speech to 384 kHz
// studio files, and blocks up to 2^20 samples (the effect's work buffer takes 8 bytes a sample).
#pragma once

#include <string>

namespace host {

constexpr int MIN_SAMPLE_RATE = 8000;
constexpr int MAX_SAMPLE_RATE = 384000;
constexpr int MIN_BLOCK = 1;
constexpr int MAX_BLOCK = 1 << 20;

// A line for a sample rate or a block length outside those, or empty; `what` names its source.
std::string SampleRateProblem(long long rate, const std::string& what);
std::string BlockLengthProblem(long long block, const std::string& what);

}  // namespace host
