// morv-host.exe run as a user runs it: outputs that would replace an input of another kind,
// folders given as inputs, a state saved at another rate, and the turn the summary measures.
#include "AudioFiles.h"
#include "EarlierStateFiles.h"
#include "HostProgram.h"
#include "HostRecords.h"
#include "StateFile.h"
#include "SummaryLines.h"
#include "WavFile.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using host::SampleFormat;
using host::WavAudio;

constexpr int LATENCY = 59;
constexpr double PI = 3.14159265358979323846;

WavAudio Sines(int rate, size_t frames, std::initializer_list<double> hertz)
{
    WavAudio audio;
    audio.format = SampleFormat::Float64;
    audio.sampleRate = rate;
    audio.channels.assign(1, std::vector<double>(frames, 0.0));
    for (double f : hertz)
        for (size_t k = 0; k < frames; ++k)
            audio.channels[0][k] += 0.2 * std::sin(2.0 * PI * f * static_cast<double>(k) / rate + 0.3);
    return audio;
}

std::map<std::string, Bytes> Contents(const TestFolder& folder)
{
    std::map<std::string, Bytes> files;
    for (const std::string& name : folder.Files())
        files[name] = ReadBytes(folder.Path(name));
    return files;
}

// ---- Outputs against inputs. ----

// Each is refused before any work: status 2, the one line, nothing on standard output, and
// every file as it was.
TEST(HostStateAndSummary, AnOutputNeverReplacesAnInputOfAnotherKind)
{
    TestFolder folder("morv-host-outputs-inputs");
    const std::string in = folder.Path("in.wav"), state = folder.Path("s.bin"), link = folder.Path("link.wav");
    WriteAudio(in, Sines(48000, 4800, {1000.0}));
    ASSERT_EQ(0u, RunHostProgram("--save-state " + Quoted(state)).status);
    ASSERT_TRUE(CreateHardLinkA(link.c_str(), in.c_str(), nullptr));
    const std::string sub = folder.Path("sub");
    CreateDirectoryA(sub.c_str(), nullptr);
    struct Case {
        std::string arguments;
        std::string line;
    };
    const Case cases[] = {
        {"--in " + Quoted(in) + " --panel-image " + Quoted(in),
         "--panel-image names the file of --in, " + in + "; only --out may replace it"},
        {"--in " + Quoted(in) + " --save-state " + Quoted(in),
         "--save-state names the file of --in, " + in + "; only --out may replace it"},
        {"--load-state " + Quoted(state) + " --out " + Quoted(state),
         "--out names the file of --load-state, " + state + "; only --save-state may replace it"},
        {"--load-state " + Quoted(state) + " --panel-image " + Quoted(state),
         "--panel-image names the file of --load-state, " + state + "; only --save-state may replace it"},
        {"--in " + Quoted(link) + " --panel-image " + Quoted(in),
         "--panel-image names the file of --in, " + link + "; only --out may replace it"},
        {"--in " + Quoted(sub) + " --out " + Quoted(folder.Path("out.wav")), "--in: " + sub + " is a folder"},
        {"--load-state " + Quoted(sub) + " --out " + Quoted(folder.Path("out.wav")),
         "--load-state: " + sub + " is a folder"},
    };
    const std::map<std::string, Bytes> before = Contents(folder);
    for (const Case& c : cases) {
        const HostRun run = RunHostProgram(c.arguments);
        EXPECT_EQ(2u, run.status) << c.line;
        EXPECT_EQ("morv-host: " + c.line + "\n", run.err);
        EXPECT_EQ("", run.out) << c.line;
        EXPECT_EQ(before, Contents(folder)) << c.line;
    }
    RemoveDirectoryA(sub.c_str());

    // A state replaces the state it was loaded from.
    const HostRun run = RunHostProgram("--load-state " + Quoted(state) + " --angle 30 --save-state " + Quoted(state));
    ASSERT_EQ(0u, run.status) << run.err;
    host::SavedState saved;
    std::string error;
    ASSERT_TRUE(host::ReadStateFile(state, &saved, &error)) << error;
    double angle = 0.0;
    for (const host::ParameterValue& value : saved.parameters)
        if (value.id == host::kParamAngle)
            std::memcpy(&angle, value.bytes.data(), sizeof angle);
    EXPECT_EQ(30.0, angle);
}

// ---- A state and the sample rate. ----

// Saved at 48 kHz and loaded for an 8 kHz file, a state puts its values in force and the
// effect designs them for 8 kHz: the output is that of a run given the values at 8 kHz. A file
// that records no rate still hands its 48 kHz filter over, which sounds otherwise.
TEST(HostStateAndSummary, AStateSavedAtAnotherRateIsDesignedAnew)
{
    TestFolder folder("morv-host-state-rate");
    const std::string state = folder.Path("s48.bin");
    WriteAudio(folder.Path("in48.wav"), Sines(48000, 4800, {1000.0}));
    WriteAudio(folder.Path("in8.wav"), Sines(8000, 16000, {300.0, 2500.0, 3000.0}));
    const std::string in8 = " --in " + Quoted(folder.Path("in8.wav"));
    ASSERT_EQ(0u, RunHostProgram("--in " + Quoted(folder.Path("in48.wav")) +
                                 " --angle -120 --freq 2500 --q 1.5 --save-state " + Quoted(state))
                      .status);
    host::SavedState saved;
    std::string error;
    ASSERT_TRUE(host::ReadStateFile(state, &saved, &error)) << error;
    EXPECT_EQ(48000u, saved.sampleRate);

    const HostRun given = RunHostProgram(in8 + " --angle -120 --freq 2500 --q 1.5 --out " + Quoted(folder.Path("given.wav")));
    ASSERT_EQ(0u, given.status) << given.err;
    const HostRun loaded = RunHostProgram(in8 + " --load-state " + Quoted(state) + " --out " +
                                          Quoted(folder.Path("loaded.wav")));
    ASSERT_EQ(0u, loaded.status) << loaded.err;
    EXPECT_EQ("morv-host: note: " + state +
                  " was saved at 48000 Hz: at 8000 Hz its values are set and the effect designs their filter anew, "
                  "not restored from it\n",
              loaded.err);
    EXPECT_EQ("1767.8 - 3535.5 Hz", SummaryLine(given.out, "Band")) << "a filter at 8000 Hz";
    EXPECT_EQ(ReadBytes(folder.Path("given.wav")), ReadBytes(folder.Path("loaded.wav")));
    for (const char* label : {"Angle", "Central Freq", "Q Factor", "Bypass", "Band", "Measured", "Effect"})
        EXPECT_EQ(SummaryLine(given.out, label), SummaryLine(loaded.out, label)) << label;

    const std::string noRate = folder.Path("s-no-rate.bin");
    WriteBytes(noRate, EncodeStateFileVersion2(saved));
    const HostRun old = RunHostProgram(in8 + " --load-state " + Quoted(noRate) + " --out " +
                                       Quoted(folder.Path("old.wav")));
    ASSERT_EQ(0u, old.status) << old.err;
    EXPECT_EQ("morv-host: note: " + noRate +
                  " is a state file of version 2 and holds no sample rate: its filter is restored as it was designed\n",
              old.err);
    EXPECT_NE(ReadBytes(folder.Path("given.wav")), ReadBytes(folder.Path("old.wav")));
}

// ---- The measured turn. ----

// The phase of `out` against `in` 59 samples late at `hertz`, in Angle's sense (a lag), in
// degrees, over the second half, where the filter has settled.
double TurnInTheAudio(const WavAudio& in, const WavAudio& out, double hertz)
{
    const std::vector<double>& x = in.channels.at(0);
    const std::vector<double>& y = out.channels.at(0);
    std::complex<double> input = 0.0, output = 0.0;
    for (size_t k = y.size() / 2; k < y.size(); ++k) {
        const std::complex<double> wave = std::polar(1.0, -2.0 * PI * hertz * static_cast<double>(k) / in.sampleRate);
        input += x[k - LATENCY] * wave;
        output += y[k] * wave;
    }
    return -std::arg(output / input) * 180.0 / PI;
}

// The Measured line tells the turn that the audio gets at Central Freq, in Angle's sense: a
// sine there comes out turned by what the line says.
TEST(HostStateAndSummary, TheMeasuredTurnIsTheTurnOfTheAudio)
{
    TestFolder folder("morv-host-measured");
    struct Case {
        const char* arguments;
        double hertz;
        const char* measured;  // null: only compared with the audio
    };
    for (const Case& c : {Case{"--angle -120 --freq 2500 --q 1.5", 2500.0, "-90.9 deg at 2500 Hz"},
                          Case{"--angle 120 --freq 2500 --q 1.5", 2500.0, nullptr},
                          Case{"", 1000.0, nullptr}, Case{"--angle 150 --freq 400 --q 0.7", 400.0, nullptr},
                          Case{"--angle 170 --freq 12000 --q 1", 12000.0, nullptr}}) {
        const WavAudio in = Sines(48000, 48000, {c.hertz});
        WriteAudio(folder.Path("in.wav"), in);
        const HostRun run = RunHostProgram(std::string(c.arguments) + " --in " + Quoted(folder.Path("in.wav")) +
                                           " --out " + Quoted(folder.Path("out.wav")));
        ASSERT_EQ(0u, run.status) << run.err;
        const std::string measured = SummaryLine(run.out, "Measured");
        if (c.measured) {
            EXPECT_EQ(c.measured, measured);
        }
        const double turn = TurnInTheAudio(in, ReadAudio(folder.Path("out.wav")), c.hertz);
        EXPECT_NEAR(turn, std::stod(measured), 0.1) << c.arguments << ": " << measured;
        EXPECT_GT(std::fabs(turn), 20.0) << c.arguments;
        // The sentence says what the filter aims at and what it makes at the centre.
        EXPECT_NE(std::string::npos, SummaryLine(run.out, "Effect").find("(by " + measured + ")")) << run.out;
    }
}

// Where the filter makes no turn worth the name, the summary says why instead of claiming one.
// A band that holds no point of the design's grid gives a plain delay: the audio is the input
// 59 samples late.
TEST(HostStateAndSummary, NoTurnIsClaimedWhereThereIsNone)
{
    TestFolder folder("morv-host-no-turn");
    const WavAudio in = Sines(48000, 9600, {50.0, 300.0, 1000.0, 7000.0});
    WriteAudio(folder.Path("in.wav"), in);
    const std::string narrow = "the band is too narrow for the design at 48000 Hz";
    struct Case {
        const char* arguments;
        std::string measured;
        std::string effect;  // empty: not compared
        bool plainDelay;
    };
    const Case cases[] = {
        {"--angle 120 --freq 300 --q 8", "0.0 deg at 300 Hz: " + narrow,
         "leaves the phase as it was and delays the audio by 59 samples: " + narrow, true},
        {"--angle 120 --freq 50 --q 2", "0.0 deg at 50 Hz: " + narrow,
         "leaves the phase as it was and delays the audio by 59 samples: " + narrow, true},
        {"--bypass on", "0.0 deg at 1000 Hz: Bypass is on", "", true},
        {"--angle -30", "0.0 deg at 1000 Hz: no usable filter is in force", "", true},
        {"--angle 0", "0.0 deg at 1000 Hz", "", false},
    };
    for (const Case& c : cases) {
        const HostRun run = RunHostProgram(std::string(c.arguments) + " --in " + Quoted(folder.Path("in.wav")) +
                                           " --out " + Quoted(folder.Path("out.wav")));
        ASSERT_EQ(0u, run.status) << run.err;
        EXPECT_EQ(c.measured, SummaryLine(run.out, "Measured")) << c.arguments;
        if (!c.effect.empty()) {
            EXPECT_EQ(c.effect, SummaryLine(run.out, "Effect")) << c.arguments;
        }
        if (!c.plainDelay)
            continue;
        const WavAudio out = ReadAudio(folder.Path("out.wav"));
        ASSERT_EQ(in.Frames(), out.Frames());
        double worst = 0.0;
        for (size_t k = LATENCY; k < out.Frames(); ++k)
            worst = std::max(worst, std::fabs(out.channels[0][k] - in.channels[0][k - LATENCY]));
        EXPECT_LT(worst, 1e-12) << c.arguments;
    }
}

// The measurement has instances of its own: a restored filter that blows up when it runs
// leaves the readback's instance, and so the state it saves, as restored.
TEST(HostStateAndSummary, MeasuringLeavesTheSavedStateAlone)
{
    TestFolder folder("morv-host-measure-apart");
    // A usable filter by its flags whose recursion grows: b0 = a0 = 1, a1 = -1.5.
    std::vector<double> coefficients(122, 0.0);
    coefficients[0] = coefficients[61] = 1.0;
    coefficients[62] = -1.5;
    Bytes filter(976), angle(8), low(8), high(8);
    std::memcpy(filter.data(), coefficients.data(), filter.size());
    const double values[] = {PI / 4, 500.0, 2000.0};
    std::memcpy(angle.data(), &values[0], 8);
    std::memcpy(low.data(), &values[1], 8);
    std::memcpy(high.data(), &values[2], 8);
    host::SavedState grows;
    grows.sampleRate = 48000;
    grows.chunks = {angle, Bytes{0}, Bytes{1}, Bytes{0}, filter, low, high};
    std::string error;
    ASSERT_TRUE(host::WriteStateFile(folder.Path("grows.bin"), grows, &error)) << error;

    const HostRun run = RunHostProgram("--load-state " + Quoted(folder.Path("grows.bin")) + " --save-state " +
                                       Quoted(folder.Path("after.bin")));
    ASSERT_EQ(0u, run.status) << run.err;
    EXPECT_EQ("none: the filter became unstable while it was measured", SummaryLine(run.out, "Measured"));
    host::SavedState after;
    ASSERT_TRUE(host::ReadStateFile(folder.Path("after.bin"), &after, &error)) << error;
    EXPECT_EQ(grows.chunks[3], after.chunks[3]) << "the unstable flag";
    EXPECT_EQ(grows.chunks[4], after.chunks[4]) << "the coefficients";
}

}  // namespace
