#include "AudioRun.h"

#include "PanelWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

namespace host {

namespace {

constexpr unsigned TEST_SIGNAL_SEED = 1;
const char DELAY_LINE[] = "Delay (Sample):";

bool Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

double Rms(const std::vector<double>& samples)
{
    double sum = 0.0;
    for (double s : samples)
        sum += s * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / samples.size());
}

// The delay the effect announced on its last "Delay (Sample)" line; false without one.
bool ReportedDelay(const HostedEffect& effect, double* delay)
{
    bool found = false;
    for (const Request& request : effect.requests) {
        if (request.code != kMessage || request.text.compare(0, sizeof DELAY_LINE - 1, DELAY_LINE) != 0)
            continue;
        char* end = nullptr;
        const double value = std::strtod(request.text.c_str() + sizeof DELAY_LINE - 1, &end);
        if (end != request.text.c_str() + sizeof DELAY_LINE - 1 && std::isfinite(value)) {
            *delay = value;
            found = true;
        }
    }
    return found;
}

}  // namespace

std::string SampleRateProblem(long long rate, const std::string& what)
{
    if (rate >= MIN_SAMPLE_RATE && rate <= MAX_SAMPLE_RATE)
        return std::string();
    return what + " of " + std::to_string(rate) + " Hz is outside " + std::to_string(MIN_SAMPLE_RATE) + " to " +
           std::to_string(MAX_SAMPLE_RATE) + " Hz";
}

std::string BlockLengthProblem(long long block, const std::string& what)
{
    if (block >= MIN_BLOCK && block <= MAX_BLOCK)
        return std::string();
    return what + " of " + std::to_string(block) + " samples is outside " + std::to_string(MIN_BLOCK) + " to " +
           std::to_string(MAX_BLOCK);
}

const char* FormatName(const WavAudio& audio)
{
    switch (audio.format) {
    case SampleFormat::Pcm16: return audio.extensible ? "16-bit PCM (extensible)" : "16-bit PCM";
    case SampleFormat::Pcm24: return audio.extensible ? "24-bit PCM (extensible)" : "24-bit PCM";
    case SampleFormat::Float32: return audio.extensible ? "32-bit float (extensible)" : "32-bit float";
    case SampleFormat::Float64: return audio.extensible ? "64-bit float (extensible)" : "64-bit float";
    }
    return "?";
}

WavAudio TestSignal(int sampleRate)
{
    WavAudio audio;
    audio.format = SampleFormat::Float32;
    audio.sampleRate = sampleRate;
    const size_t frames = static_cast<size_t>(std::max(1, sampleRate)) * TEST_SIGNAL_SECONDS;
    std::vector<double> samples(frames);
    std::mt19937 random(TEST_SIGNAL_SEED);
    std::uniform_real_distribution<double> noise(-0.25, 0.25);
    const double step = 2.0 * 3.14159265358979 * TEST_SIGNAL_HERTZ / std::max(1, sampleRate);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = 0.5 * std::sin(step * static_cast<double>(i)) + noise(random);
    audio.channels.push_back(std::move(samples));
    return audio;
}

std::string TestSignalName()
{
    char name[80];
    std::snprintf(name, sizeof name, "test signal (noise and a %.0f Hz sine)", TEST_SIGNAL_HERTZ);
    return name;
}

InstancePlan PlanForRun(const AudioRunConfig& config)
{
    InstancePlan plan;
    plan.state = config.loadState ? &config.state : nullptr;
    plan.parameters = config.parameters;
    return plan;
}

bool LoadAudioInput(const AudioRunConfig& config, WavAudio* input, std::string* error)
{
    if (config.inPath.empty()) {
        *input = TestSignal(config.settings.sampleRate);
        return true;
    }
    return ReadWavFile(config.inPath, input, error);
}

bool ProcessAudio(EffectModule& module, const AudioRunConfig& config, const WavAudio& input, WavAudio* output,
                  AudioRunResult* result, std::string* error, std::FILE* trace)
{
    const int block = config.settings.blockSize;
    std::string problem = BlockLengthProblem(block, "the block length");
    if (problem.empty())
        problem = SampleRateProblem(input.sampleRate, "the audio's sample rate");
    if (!problem.empty())
        return Fail(error, problem);
    if (input.channels.empty())
        return Fail(error, "the audio has no channels");
    const size_t frames = input.Frames();
    HostRecorder::Settings settings = config.settings;
    settings.sampleRate = input.sampleRate;
    const InstancePlan plan = PlanForRun(config);

    AudioRunResult found;
    std::vector<std::unique_ptr<HostedEffect>> instances;
    for (size_t channel = 0; channel < input.channels.size(); ++channel) {
        instances.push_back(std::make_unique<HostedEffect>(module, settings));
        HostedEffect& effect = *instances.back();
        if (!effect.Effect())
            return Fail(error, "the module made no instance for channel " + std::to_string(channel));
        if (trace) {
            std::fprintf(trace, "channel %zu: LoadEffect at %d Hz, block %d; the host received:\n", channel,
                         settings.sampleRate, block);
            TraceRequests(trace, effect, 0);
        }
        PrepareInstance(effect, plan, trace);
        found.statusBefore.push_back(effect.GetText(kParamCurrentValue));
        if (trace)
            std::fprintf(trace, "channel %zu: Current Value before the run: %s\n", channel,
                         found.statusBefore.back().c_str());
    }

    if (ReportedDelay(*instances[0], &found.reportedDelay))
        found.latency = static_cast<int>(std::lround(found.reportedDelay));
    if (trace) {
        if (found.latency >= 0)
            std::fprintf(trace, "latency: %d samples (the effect reported \"%s %f\")\n", found.latency, DELAY_LINE,
                         found.reportedDelay);
        else
            std::fprintf(trace, "latency: not reported by the effect\n");
    }

    WavAudio processed;
    processed.format = input.format;
    processed.extensible = input.extensible;
    processed.channelMask = input.channelMask;
    processed.sampleRate = input.sampleRate;
    processed.channels.assign(input.channels.size(), std::vector<double>(frames, 0.0));

    std::vector<size_t> before;
    for (auto& effect : instances) {
        before.push_back(effect->requests.size());
        effect->Start();
    }
    // The host's own block memory: the effect reads the input pin and writes the output pin.
    std::vector<double> inBlock(block), outBlock(block);
    size_t blocks = 0;
    for (size_t at = 0; at < frames; at += block, ++blocks) {
        const int n = static_cast<int>(std::min<size_t>(block, frames - at));
        for (size_t channel = 0; channel < instances.size(); ++channel) {
            std::copy(input.channels[channel].begin() + at, input.channels[channel].begin() + at + n, inBlock.begin());
            Pin in{inBlock.data(), 2, 1, {}, n, block};
            Pin out{outBlock.data(), 2, 1, {}, n, block};
            Pin* inputs[1] = {&in};
            Pin* outputs[1] = {&out};
            instances[channel]->Process(inputs, outputs);
            std::copy(outBlock.begin(), outBlock.begin() + n, processed.channels[channel].begin() + at);
        }
        PumpMessages();  // between blocks, as a host's window thread keeps running
    }
    for (auto& effect : instances)
        effect->Stop();
    PumpMessages();  // the panels' windows belong to this thread

    for (size_t channel = 0; channel < instances.size(); ++channel) {
        HostedEffect& effect = *instances[channel];
        found.status.push_back(effect.GetText(kParamCurrentValue));
        if (trace) {
            std::fprintf(trace, "channel %zu: Start, %zu blocks, Stop; the host received:\n", channel, blocks);
            TraceRequests(trace, effect, before[channel]);
            std::fprintf(trace, "channel %zu: RMS in %.6f, out %.6f; Current Value after the run: %s\n", channel,
                         Rms(input.channels[channel]), Rms(processed.channels[channel]), found.status.back().c_str());
        }
    }
    instances.clear();
    if (trace)
        std::fprintf(trace, "instances unloaded\n");
    *output = std::move(processed);
    if (result)
        *result = std::move(found);
    return true;
}

bool RunAudio(EffectModule& module, const AudioRunConfig& config, AudioRunResult* result, std::string* error,
              std::FILE* trace)
{
    WavAudio input;
    if (!LoadAudioInput(config, &input, error))
        return false;
    WavAudio output;
    AudioRunResult found;
    if (!ProcessAudio(module, config, input, &output, &found, error, trace))
        return false;
    if (!config.outPath.empty() && !WriteWavFile(config.outPath, output, error, &found.clipped))
        return false;
    if (result)
        *result = std::move(found);
    return true;
}

}  // namespace host
