/*
 * Streams audio through one effect instance per channel, in pieces of whole blocks. RunAudio
 * checks the format, creates and prepares the instances, starts them, then loops: read interleaved
 * frames, split them by channel, process, merge the output into the same buffer and write it. Once
 * the instances are started, a failure leaves the loop rather than the function, so that each one
 * is stopped. The result is handed over only after a complete run.
 */
#include "AudioRun.h"

#include "Failure.h"
#include "PanelWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace host {

namespace {

const char DELAY_LINE[] = "Delay (Sample):";
// Samples (over all channels) read and written at a time: about 4 MB of buffers in all.
constexpr size_t PIECE_SAMPLES = 1 << 17;

// The delay the effect announced on its last "Delay (Sample)" line; false without one.
bool ReportedDelay(const HostedEffect& effect, double* delay)
{
    // The whole list is walked, so a later delay line overrides an earlier one.
    bool found = false;
    for (const Request& request : effect.requests) {
        // sizeof counts the terminating zero, so the prefix compared is 15 characters, not 16.
        if (request.code != kMessage || request.text.compare(0, sizeof DELAY_LINE - 1, DELAY_LINE) != 0)
            continue;
        char* end = nullptr;
        const double value = std::strtod(request.text.c_str() + sizeof DELAY_LINE - 1, &end);
        // When strtod finds no number it leaves end at the start of the text; such a line, or one
        // with an infinite value, keeps the delay found before it.
        if (end != request.text.c_str() + sizeof DELAY_LINE - 1 && std::isfinite(value)) {
            *delay = value;
            found = true;
        }
    }
    return found;
}

// One channel's share of a piece and the sums the trace reports.
struct ChannelRun {
    std::vector<double> in, out;
    double sumIn = 0.0, sumOut = 0.0;
};

double Rms(double sum, uint64_t count)
{
    // A source without frames reports 0 instead of dividing by zero.
    return count == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(count));
}

}  // namespace

InstancePlan PlanForRun(const AudioRunConfig& config)
{
    InstancePlan plan;
    // Only a pointer is kept, so config must outlive the plan.
    plan.state = config.loadState ? &config.state : nullptr;
    plan.parameters = config.parameters;
    return plan;
}

bool RunAudio(EffectModule& module, const AudioRunConfig& config, AudioSource& source, AudioSink* sink,
              AudioRunResult* result, std::string* error, std::FILE* trace, const RunProgress& progress)
{
    const AudioFormat& format = source.Format();
    const int block = config.settings.blockSize;
    std::string problem = BlockLengthProblem(block, "the block length");
    // The first problem found is the one reported; a bad block length hides a bad rate.
    if (problem.empty())
        problem = SampleRateProblem(format.sampleRate, "the audio's sample rate");
    if (!problem.empty())
        return Fail(error, problem);
    if (format.channels < 1)
        return Fail(error, "the audio has no channels");
    const size_t channels = static_cast<size_t>(format.channels);
    HostRecorder::Settings settings = config.settings;
    // The audio's own rate replaces the configured one, so the instances are made for the samples
    // they will receive.
    settings.sampleRate = format.sampleRate;
    const InstancePlan plan = PlanForRun(config);

    AudioRunResult found;
    std::vector<std::unique_ptr<HostedEffect>> instances;
    for (size_t channel = 0; channel < channels; ++channel) {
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
        // Read after the preparation and before Start, so it shows the state and parameters
        // already applied.
        found.statusBefore.push_back(effect.GetText(kParamCurrentValue));
        if (trace)
            std::fprintf(trace, "channel %zu: Current Value before the run: %s\n", channel,
                         found.statusBefore.back().c_str());
    }
    // The first instance speaks for all channels, which share the same settings and plan. Without
    // a delay line latency stays -1, which the trace below tests for.
    if (ReportedDelay(*instances[0], &found.reportedDelay))
        found.latency = static_cast<int>(std::lround(found.reportedDelay));
    if (trace) {
        if (found.latency >= 0)
            std::fprintf(trace, "latency: %d samples (the effect reported \"%s %f\")\n", found.latency, DELAY_LINE,
                         found.reportedDelay);
        else
            std::fprintf(trace, "latency: not reported by the effect\n");
    }

    // A piece is a whole number of blocks; each channel's buffers hold one piece, so the pins
    // always point at a block's worth of the host's memory.
    const size_t blockFrames = static_cast<size_t>(block);
    // With 2 channels and blocks of 512, 131072 / 2 / 512 = 128 blocks, a piece of 65536 frames. A
    // block of 1048576 divides to 0, and max raises that to one block.
    const size_t piece = blockFrames * std::max<size_t>(1, PIECE_SAMPLES / channels / blockFrames);
    std::vector<double> interleaved(piece * channels);
    std::vector<ChannelRun> runs(channels);
    for (ChannelRun& run : runs) {
        run.in.assign(piece, 0.0);
        run.out.assign(piece, 0.0);
    }
    // Each instance's request count before Start; the final trace begins there and does not repeat
    // what was printed at loading.
    std::vector<size_t> before;
    for (auto& effect : instances) {
        before.push_back(effect->requests.size());
        effect->Start();
    }
    bool ok = true;
    uint64_t blocks = 0;
    for (;;) {
        size_t got = 0;
        // Breaking out instead of returning lets the Stop loop below run for the instances already
        // started.
        if (!source.Read(interleaved.data(), piece, &got, error)) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        for (size_t c = 0; c < channels; ++c) {
            ChannelRun& run = runs[c];
            for (size_t frame = 0; frame < got; ++frame) {
                const double sample = interleaved[frame * channels + c];
                run.in[frame] = sample;
                run.sumIn += sample * sample;
            }
            instances[c]->ProcessBlocks(run.in.data(), run.out.data(), got);
            // The output can overwrite the interleaved buffer because this channel's input has
            // already been copied out, and the other channels' samples sit in other slots.
            for (size_t frame = 0; frame < got; ++frame) {
                const double sample = run.out[frame];
                interleaved[frame * channels + c] = sample;
                run.sumOut += sample * sample;
            }
        }
        // Rounds up to count a short last block: 1000 frames in blocks of 512 give (1000 + 511) /
        // 512 = 2.
        blocks += (got + blockFrames - 1) / blockFrames;
        found.frames += got;
        PumpMessages();  // between pieces, as a host's window thread keeps running
        if (sink && !sink->Write(interleaved.data(), got, error)) {
            ok = false;
            break;
        }
        // Asked after the write, so an interrupted run has already passed this piece to the sink.
        if (progress && !progress(found.frames, format.frames)) {
            ok = Fail(error, "interrupted");
            break;
        }
    }
    for (auto& effect : instances)
        effect->Stop();
    PumpMessages();  // the panels' windows belong to this thread
    // On failure *result stays untouched, and the vector's destructor releases the instances.
    if (!ok)
        return false;

    for (size_t channel = 0; channel < channels; ++channel) {
        HostedEffect& effect = *instances[channel];
        found.status.push_back(effect.GetText(kParamCurrentValue));
        if (trace) {
            std::fprintf(trace, "channel %zu: Start, %llu blocks, Stop; the host received:\n", channel,
                         static_cast<unsigned long long>(blocks));
            TraceRequests(trace, effect, before[channel]);
            std::fprintf(trace, "channel %zu: RMS in %.6f, out %.6f; Current Value after the run: %s\n", channel,
                         Rms(runs[channel].sumIn, found.frames), Rms(runs[channel].sumOut, found.frames),
                         found.status.back().c_str());
        }
    }
    // Cleared explicitly so that the trace line below is printed after the instances are gone.
    instances.clear();
    if (trace)
        std::fprintf(trace, "instances unloaded\n");
    if (result)
        *result = std::move(found);
    return true;
}

}  // namespace host
