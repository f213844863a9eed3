// morv-host's audio run: one effect instance per channel, driven as a host drives it. Each
// instance is made through the module's exports at the audio's sample rate, set up (restored,
// then given the user's parameters) and started with the host's block length; then the audio
// streams through: a piece is read, each channel's instance processes its samples block after
// block through Process, and the piece is written. Memory does not grow with the audio's length.
#pragma once

#include "AudioLimits.h"
#include "AudioStream.h"
#include "EffectHost.h"
#include "InstancePreparation.h"
#include "StateFile.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace host {

struct AudioRunConfig {
    HostRecorder::Settings settings;  // the block length; the sample rate of the test signal
    bool loadState = false;           // restore `state` before the parameters are set
    SavedState state;
    std::vector<ParameterSetting> parameters;  // in this order, after the restore
};

// What the run found out.
struct AudioRunResult {
    int latency = -1;       // samples, from the effect's "Delay (Sample)" line; -1 without one
    double reportedDelay = 0.0;  // the number on that line
    std::vector<std::string> statusBefore;  // "Current Value" of each instance before the run
    std::vector<std::string> status;        // and after it
    uint64_t frames = 0;                    // frames run through
};

// What every instance of the run is given: config.state when it is loaded, then
// config.parameters. The plan points into `config`.
InstancePlan PlanForRun(const AudioRunConfig& config);

// Told after each piece how many of the source's frames have run; false stops the run.
using RunProgress = std::function<bool(uint64_t done, uint64_t total)>;

// Runs `source` through one instance per channel into `sink` (none: the output is dropped).
// False, with a line in *error, when the audio has no channels, its sample rate or the block
// length is outside what the effect can be run at, the module gives no instance, reading or
// writing fails, or `progress` stops it ("interrupted"). Each host call and what it brought go
// to `trace` when it is not null.
bool RunAudio(EffectModule& module, const AudioRunConfig& config, AudioSource& source, AudioSink* sink,
              AudioRunResult* result, std::string* error, std::FILE* trace, const RunProgress& progress = nullptr);

}  // namespace host
