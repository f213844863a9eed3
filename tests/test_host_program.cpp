// morv-host.exe run as a user runs it: bad options refused before any work, a saved state that
// brings back every parameter, files written whole, the instance of the readback at the
// audio's rate, and a summary that says in plain words what the effect did.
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
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using host::SampleFormat;
using host::WavAudio;

constexpr int LATENCY = 59;

WavAudio Noise(SampleFormat format, int rate, size_t channels, size_t frames, double amplitude, unsigned seed)
{
    WavAudio audio;
    audio.format = format;
    audio.sampleRate = rate;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
    audio.channels.assign(channels, std::vector<double>(frames));
    for (auto& channel : audio.channels)
        for (double& sample : channel) {
            sample = uniform(random);
            if (format == SampleFormat::Pcm16)
                sample = std::round(sample * 32768.0) / 32768.0;
        }
    return audio;
}

void ExpectDelayedCopy(const WavAudio& in, const WavAudio& out)
{
    ASSERT_EQ(in.channels.size(), out.channels.size());
    for (size_t c = 0; c < in.channels.size(); ++c) {
        ASSERT_EQ(in.channels[c].size(), out.channels[c].size());
        for (size_t k = 0; k < in.channels[c].size(); ++k)
            ASSERT_EQ(k < LATENCY ? 0.0 : in.channels[c][k - LATENCY], out.channels[c][k]) << c << ", " << k;
    }
}

// ---- Bad options. ----

struct BadCase {
    const char* name;
    std::string arguments;  // {f} stands for the test's folder
    std::string line;       // the start of the one line on standard error, {f} likewise
};

std::string InFolder(std::string text, const std::string& folder)
{
    for (size_t at; (at = text.find("{f}")) != std::string::npos;)
        text.replace(at, 3, folder);
    return text;
}

// Each: exit status 2, one line on standard error that starts with its message, nothing on
// standard output, and no file written: the outputs named beside the bad option stay absent.
TEST(HostProgram, BadOptionsAreRefusedBeforeAnyWork)
{
    TestFolder folder("morv-host-bad-options");
    const std::string f = folder.Path("");
    WriteAudio(folder.Path("in.wav"), Noise(SampleFormat::Pcm16, 48000, 1, 1000, 0.5, 1));
    WriteAudio(folder.Path("in4k.wav"), Noise(SampleFormat::Pcm16, 4000, 1, 1000, 0.5, 1));
    WriteBytes(folder.Path("bad.wav"), Bytes(100, 'x'));
    WriteBytes(folder.Path("bad.bin"), Bytes{'n', 'o', 'p', 'e'});
    const std::vector<std::string> inputs = folder.Files();
    const std::string outputs = " --out \"{f}out.wav\" --save-state \"{f}s.bin\" --panel-image \"{f}p.png\"";
    const BadCase cases[] = {
        {"angle nan", "--angle nan" + outputs, "--angle needs a finite number, not \"nan\""},
        {"q nan", "--q nan" + outputs, "--q needs a finite number, not \"nan\""},
        {"freq inf", "--freq inf" + outputs, "--freq needs a finite number, not \"inf\""},
        {"angle abc", "--angle abc" + outputs, "--angle needs a finite number, not \"abc\""},
        {"rate 0", "--rate 0" + outputs, "--rate of 0 Hz is outside 8000 to 384000 Hz"},
        {"rate negative", "--rate -48000" + outputs, "--rate of -48000 Hz is outside 8000 to 384000 Hz"},
        {"block 0", "--block 0" + outputs, "--block of 0 samples is outside 1 to 1048576"},
        {"bypass maybe", "--bypass maybe" + outputs, "--bypass takes on or off, not \"maybe\""},
        {"unknown option", outputs + " --gain 3", "unknown option --gain"},
        {"out folder missing", "--out \"{f}missing\\out.wav\" --save-state \"{f}s.bin\"",
         "--out: the folder {f}missing does not exist"},
        {"state folder missing", "--save-state \"{f}missing\\s.bin\" --out \"{f}out.wav\"",
         "--save-state: the folder {f}missing does not exist"},
        {"picture folder missing", "--panel-image \"{f}missing\\p.png\" --out \"{f}out.wav\"",
         "--panel-image: the folder {f}missing does not exist"},
        {"two outputs one file", "--out \"{f}out.wav\" --panel-image \"{f}OUT.wav\"",
         "--out and --panel-image name the same file"},
        {"input missing", "--in \"{f}nothere.wav\"" + outputs, "--in: cannot open {f}nothere.wav: "},
        {"input not a wave file", "--in \"{f}bad.wav\"" + outputs, "--in: {f}bad.wav: not a RIFF file"},
        {"input rate too low", "--in \"{f}in4k.wav\"" + outputs,
         "{f}in4k.wav: its sample rate of 4000 Hz is outside 8000 to 384000 Hz"},
        {"rate against the input's", "--in \"{f}in.wav\" --rate 44100" + outputs,
         "--rate 44100 differs from the rate of {f}in.wav (48000 Hz)"},
        {"state missing", "--load-state \"{f}nothere.bin\"" + outputs, "--load-state: cannot open {f}nothere.bin: "},
        {"state damaged", "--load-state \"{f}bad.bin\"" + outputs, "--load-state: {f}bad.bin: truncated header"},
    };
    for (const BadCase& c : cases) {
        const HostRun run = RunHostProgram(InFolder(c.arguments, f));
        EXPECT_EQ(2u, run.status) << c.name;
        const std::string expected = "morv-host: " + InFolder(c.line, f);
        EXPECT_EQ(0u, run.err.compare(0, expected.size(), expected)) << c.name << ": " << run.err;
        EXPECT_EQ(1, std::count(run.err.begin(), run.err.end(), '\n')) << c.name << ": " << run.err;
        EXPECT_EQ("", run.out) << c.name;
        EXPECT_EQ(inputs, folder.Files()) << c.name;
    }
    // Every problem is told, one line each.
    const HostRun run = RunHostProgram("--q nan --angle abc --rate 0 --block 0");
    EXPECT_EQ(2u, run.status);
    EXPECT_EQ(4, std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
}

// A module that is missing, that is no module or that lacks the exports: one line with the
// reason. A missing file the user named is a bad option (2); the others fail the work (1).
TEST(HostProgram, ModuleFaultsAreTold)
{
    TestFolder folder("morv-host-module-faults");
    WriteBytes(folder.Path("text.dll"), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'u', 'l', 'e'});
    const std::string self = folder.Path("").substr(0, folder.Path("").size() - 1);
    const struct {
        std::string module;
        DWORD status;
        std::string line;
    } cases[] = {
        {"no-such-module.dll", 2, "--module: cannot load no-such-module.dll: not found"},
        {self, 2, "--module: " + self + " is a folder"},
        {folder.Path("text.dll"), 1, "cannot load the effect module " + folder.Path("text.dll") + ": not a valid module"},
        {"C:\\windows\\system32\\kernel32.dll", 1,
         "cannot load the effect module C:\\windows\\system32\\kernel32.dll: it lacks the exports LoadEffect, "
         "KYVELSDefProps, UnLoadEffect"},
    };
    for (const auto& c : cases) {
        const HostRun run = RunHostProgram("--module " + Quoted(c.module), false);
        EXPECT_EQ(c.status, run.status) << c.module;
        EXPECT_EQ("morv-host: " + c.line + "\n", run.err) << c.module;
        EXPECT_EQ("", run.out) << c.module;
    }
    const HostRun help = RunHostProgram("--help");
    EXPECT_EQ(0u, help.status);
    EXPECT_NE(std::string::npos, help.out.find("--rate HZ           sample rate of the test signal, 8000 to 384000"));
    EXPECT_NE(std::string::npos, help.out.find("--block N           samples per block, 1 to 1048576"));
}

// ---- Saved state. ----

// Saved at -120 degrees, 2500 Hz and Q 1.5, then loaded in a fresh run: the readback, the
// panel's picture and the audio are those of the run that was given the three values.
TEST(HostProgram, AStateBringsBackEveryParameter)
{
    TestFolder folder("morv-host-state");
    const std::string in = Quoted(folder.Path("in.wav"));
    WriteAudio(folder.Path("in.wav"), Noise(SampleFormat::Float64, 48000, 2, 20000, 0.5, 2));
    const HostRun given = RunHostProgram("--in " + in + " --angle -120 --freq 2500 --q 1.5 --save-state " +
                                         Quoted(folder.Path("s.bin")) + " --panel-image " +
                                         Quoted(folder.Path("given.bmp")) + " --out " + Quoted(folder.Path("given.wav")));
    ASSERT_EQ(0u, given.status) << given.err;
    const HostRun loaded = RunHostProgram("--in " + in + " --load-state " + Quoted(folder.Path("s.bin")) +
                                          " --panel-image " + Quoted(folder.Path("loaded.bmp")) + " --out " +
                                          Quoted(folder.Path("loaded.wav")));
    ASSERT_EQ(0u, loaded.status) << loaded.err;
    EXPECT_EQ("", loaded.err);
    EXPECT_EQ("2500 Hz", SummaryLine(loaded.out, "Central Freq"));
    for (const char* label : {"Angle", "Central Freq", "Q Factor", "Bypass", "Band", "Effect", "Latency"})
        EXPECT_EQ(SummaryLine(given.out, label), SummaryLine(loaded.out, label)) << label;
    EXPECT_EQ(ReadBytes(folder.Path("given.bmp")), ReadBytes(folder.Path("loaded.bmp")));
    EXPECT_EQ(ReadBytes(folder.Path("given.wav")), ReadBytes(folder.Path("loaded.wav")));

    // The defaults draw another picture and make other audio: the comparison above tells.
    ASSERT_EQ(0u, RunHostProgram("--in " + in + " --panel-image " + Quoted(folder.Path("defaults.bmp")) + " --out " +
                                 Quoted(folder.Path("defaults.wav")))
                      .status);
    EXPECT_NE(ReadBytes(folder.Path("given.bmp")), ReadBytes(folder.Path("defaults.bmp")));
    EXPECT_NE(ReadBytes(folder.Path("given.wav")), ReadBytes(folder.Path("defaults.wav")));

    // The file keeps the four values the effect registered, in its registration order.
    host::SavedState state;
    std::string error;
    ASSERT_TRUE(host::ReadStateFile(folder.Path("s.bin"), &state, &error)) << error;
    ASSERT_EQ(4u, state.parameters.size());
    const int ids[] = {host::kParamQFactor, host::kParamCentralFreq, host::kParamAngle, host::kParamBypass};
    const double values[] = {1.5, 2500.0, -120.0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ids[i], state.parameters[i].id);
        if (i < 3) {
            double value = 0.0;
            ASSERT_EQ(sizeof value, state.parameters[i].bytes.size());
            std::memcpy(&value, state.parameters[i].bytes.data(), sizeof value);
            EXPECT_EQ(values[i], value);
        }
    }
    EXPECT_EQ(Bytes{0}, state.parameters[3].bytes);
    EXPECT_EQ(7u, state.chunks.size());
}

// A state file of the first format still loads: its chunks restore Angle and Bypass, and a note
// says that it holds no parameter values, so Central Freq and Q Factor keep theirs.
TEST(HostProgram, AStateFileOfTheFirstFormatStillLoads)
{
    TestFolder folder("morv-host-state-first");
    ASSERT_EQ(0u, RunHostProgram("--angle -120 --freq 2500 --q 1.5 --bypass on --save-state " +
                                 Quoted(folder.Path("s.bin")))
                      .status);
    host::SavedState state;
    std::string error;
    ASSERT_TRUE(host::ReadStateFile(folder.Path("s.bin"), &state, &error)) << error;
    WriteBytes(folder.Path("first.bin"), EncodeStateFileVersion1(state.chunks));
    const HostRun run = RunHostProgram("--load-state " + Quoted(folder.Path("first.bin")));
    ASSERT_EQ(0u, run.status) << run.err;
    EXPECT_EQ("morv-host: note: " + folder.Path("first.bin") +
                  " is a state file of version 1 and holds no parameter values and no sample rate: Central Freq "
                  "and Q Factor keep their values\n",
              run.err);
    EXPECT_EQ("-120 deg", SummaryLine(run.out, "Angle"));
    EXPECT_EQ("1000 Hz", SummaryLine(run.out, "Central Freq"));
    EXPECT_EQ("1", SummaryLine(run.out, "Q Factor"));
    EXPECT_EQ("on", SummaryLine(run.out, "Bypass"));
}

// ---- Files written whole. ----

// An output that another program holds open cannot be replaced: the run fails with status 1,
// the old file stays as it was, and no temporary file is left beside it.
TEST(HostProgram, AFailedWriteLeavesTheOldFile)
{
    TestFolder folder("morv-host-failed-write");
    const Bytes old = {'o', 'l', 'd'};
    for (const char* option : {"--out", "--save-state", "--panel-image"}) {
        const std::string target = folder.Path("target.bin");
        WriteBytes(target, old);
        HANDLE held =
            CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        const HostRun run = RunHostProgram(std::string(option) + " " + Quoted(target));
        CloseHandle(held);
        EXPECT_EQ(1u, run.status) << option;
        EXPECT_NE(std::string::npos, run.err.find("cannot replace " + target)) << option << ": " << run.err;
        EXPECT_EQ(old, ReadBytes(target)) << option;
        EXPECT_EQ(std::vector<std::string>{"target.bin"}, folder.Files()) << option;
    }
}

// All three outputs of a run go in place together: one that cannot be replaced leaves the
// other two as they were too, and no temporary file behind.
TEST(HostProgram, AFailureAnywhereLeavesEveryOldOutput)
{
    TestFolder folder("morv-host-all-or-nothing");
    const Bytes old = {'o', 'l', 'd'};
    const std::vector<std::string> names = {"out.wav", "panel.png", "state.bin"};
    for (const std::string& held : names) {
        for (const std::string& name : names)
            WriteBytes(folder.Path(name), old);
        HANDLE file = CreateFileA(folder.Path(held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        const HostRun run = RunHostProgram("--out " + Quoted(folder.Path("out.wav")) + " --panel-image " +
                                           Quoted(folder.Path("panel.png")) + " --save-state " +
                                           Quoted(folder.Path("state.bin")));
        CloseHandle(file);
        EXPECT_EQ(1u, run.status) << held;
        EXPECT_NE(std::string::npos, run.err.find("cannot replace " + folder.Path(held))) << run.err;
        EXPECT_EQ(std::string::npos, run.out.find("State saved")) << run.out;
        EXPECT_EQ(std::string::npos, run.out.find("Panel picture")) << run.out;
        for (const std::string& name : names)
            EXPECT_EQ(old, ReadBytes(folder.Path(name))) << held << ": " << name;
        EXPECT_EQ(names, folder.Files()) << held;
    }
}

// The input streams into a temporary file, which replaces it at the end.
TEST(HostProgram, InputAndOutputMayBeOneFile)
{
    TestFolder folder("morv-host-in-place");
    const WavAudio in = Noise(SampleFormat::Pcm16, 48000, 2, 30011, 0.9, 3);
    WriteAudio(folder.Path("song.wav"), in);
    const std::string song = Quoted(folder.Path("song.wav"));
    const HostRun run = RunHostProgram("--in " + song + " --out " + song + " --bypass on");
    ASSERT_EQ(0u, run.status) << run.err;
    ExpectDelayedCopy(in, ReadAudio(folder.Path("song.wav")));
    EXPECT_EQ(std::vector<std::string>{"song.wav"}, folder.Files());
}

// ---- The readback at the audio's rate. ----

// Angle 45 at 1 kHz, Q 1 has a usable design at 48 kHz and none at 44.1 kHz. With a 44.1 kHz
// file the readback says what the channels then do: no filter, the audio passed through.
TEST(HostProgram, TheReadbackRunsAtTheInputsRate)
{
    TestFolder folder("morv-host-input-rate");
    struct Case {
        int rate;
        const char* header;
        const char* effect;
    };
    for (const Case& c : {Case{44100, "Morv at 44100 Hz, in blocks of 512 samples",
                               "passes the audio through unchanged, 59 samples late: the effect found no usable "
                               "filter for these settings (its status reads \"WARNING: Unstable Coefficients!\")"},
                          Case{48000, "Morv at 48000 Hz, in blocks of 512 samples",
                               "filters the audio: turns its phase towards 45 deg between 577.4 and 1732.1 Hz (by "
                               "44.5 deg at 1000 Hz) and delays it by 59 samples"}}) {
        const WavAudio in = Noise(SampleFormat::Float64, c.rate, 1, 20000, 0.5, 4);
        WriteAudio(folder.Path("in.wav"), in);
        const HostRun run = RunHostProgram("--in " + Quoted(folder.Path("in.wav")) + " --angle 45 --out " +
                                           Quoted(folder.Path("out.wav")));
        ASSERT_EQ(0u, run.status) << run.err;
        EXPECT_EQ(0u, run.out.find(std::string(c.header) + "\n")) << run.out;
        EXPECT_EQ(c.effect, SummaryLine(run.out, "Effect")) << c.rate;
        const WavAudio out = ReadAudio(folder.Path("out.wav"));
        if (c.rate == 44100) {
            EXPECT_EQ("none: no usable filter is in force", SummaryLine(run.out, "Band"));
            ExpectDelayedCopy(in, out);
        } else {
            EXPECT_EQ("577.4 - 1732.1 Hz", SummaryLine(run.out, "Band"));
            EXPECT_NE(out.channels[0][1000], in.channels[0][1000 - LATENCY]);
        }
    }
}

// ---- The summary. ----

struct SummaryCase {
    const char* name;
    std::string arguments;
    std::vector<std::pair<std::string, std::string>> lines;  // label, text
};

TEST(HostProgram, TheSummarySaysWhatTheEffectDid)
{
    const SummaryCase cases[] = {
        {"defaults",
         "",
         {{"Angle", "90 deg"},
          {"Central Freq", "1000 Hz"},
          {"Q Factor", "1"},
          {"Bypass", "off"},
          {"Band", "577.4 - 1732.1 Hz"},
          {"Input", "test signal (noise and a 1000 Hz sine): 1 channel, 96000 frames, 2 s, 32-bit float"},
          {"Effect", "filters the audio: turns its phase towards 90 deg between 577.4 and 1732.1 Hz (by 83.1 deg at "
                     "1000 Hz) and delays it by 59 samples"},
          {"Latency", "59 samples (1.229 ms)"},
          {"Output", "not written (--out FILE.wav writes it)"}}},
        {"values in their shortest form", "--angle 0.7 --freq 1234.5", {{"Angle", "0.7 deg"}, {"Central Freq", "1234.5 Hz"}}},
        {"clamped values",
         "--rate 44100 --freq 25000 --angle 200 --q 0.2",
         {{"Angle", "180 deg (asked 200, clamped by the effect)"},
          {"Central Freq", "20000 Hz (asked 25000, clamped by the effect)"},
          {"Q Factor", "0.5 (asked 0.2, clamped by the effect)"},
          {"Latency", "59 samples (1.338 ms)"}}},
        {"a rejected setting",
         "--angle -30",
         {{"Band", "none: no usable filter is in force"},
          {"Effect", "passes the audio through unchanged, 59 samples late: the effect found no usable filter for "
                     "these settings (its status reads \"WARNING: Unstable Coefficients!\")"}}},
        {"bypass",
         "--bypass on",
         {{"Bypass", "on"}, {"Effect", "bypassed: the audio passes through unchanged, 59 samples late"}}},
    };
    for (const SummaryCase& c : cases) {
        const HostRun run = RunHostProgram(c.arguments);
        ASSERT_EQ(0u, run.status) << c.name << ": " << run.err;
        EXPECT_EQ("", run.err) << c.name;
        for (const auto& line : c.lines)
            EXPECT_EQ(line.second, SummaryLine(run.out, line.first)) << c.name << ", " << line.first;
        // No request trace, no raw pointers, no 17-digit numbers such as 0.69999999999999996.
        EXPECT_EQ(std::string::npos, run.out.find("HOST_")) << c.name;
        EXPECT_EQ(std::string::npos, run.out.find("b=")) << c.name;
        EXPECT_EQ(std::string::npos, run.out.find("59.0146")) << c.name;
        EXPECT_EQ(std::string::npos, run.out.find("9999999")) << c.name;
        EXPECT_EQ(std::string::npos, run.out.find("0000001")) << c.name;
    }
    // The trace lists the set-up calls and what the effect asked, the summary after it.
    const HostRun traced = RunHostProgram("--trace --angle 30");
    ASSERT_EQ(0u, traced.status);
    for (const char* part : {"RegisterParameters; the host received:", "HOST_ADD_PARAMETER     ( 27) a=1",
                             "SetParameter Angle 30; the host received:", "\"Delay (Sample): 59.014600\"",
                             "channel 0: Start, 188 blocks, Stop"})
        EXPECT_NE(std::string::npos, traced.out.find(part)) << part;
    EXPECT_EQ("30 deg", SummaryLine(traced.out, "Angle"));
}

// A restored state that holds no usable filter, and one whose filter blows up in processing.
TEST(HostProgram, TheSummaryOfARestoredFilter)
{
    TestFolder folder("morv-host-restored-filter");
    ASSERT_EQ(0u, RunHostProgram("--angle -30 --save-state " + Quoted(folder.Path("rejected.bin"))).status);
    HostRun run = RunHostProgram("--load-state " + Quoted(folder.Path("rejected.bin")));
    ASSERT_EQ(0u, run.status) << run.err;
    EXPECT_EQ("passes the audio through unchanged, 59 samples late: the restored state holds no usable filter",
              SummaryLine(run.out, "Effect"));

    // A usable filter by its flags whose recursion grows: b0 = a0 = 1, a1 = -1.5.
    host::SavedState state;
    std::vector<double> coefficients(122, 0.0);
    coefficients[0] = 1.0;
    coefficients[61] = 1.0;
    coefficients[62] = -1.5;
    auto doubleBytes = [](double value) {
        Bytes bytes(sizeof value);
        std::memcpy(bytes.data(), &value, sizeof value);
        return bytes;
    };
    Bytes filter(976);
    std::memcpy(filter.data(), coefficients.data(), filter.size());
    state.chunks = {doubleBytes(3.14159265358979 / 4), Bytes{0}, Bytes{1}, Bytes{0}, filter, doubleBytes(500.0),
                    doubleBytes(2000.0)};
    std::string error;
    ASSERT_TRUE(host::WriteStateFile(folder.Path("grows.bin"), state, &error)) << error;
    run = RunHostProgram("--load-state " + Quoted(folder.Path("grows.bin")));
    ASSERT_EQ(0u, run.status) << run.err;
    EXPECT_EQ("500.0 - 2000.0 Hz", SummaryLine(run.out, "Band"));
    EXPECT_EQ("the filter turned its phase towards 45 deg between 500.0 and 2000.0 Hz until it became unstable in 1 of "
              "1 channel; from there on the audio passed through unchanged, 59 samples late",
              SummaryLine(run.out, "Effect"));
}

// 16-bit output that clips says how many samples; one that does not says so too.
TEST(HostProgram, ClippedSamplesAreCounted)
{
    TestFolder folder("morv-host-clipping");
    WavAudio square;
    square.format = SampleFormat::Pcm16;
    square.sampleRate = 48000;
    square.channels.assign(2, std::vector<double>(48000));
    for (size_t k = 0; k < 48000; ++k)
        square.channels[0][k] = square.channels[1][k] = (k / 24) % 2 ? 32767.0 / 32768.0 : -1.0;
    WriteAudio(folder.Path("square.wav"), square);
    const std::string in = " --in " + Quoted(folder.Path("square.wav")) + " --out " + Quoted(folder.Path("out.wav"));
    HostRun run = RunHostProgram(in);
    ASSERT_EQ(0u, run.status) << run.err;
    const std::string output = SummaryLine(run.out, "Output");
    const std::string expectedStart = folder.Path("out.wav") + ", 16-bit PCM, ";
    ASSERT_EQ(0u, output.find(expectedStart)) << output;
    const unsigned long clipped = std::stoul(output.substr(expectedStart.size()));
    EXPECT_GT(clipped, 0u);
    EXPECT_EQ(expectedStart + std::to_string(clipped) + " of 96000 samples clipped", output);
    // The file holds them at full scale: count the samples at either end of the range.
    const WavAudio out = ReadAudio(folder.Path("out.wav"));
    unsigned long atFullScale = 0;
    for (const auto& channel : out.channels)
        for (double sample : channel)
            atFullScale += sample == -1.0 || sample == 32767.0 / 32768.0;
    EXPECT_GE(atFullScale, clipped);

    run = RunHostProgram(in + " --bypass on");
    ASSERT_EQ(0u, run.status) << run.err;
    EXPECT_EQ(folder.Path("out.wav") + ", 16-bit PCM, no samples clipped", SummaryLine(run.out, "Output"));
}

}  // namespace
