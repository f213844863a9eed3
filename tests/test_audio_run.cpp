// The host's audio run through the real Morv.dll: outside the band the signal comes out
// unchanged in size and 59 samples late, inside it turned by the angle; Bypass gives the input
// 59 samples late to the sample; every channel has its own instance, set up the same way; the
// audio streams through in pieces, and a run can be stopped.
#include "AudioRun.h"
#include "TestSignal.h"
#include "ModuleFixture.h"
#include "TempPath.h"
#include "TestSignals.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 48000;
constexpr int LATENCY = 59;
constexpr double TWO_PI = 6.283185307179586;

std::vector<double> Sine(double hertz, double amplitude, size_t frames, double phase = 0.3)
{
    std::vector<double> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = amplitude * std::sin(TWO_PI * hertz * static_cast<double>(i) / RATE + phase);
    return samples;
}

host::WavAudio Audio(host::SampleFormat format, std::vector<std::vector<double>> channels)
{
    host::WavAudio audio;
    audio.format = format;
    audio.sampleRate = RATE;
    audio.channels = std::move(channels);
    return audio;
}

// The component of x[from .. from + count) at `hertz`.
std::complex<double> Component(const std::vector<double>& x, double hertz, size_t from, size_t count)
{
    std::complex<double> sum = 0.0;
    for (size_t n = from; n < from + count; ++n)
        sum += x[n] * std::polar(1.0, -TWO_PI * hertz * static_cast<double>(n) / RATE);
    return sum * (2.0 / count);
}

// The phase of the output at `hertz` against the input 59 samples late, in degrees.
double PhaseTurn(const std::vector<double>& in, const std::vector<double>& out, double hertz)
{
    const size_t from = RATE, count = RATE;  // the second second: settled, a whole number of periods
    const std::complex<double> late = Component(in, hertz, from - LATENCY, count) *
                                      std::polar(1.0, -TWO_PI * hertz * LATENCY / RATE);
    const std::complex<double> turned = Component(out, hertz, from, count);
    return std::arg(turned / late) * 180.0 / 3.14159265358979;
}

class AudioRun : public ModuleFixture {
protected:
    host::WavAudio Process(const host::WavAudio& input, const host::AudioRunConfig& config,
                           host::AudioRunResult* result = nullptr)
    {
        host::MemorySource source(input);
        host::MemorySink sink(source.Format());
        std::string error;
        EXPECT_TRUE(host::RunAudio(*module, config, source, &sink, result, &error, nullptr)) << error;
        return sink.audio;
    }

};

constexpr double AMPLITUDE = 0.5;
constexpr size_t FRAMES = 2 * RATE;

// Outside the band the output is the input 59 samples late, once the filter has settled.
// The band of the default design starts at 577 Hz, and a 90-degree step that close to 0 Hz
// is beyond a 59-sample delay: at 100 Hz the default design is 12 degrees off, so the low
// case moves the band up to 5 kHz.
struct OutsideCase {
    const char* name;
    double hertz;
    double centre;
};

class OutsideTheBand : public AudioRun, public testing::WithParamInterface<OutsideCase> {};

TEST_P(OutsideTheBand, DelayedBy59AndUnchangedInSize)
{
    const auto in = Sine(GetParam().hertz, AMPLITUDE, FRAMES);
    host::AudioRunConfig config;
    config.parameters = {{host::kParamCentralFreq, GetParam().centre}};
    host::AudioRunResult result;
    const auto out = Process(Audio(host::SampleFormat::Float64, {in}), config, &result).channels.at(0);
    ASSERT_EQ(out.size(), in.size());
    double worst = 0.0;
    for (size_t k = RATE; k < FRAMES; ++k)
        worst = std::max(worst, std::fabs(out[k] - in[k - LATENCY]));
    EXPECT_LT(worst, 0.03 * AMPLITUDE);  // under 1.7 degrees
    EXPECT_NEAR(Rms(out, RATE) / Rms(in, RATE), 1.0, 1e-6);
    EXPECT_EQ(result.latency, LATENCY);
    EXPECT_DOUBLE_EQ(result.reportedDelay, 59.0146);
}

INSTANTIATE_TEST_SUITE_P(Sines, OutsideTheBand,
                         testing::Values(OutsideCase{"TenKilohertz", 10000.0, 1000.0},
                                         OutsideCase{"FifteenKilohertz", 15000.0, 1000.0},
                                         OutsideCase{"HundredHertzBelowABandAt5k", 100.0, 5000.0},
                                         OutsideCase{"TwentyHertzBelowABandAt5k", 20.0, 5000.0}),
                         [](const testing::TestParamInfo<OutsideCase>& info) { return info.param.name; });

// Inside the band the output lags the input 59 samples late by the angle, within the design's
// accuracy at the band's centre.
struct InsideCase {
    const char* name;
    double hertz;
    double centre;
    double angle;  // NaN: the default
};

class InsideTheBand : public AudioRun, public testing::WithParamInterface<InsideCase> {};

TEST_P(InsideTheBand, TurnedByTheAngle)
{
    const InsideCase& c = GetParam();
    const auto in = Sine(c.hertz, AMPLITUDE, FRAMES);
    host::AudioRunConfig config;
    config.parameters = {{host::kParamCentralFreq, c.centre}};
    if (!std::isnan(c.angle))
        config.parameters.push_back({host::kParamAngle, c.angle});
    host::AudioRunResult result;
    const auto out = Process(Audio(host::SampleFormat::Float64, {in}), config, &result).channels.at(0);
    const double angle = std::isnan(c.angle) ? 90.0 : c.angle;
    EXPECT_NEAR(PhaseTurn(in, out, c.hertz), -angle, 10.0);
    EXPECT_NEAR(Rms(out, RATE) / Rms(in, RATE), 1.0, 1e-6);
    ASSERT_EQ(result.status.size(), 1u);
    EXPECT_EQ(result.status[0].find("WARNING"), std::string::npos) << result.status[0];
}

INSTANTIATE_TEST_SUITE_P(Sines, InsideTheBand,
                         testing::Values(InsideCase{"DefaultAngleAt1k", 1000.0, 1000.0, NAN},
                                         InsideCase{"ThirtyDegreesAt1k", 1000.0, 1000.0, 30.0},
                                         InsideCase{"DefaultAngleAt5k", 5000.0, 5000.0, NAN}),
                         [](const testing::TestParamInfo<InsideCase>& info) { return info.param.name; });

// Bypass through files: a 16-bit stereo file comes back in its format, 59 samples late to the
// sample, zeros first.
TEST_F(AudioRun, BypassThroughFilesIsExact)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> step(-32768, 32767);
    std::vector<std::vector<double>> channels(2, std::vector<double>(10007));
    for (auto& channel : channels)
        for (double& s : channel)
            s = step(random) / 32768.0;
    const std::string inPath = TempPath("morv-test-audio-in.wav"), outPath = TempPath("morv-test-audio-out.wav");
    std::string error;
    ASSERT_TRUE(host::WriteWavFile(inPath, Audio(host::SampleFormat::Pcm16, channels), &error)) << error;

    host::AudioRunConfig config;
    config.settings.blockSize = 100;
    config.parameters = {{host::kParamBypass, 1.0}};
    {
        host::WavFileSource source;
        ASSERT_TRUE(source.reader.Open(inPath, &error)) << error;
        host::WavFileSink sink;
        ASSERT_TRUE(sink.writer.Open(outPath, outPath, source.Format(), &error)) << error;
        host::AudioRunResult result;
        ASSERT_TRUE(host::RunAudio(*module, config, source, &sink, &result, &error, nullptr)) << error;
        EXPECT_EQ(10007u, result.frames);
        ASSERT_TRUE(sink.writer.Close(&error)) << error;
    }
    host::WavAudio out;
    ASSERT_TRUE(host::ReadWavFile(outPath, &out, &error)) << error;
    EXPECT_EQ(out.format, host::SampleFormat::Pcm16);
    EXPECT_EQ(out.sampleRate, RATE);
    ASSERT_EQ(out.channels.size(), 2u);
    for (size_t c = 0; c < 2; ++c) {
        ASSERT_EQ(out.channels[c].size(), channels[c].size());
        for (size_t k = 0; k < channels[c].size(); ++k)
            ASSERT_EQ(out.channels[c][k], k < LATENCY ? 0.0 : channels[c][k - LATENCY]) << c << ", " << k;
    }
    DeleteFileA(inPath.c_str());
    DeleteFileA(outPath.c_str());
}

// Each channel has an instance of its own, set up with the same parameters: a silent channel
// stays silent beside a loud one, and both report the angle that was set.
TEST_F(AudioRun, EveryChannelHasItsOwnInstance)
{
    host::AudioRunConfig config;
    config.parameters = {{host::kParamAngle, 30.0}};
    host::AudioRunResult result;
    const auto loud = Sine(1000.0, AMPLITUDE, FRAMES);
    const auto out =
        Process(Audio(host::SampleFormat::Float32, {std::vector<double>(FRAMES, 0.0), loud, loud}), config, &result);
    ASSERT_EQ(out.channels.size(), 3u);
    EXPECT_EQ(out.channels[0], std::vector<double>(FRAMES, 0.0));
    EXPECT_EQ(out.channels[1], out.channels[2]);
    EXPECT_NEAR(PhaseTurn(loud, out.channels[1], 1000.0), -30.0, 10.0);
    ASSERT_EQ(result.status.size(), 3u);
    for (const std::string& status : result.status)
        EXPECT_EQ(status.rfind("Angle 30.0 deg", 0), 0u) << status;
}

// The output does not depend on the host's block length.
TEST_F(AudioRun, BlockLengthDoesNotChangeTheOutput)
{
    const auto in = Sine(1000.0, AMPLITUDE, 20000);
    std::vector<double> first;
    for (const int block : {512, 1, 59, 4096}) {
        host::AudioRunConfig config;
        config.settings.blockSize = block;
        const auto out = Process(Audio(host::SampleFormat::Float64, {in}), config).channels.at(0);
        if (first.empty())
            first = out;
        else
            EXPECT_EQ(out, first) << block;
    }
}

TEST_F(AudioRun, UnusableRunsAreRefused)
{
    const auto audio = Audio(host::SampleFormat::Float64, {Sine(1000.0, AMPLITUDE, 1000)});
    for (const int block : {0, -1, 1 << 21}) {
        host::AudioRunConfig config;
        config.settings.blockSize = block;
        host::MemorySource source(audio);
        std::string error;
        EXPECT_FALSE(host::RunAudio(*module, config, source, nullptr, nullptr, &error, nullptr)) << block;
        EXPECT_FALSE(error.empty());
    }
    host::WavAudio slow = audio;
    slow.sampleRate = 4000;
    host::MemorySource source(slow);
    std::string error;
    EXPECT_FALSE(host::RunAudio(*module, host::AudioRunConfig{}, source, nullptr, nullptr, &error, nullptr));
    EXPECT_NE(error.find("4000 Hz"), std::string::npos) << error;
}

// Without an input file the host makes its own signal, as it is read.
TEST_F(AudioRun, TestSignalWithoutAnInput)
{
    host::TestSignal signal(RATE);
    host::MemorySink sink(signal.Format());
    std::string error;
    ASSERT_TRUE(host::RunAudio(*module, host::AudioRunConfig{}, signal, &sink, nullptr, &error, nullptr)) << error;
    const host::WavAudio& out = sink.audio;
    EXPECT_EQ(out.sampleRate, RATE);
    EXPECT_EQ(out.format, host::SampleFormat::Float32);
    ASSERT_EQ(out.channels.size(), 1u);
    EXPECT_EQ(out.Frames(), static_cast<size_t>(host::TEST_SIGNAL_SECONDS * RATE));
    const double rms = Rms(out.channels[0], RATE);
    EXPECT_GT(rms, 0.3);
    EXPECT_LT(rms, 0.5);
}

// The audio goes through in pieces of whole blocks: a long input, in blocks that do not divide
// it, comes out as the same input run in one go by the effect (HostedEffect::Run), and the
// run reports its progress piece by piece up to the whole length.
TEST_F(AudioRun, StreamsInPiecesAsOneRun)
{
    const size_t frames = 300007;
    const auto in = Sine(3000.0, AMPLITUDE, frames);
    host::AudioRunConfig config;
    config.settings.blockSize = 333;
    std::vector<uint64_t> told;
    host::MemorySource source(Audio(host::SampleFormat::Float64, {in}));
    host::MemorySink sink(source.Format());
    std::string error;
    ASSERT_TRUE(host::RunAudio(*module, config, source, &sink, nullptr, &error, nullptr,
                               [&](uint64_t done, uint64_t total) {
                                   EXPECT_EQ(frames, total);
                                   told.push_back(done);
                                   return true;
                               }))
        << error;
    ASSERT_GT(told.size(), 2u);
    EXPECT_EQ(frames, told.back());
    for (size_t i = 0; i + 1 < told.size(); ++i)
        EXPECT_EQ(0u, told[i] % 333) << i;
    host::HostedEffect whole(*module, config.settings);
    EXPECT_EQ(whole.Run(in), sink.audio.channels.at(0));
}

// A run told to stop stops after the piece it is in, with "interrupted", and writes no more.
TEST_F(AudioRun, ARunCanBeStopped)
{
    host::MemorySource source(Audio(host::SampleFormat::Float64, {Sine(1000.0, AMPLITUDE, 500000)}));
    host::MemorySink sink(source.Format());
    std::string error;
    host::AudioRunResult result;
    int pieces = 0;
    EXPECT_FALSE(host::RunAudio(*module, host::AudioRunConfig{}, source, &sink, &result, &error, nullptr,
                                [&](uint64_t, uint64_t) { return ++pieces < 2; }));
    EXPECT_EQ("interrupted", error);
    EXPECT_EQ(2, pieces);
    EXPECT_GT(sink.audio.Frames(), 0u);
    EXPECT_LT(sink.audio.Frames(), 500000u);
}

// A host's restore: the parameter values the effect registered go in through SetParameter
// first, then the chunks through LoadState, so the band, the marker and the filter follow the
// saved Central Freq and Q. The restored instance then saves what the saving one saved.
TEST_F(AudioRun, AStateSetsItsParametersBeforeItsChunks)
{
    host::HostedEffect saving(*module);
    host::InstancePlan given;
    given.parameters = {{host::kParamAngle, -120.0}, {host::kParamCentralFreq, 2500.0}, {host::kParamQFactor, 1.5}};
    const host::PreparationReport report = host::PrepareInstance(saving, given, nullptr);
    ASSERT_EQ(5u, report.registered.size());
    EXPECT_FALSE(report.filterFromState);
    const host::SavedState saved = host::SaveInstanceState(saving, report.registered, nullptr);
    ASSERT_EQ(4u, saved.parameters.size());
    ASSERT_EQ(7u, saved.chunks.size());

    host::HostedEffect restored(*module);
    const size_t before = restored.requests.size();
    host::InstancePlan fromState;
    fromState.state = &saved;
    const host::PreparationReport restoredReport = host::PrepareInstance(restored, fromState, nullptr);
    EXPECT_TRUE(restoredReport.notes.empty());
    EXPECT_TRUE(restoredReport.filterFromState);
    // Registration, then a notice per value set in the order saved, then the seven chunks.
    std::vector<int> changed;
    size_t firstChunk = 0, lastNotice = 0;
    for (size_t i = before; i < restored.requests.size(); ++i) {
        const host::Request& request = restored.requests[i];
        if (request.code == host::kParameterChanged && request.a != host::kParamCurrentValue) {
            changed.push_back(request.a);
            lastNotice = i;
        }
        if (request.code == host::kLoadChunk && firstChunk == 0)
            firstChunk = i;
    }
    EXPECT_EQ((std::vector<int>{host::kParamQFactor, host::kParamCentralFreq, host::kParamAngle, host::kParamBypass}),
              changed);
    EXPECT_LT(lastNotice, firstChunk);
    EXPECT_EQ(7u, host::CountRequests(restored.requests, host::kLoadChunk));
    EXPECT_EQ(2500.0, restored.GetDouble(host::kParamCentralFreq));
    EXPECT_EQ(1.5, restored.GetDouble(host::kParamQFactor));
    EXPECT_NEAR(-120.0, restored.GetDouble(host::kParamAngle), 1e-12);
    EXPECT_EQ(saving.GetText(host::kParamCurrentValue), restored.GetText(host::kParamCurrentValue));
    EXPECT_EQ(saved.chunks, host::SaveInstanceState(restored, restoredReport.registered, nullptr).chunks);

    // A parameter set after the restore redesigns: the filter is no longer the state's.
    host::HostedEffect changedAfter(*module);
    fromState.parameters = {{host::kParamQFactor, 2.0}};
    EXPECT_FALSE(host::PrepareInstance(changedAfter, fromState, nullptr).filterFromState);
}

// The channels of a run with a state are restored the same way: the output equals that of a
// run given the values directly.
TEST_F(AudioRun, ChannelsRestoredFromAStateSoundAsGiven)
{
    host::AudioRunConfig given;
    given.parameters = {{host::kParamAngle, -120.0}, {host::kParamCentralFreq, 2500.0}, {host::kParamQFactor, 1.5}};
    host::HostedEffect saving(*module);
    host::InstancePlan plan;
    plan.parameters = given.parameters;
    const host::PreparationReport report = host::PrepareInstance(saving, plan, nullptr);
    host::AudioRunConfig restored;
    restored.loadState = true;
    restored.state = host::SaveInstanceState(saving, report.registered, nullptr);
    const auto audio = Audio(host::SampleFormat::Float64, {Sine(2500.0, AMPLITUDE, 20000), Sine(300.0, 0.2, 20000)});
    EXPECT_EQ(Process(audio, given).channels, Process(audio, restored).channels);
}

}  // namespace
