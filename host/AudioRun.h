// morv-host's audio run: one effect instance per channel, driven as a host drives it. Each
// instance is made through the module's exports, restored and set up, started with the host's
// block length, fed block after block through Process, stopped and unloaded.
#pragma once

#include "EffectHost.h"
#include "StateFile.h"
#include "WavFile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace host {

// One parameter as the host sets it; Bypass as 1 or 0.
struct ParameterSetting {
    int id;
    double value;
};

struct AudioRunConfig {
    HostRecorder::Settings settings;  // the block length; the sample rate of the test signal
    bool loadState = false;           // restore `state` before the parameters are set
    StateChunks state;
    std::vector<ParameterSetting> parameters;  // in this order, after the restore
    std::string inPath;   // empty: the test signal
    std::string outPath;  // empty: nothing written
};

// What the run found out.
struct AudioRunResult {
    int latency = -1;       // samples, from the effect's "Delay (Sample)" line; -1 without one
    double reportedDelay = 0.0;  // the number on that line
    std::vector<std::string> status;  // "Current Value" of each instance after the run
};

constexpr int TEST_SIGNAL_SECONDS = 2;
constexpr double TEST_SIGNAL_HERTZ = 1000.0;

// Uniform noise at a quarter of full scale plus a sine at half of full scale, one channel of
// 32-bit float at `sampleRate`.
WavAudio TestSignal(int sampleRate);

// Runs `input` through one instance per channel; `output` gets the same format, rate and
// length. False, with a line in *error, when the audio has no channels, the block length is
// outside 1 to 1048576 or the module gives no instance. What each instance asked of the host goes to `log` when it is not null.
bool ProcessAudio(EffectModule& module, const AudioRunConfig& config, const WavAudio& input, WavAudio* output,
                  AudioRunResult* result, std::string* error, std::FILE* log);

// Reads config.inPath (or makes the test signal), processes it and writes config.outPath
// when given, telling `log` what happened. False, with a line in *error, on failure.
bool RunAudio(EffectModule& module, const AudioRunConfig& config, AudioRunResult* result, std::string* error,
              std::FILE* log);

}  // namespace host
