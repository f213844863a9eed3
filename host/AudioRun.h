// morv-host's audio run: one effect instance per channel, driven as a host drives it. Each
// instance is made through the module's exports at the audio's sample rate, set up (restored,
// then given the user's parameters), started with the host's block length, fed block after
// block through Process, stopped and unloaded.
#pragma once

#include "EffectHost.h"
#include "InstanceSetUp.h"
#include "StateFile.h"
#include "WavFile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace host {

// What the effect can be run at: the sample rates of audio from telephone speech to 384 kHz
// studio files, and blocks up to 2^20 samples (the effect's work buffer takes 8 bytes a sample).
constexpr int MIN_SAMPLE_RATE = 8000;
constexpr int MAX_SAMPLE_RATE = 384000;
constexpr int MIN_BLOCK = 1;
constexpr int MAX_BLOCK = 1 << 20;

// A line for a sample rate or a block length outside those, or empty; `what` names its source.
std::string SampleRateProblem(long long rate, const std::string& what);
std::string BlockLengthProblem(long long block, const std::string& what);

struct AudioRunConfig {
    HostRecorder::Settings settings;  // the block length; the sample rate of the test signal
    bool loadState = false;           // restore `state` before the parameters are set
    SavedState state;
    std::vector<ParameterSetting> parameters;  // in this order, after the restore
    std::string inPath;   // empty: the test signal
    std::string outPath;  // empty: nothing written
};

// What the run found out.
struct AudioRunResult {
    int latency = -1;       // samples, from the effect's "Delay (Sample)" line; -1 without one
    double reportedDelay = 0.0;  // the number on that line
    std::vector<std::string> statusBefore;  // "Current Value" of each instance before the run
    std::vector<std::string> status;        // and after it
    size_t clipped = 0;  // PCM samples of the written file clipped to the format's range
};

constexpr int TEST_SIGNAL_SECONDS = 2;
constexpr double TEST_SIGNAL_HERTZ = 1000.0;

// Uniform noise at a quarter of full scale plus a sine at half of full scale, one channel of
// 32-bit float at `sampleRate`.
WavAudio TestSignal(int sampleRate);
// The test signal in words, as the summary names it.
std::string TestSignalName();

// What every instance of the run is given: config.state when it is loaded, then
// config.parameters. The plan points into `config`.
InstancePlan PlanForRun(const AudioRunConfig& config);

// The audio of config.inPath, read whole, or the test signal at the configured rate. False,
// with a line in *error, when the file cannot be read.
bool LoadAudioInput(const AudioRunConfig& config, WavAudio* input, std::string* error);

// Runs `input` through one instance per channel; `output` gets the same format, rate and
// length. False, with a line in *error, when the audio has no channels, its sample rate or the
// block length is outside what the effect can be run at, or the module gives no instance. Each
// host call and what it brought go to `trace` when it is not null.
bool ProcessAudio(EffectModule& module, const AudioRunConfig& config, const WavAudio& input, WavAudio* output,
                  AudioRunResult* result, std::string* error, std::FILE* trace);

// Reads the input (LoadAudioInput), processes it and writes config.outPath when given. False,
// with a line in *error, on failure; a failed write leaves an existing output file as it was.
bool RunAudio(EffectModule& module, const AudioRunConfig& config, AudioRunResult* result, std::string* error,
              std::FILE* trace);

// "16-bit PCM", "32-bit float (extensible)", ...
const char* FormatName(const WavAudio& audio);

}  // namespace host
