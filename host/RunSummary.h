// What morv-host tells its user by default: the values in force, the band, what the effect
// does with the audio in plain words, the latency, the audio and where the files went.
#pragma once

#include "AudioRun.h"
#include "InstancePreparation.h"
#include "TurnMeasurement.h"

#include <cstdio>
#include <string>
#include <vector>

namespace host {

// A number as the summary shows it: at most 10 significant digits, no trailing zeros.
std::string ShownNumber(double value);

// The design in force as "Current Value" describes it.
struct DesignStatus {
    bool usable = false;  // false: "WARNING: Unstable Coefficients!" or a text not understood
    bool understood = false;
    double angle = 0.0;  // degrees, to one decimal
    double low = 0.0;    // Hz, to one decimal
    double high = 0.0;
};
DesignStatus ParseStatus(const std::string& text);

struct SettingsSummary {
    std::string effectName;
    int sampleRate = 0;
    int blockSize = 0;
    std::vector<ParameterReading> readings;    // of the instance after its set-up
    std::vector<ParameterSetting> asked;       // on the command line, in order
    const SavedState* state = nullptr;         // loaded, or null
    std::string statePath;
    MeasuredTurn turn;                         // at Central Freq
};

// The turn measured at Central Freq in words: "-90.9 deg at 2500 Hz", and why it is nothing
// where it is negligible.
std::string MeasuredInWords(const MeasuredTurn& turn, bool bypass, bool usable, int sampleRate);

// The header, the value of every parameter (with what was asked when the effect holds
// another), the band, the measured turn and the restored state.
void PrintSettings(std::FILE* out, const SettingsSummary& summary);

struct RunSummary {
    bool bypass = false;
    bool filterFromState = false;  // the filter in force came from a restored state
    MeasuredTurn turn;             // at Central Freq
    std::string inputName;         // the file, or a description of the test signal
    AudioFormat input;
    AudioRunResult result;
    std::string outPath;     // empty: not written
    AudioFormat outFormat;
    size_t clipped = 0;      // PCM samples of the written file clipped to the format's range
    std::string outFailure;  // why an output that was asked for is not written
};

// What the effect did with the audio, in plain words, without the trailing period.
std::string EffectInWords(const RunSummary& summary);

// The input, what the effect did, the latency and the output.
void PrintRun(std::FILE* out, const RunSummary& summary);

// The output line alone: where the audio went, or why it did not.
void PrintOutput(std::FILE* out, const RunSummary& summary);

// One summary line: the label, padded, then the text.
void PrintLine(std::FILE* out, const char* label, const std::string& text);

}  // namespace host
