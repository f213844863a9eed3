// morv-host: loads Morv.dll as a host does and runs audio through it, one instance per
// channel. Every option and input is checked before any work; the summary says what the effect
// did; --trace shows every call to the effect and what it asked of the host.
// Exit status: 0 done, 1 failed while working, 2 bad options or unreadable input files.
#include "AudioRun.h"
#include "CommandLine.h"
#include "EffectHost.h"
#include "InstanceSetUp.h"
#include "PanelWindow.h"
#include "RunSummary.h"
#include "StateFile.h"
#include "TurnMeasurement.h"

#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int EXIT_DONE = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

std::string ModuleBesideProgram()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string text(path);
    const size_t slash = text.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : text.substr(0, slash + 1)) + "Morv.dll";
}

void Complain(const std::string& line)
{
    std::fprintf(stderr, "morv-host: %s\n", line.c_str());
}

void Note(const std::string& line)
{
    std::fprintf(stderr, "morv-host: note: %s\n", line.c_str());
}

// The inputs, read whole before any work: the saved state and the audio.
struct Inputs {
    host::SavedState state;
    host::WavAudio audio;
};

bool ReadInputs(const host::CommandLine& line, const host::AudioRunConfig& config, Inputs* inputs,
                std::vector<std::string>* problems)
{
    std::string error;
    if (!line.loadPath.empty() && !host::ReadStateFile(line.loadPath, &inputs->state, &error))
        problems->push_back("--load-state: " + error);
    if (!host::LoadAudioInput(config, &inputs->audio, &error)) {
        problems->push_back("--in: " + error);
    } else if (!line.inPath.empty()) {
        const int rate = inputs->audio.sampleRate;
        const std::string problem = host::SampleRateProblem(rate, line.inPath + ": its sample rate");
        if (!problem.empty())
            problems->push_back(problem);
        else if (line.rateGiven && line.sampleRate != rate)
            problems->push_back("--rate " + std::to_string(line.sampleRate) + " differs from the rate of " +
                                line.inPath + " (" + std::to_string(rate) + " Hz); the file runs at its own rate");
    }
    return problems->empty();
}

int Run(int argc, char** argv)
{
    host::CommandLine line;
    std::vector<std::string> problems;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (host::ParseCommandLine(arguments, &line, &problems) && line.help) {
        std::fputs(host::UsageText().c_str(), stdout);
        return EXIT_DONE;
    }
    if (problems.empty()) {
        host::CheckInputPaths(line, &problems);
        host::CheckOutputPaths(line, &problems);
    }

    host::AudioRunConfig config;
    config.settings.sampleRate = line.sampleRate;
    config.settings.blockSize = line.blockSize;
    config.parameters = line.parameters;
    config.inPath = line.inPath;
    Inputs inputs;
    if (problems.empty())
        ReadInputs(line, config, &inputs, &problems);
    if (!problems.empty()) {
        for (const std::string& problem : problems)
            Complain(problem);
        return EXIT_USAGE;
    }
    config.loadState = !line.loadPath.empty();
    config.state = std::move(inputs.state);
    config.settings.sampleRate = inputs.audio.sampleRate;  // the rate the audio runs at
    std::FILE* trace = line.trace ? stdout : nullptr;

    const std::string modulePath = line.modulePath.empty() ? ModuleBesideProgram() : line.modulePath;
    host::EffectModule module(modulePath);
    if (!module.Loaded()) {
        Complain("cannot load the effect module " + modulePath);
        return EXIT_FAILED;
    }
    char name[13] = {};
    int value = 0;
    int pins[2] = {0, 0};
    module.defProps(name, &value, pins);
    if (trace)
        std::fprintf(trace, "module:  %s\nname:    %s\nvalue:   %d\npins:    %d in, %d out\n", modulePath.c_str(),
                     name, value, pins[0], pins[1]);
    if (config.loadState)
        for (const std::string& note : host::StateNotes(config.state, line.loadPath, config.settings.sampleRate))
            Note(note);

    // The instance that answers the readback, saves the state and shows the panel, made at the
    // rate the audio runs at and set up as each channel's instance is.
    const host::InstancePlan plan = host::PlanForRun(config);
    host::SettingsSummary settings;
    settings.effectName = name;
    settings.sampleRate = config.settings.sampleRate;
    settings.blockSize = config.settings.blockSize;
    settings.asked = plan.parameters;
    settings.state = plan.state;
    settings.statePath = line.loadPath;
    host::RunSummary run;
    int status = EXIT_DONE;
    {
        host::HostedEffect effect(module, config.settings);
        if (!effect.Effect()) {
            Complain("the module made no instance");
            return EXIT_FAILED;
        }
        if (trace) {
            std::fprintf(trace, "LoadEffect at %d Hz, block %d; the host received:\n", config.settings.sampleRate,
                         config.settings.blockSize);
            host::TraceRequests(trace, effect, 0);
        }
        const host::PreparationReport report = host::PrepareInstance(effect, plan, trace);
        for (const std::string& note : report.notes)
            Note(line.loadPath + ": " + note);
        run.filterFromState = report.filterFromState;
        settings.readings = host::ReadBack(effect, report.registered);
        for (const host::ParameterReading& reading : settings.readings)
            if (reading.parameter.id == host::kParamBypass)
                run.bypass = reading.on;
        settings.turn = host::MeasureTurnAtCentre(module, config.settings, plan, trace);
        run.turn = settings.turn;
        host::PumpMessages();  // the panel's window belongs to this thread
        host::PrintSettings(stdout, settings);

        if (!line.imagePath.empty()) {
            std::string error;
            if (host::SavePanelImage(effect.GetWindowHandle(), line.imagePath, &error)) {
                host::PrintLine(stdout, "Panel picture", line.imagePath);
            } else {
                Complain(error);
                status = EXIT_FAILED;
            }
        }
        if (!line.savePath.empty()) {
            const host::SavedState saved = host::SaveInstanceState(effect, report.registered, trace);
            std::string error;
            if (host::WriteStateFile(line.savePath, saved, &error)) {
                host::PrintLine(stdout, "State saved", line.savePath);
            } else {
                Complain("cannot save the state: " + error);
                status = EXIT_FAILED;
            }
        }
    }
    if (trace)
        std::fprintf(trace, "instance unloaded\n");
    std::fflush(stdout);
    if (status != EXIT_DONE)
        return status;

    if (trace) {
        const host::WavAudio& audio = inputs.audio;
        std::fprintf(trace, "audio: %s, %zu channel(s), %zu frames at %d Hz, %s\n",
                     line.inPath.empty() ? "the test signal" : line.inPath.c_str(), audio.channels.size(),
                     audio.Frames(), audio.sampleRate, host::FormatName(audio));
    }
    host::WavAudio output;
    std::string error;
    if (!host::ProcessAudio(module, config, inputs.audio, &output, &run.result, &error, trace)) {
        Complain(error);
        return EXIT_FAILED;
    }
    run.input = &inputs.audio;
    run.inputName = line.inPath.empty() ? host::TestSignalName() : line.inPath;
    if (!line.outPath.empty()) {
        if (!host::WriteWavFile(line.outPath, output, &error, &run.result.clipped)) {
            Complain(error);
            status = EXIT_FAILED;
        } else {
            run.outPath = line.outPath;
            run.outFormat = output.format;
            run.outFormatName = host::FormatName(output);
        }
    }
    host::PrintRun(stdout, run);
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        Complain("out of memory");
        return EXIT_FAILED;
    }
}
