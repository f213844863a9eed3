// morv-host: loads Morv.dll as a host does and runs audio through it, one instance per
// channel. Every option and input is checked before any work; the summary says what the effect
// did; --trace lists the set-up calls to the effect and what it asked of the host, and sums up
// each channel's blocks. Every output is written beside its target and put in place only when
// the whole run has succeeded.
// Exit status: 0 done, 1 failed while working, 2 bad options or unreadable input files,
// 130 interrupted.
#include "AudioRun.h"
#include "CommandLine.h"
#include "EffectHost.h"
#include "Failure.h"
#include "InstancePreparation.h"
#include "Interruption.h"
#include "PanelWindow.h"
#include "ProgressLine.h"
#include "RunSummary.h"
#include "StateFile.h"
#include "TestSignal.h"
#include "TurnMeasurement.h"
#include "Utf8Path.h"
#include "WholeFile.h"

#include <windows.h>

#include <cstdio>
#include <memory>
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
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size())));
    const std::string text = host::Narrow(path);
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

// The inputs, checked before any work: the saved state, read whole, and the audio, opened.
struct Inputs {
    host::SavedState state;
    std::unique_ptr<host::WavFileSource> file;  // null: the test signal
    std::unique_ptr<host::TestSignal> signal;
    host::AudioSource& Audio() { return file ? static_cast<host::AudioSource&>(*file) : *signal; }
};

bool OpenInputs(const host::CommandLine& line, Inputs* inputs, std::vector<std::string>* problems)
{
    std::string error;
    if (!line.loadPath.empty() && !host::ReadStateFile(line.loadPath, &inputs->state, &error))
        problems->push_back("--load-state: " + error);
    if (line.inPath.empty()) {
        inputs->signal = std::make_unique<host::TestSignal>(line.sampleRate);
        return problems->empty();
    }
    inputs->file = std::make_unique<host::WavFileSource>();
    if (!inputs->file->reader.Open(line.inPath, &error)) {
        problems->push_back("--in: " + error);
        return false;
    }
    const int rate = inputs->file->Format().sampleRate;
    const std::string problem = host::SampleRateProblem(rate, line.inPath + ": its sample rate");
    if (!problem.empty())
        problems->push_back(problem);
    else if (line.rateGiven && line.sampleRate != rate)
        problems->push_back("--rate " + std::to_string(line.sampleRate) + " differs from the rate of " + line.inPath +
                            " (" + std::to_string(rate) + " Hz); the file runs at its own rate");
    return problems->empty();
}

// One line of the summary that waits until the outputs are in place.
using Written = std::pair<const char*, std::string>;

// The instance that answers the readback, saves the state and shows the panel, made at the
// rate the audio runs at and set up as each channel's instance is. Prints the settings and
// writes the panel picture and the state (their renames wait for the commit). False, with the
// reason told, when the module makes no instance or an output cannot be written.
bool RunReadback(host::EffectModule& module, const host::CommandLine& line, const host::AudioRunConfig& config,
                 const char* name, std::FILE* trace, host::RunSummary* run, std::vector<Written>* written)
{
    const host::InstancePlan plan = host::PlanForRun(config);
    host::SettingsSummary settings;
    settings.effectName = name;
    settings.sampleRate = config.settings.sampleRate;
    settings.blockSize = config.settings.blockSize;
    settings.asked = plan.parameters;
    settings.state = plan.state;
    settings.statePath = line.loadPath;

    host::HostedEffect effect(module, config.settings);
    if (!effect.Effect()) {
        Complain("the module made no instance");
        return false;
    }
    if (trace) {
        std::fprintf(trace, "LoadEffect at %d Hz, block %d; the host received:\n", config.settings.sampleRate,
                     config.settings.blockSize);
        host::TraceRequests(trace, effect, 0);
    }
    const host::PreparationReport report = host::PrepareInstance(effect, plan, trace);
    for (const std::string& note : report.notes)
        Note(line.loadPath + ": " + note);
    run->filterFromState = report.filterFromState;
    settings.readings = host::ReadBack(effect, report.registered);
    for (const host::ParameterReading& reading : settings.readings)
        if (reading.parameter.id == host::kParamBypass)
            run->bypass = reading.on;
    settings.turn = host::MeasureTurnAtCentre(module, config.settings, plan, trace);
    run->turn = settings.turn;
    host::PumpMessages();  // the panel's window belongs to this thread
    host::PrintSettings(stdout, settings);

    std::string error;
    if (!line.imagePath.empty()) {
        if (!host::SavePanelImage(effect.GetWindowHandle(), line.imagePath, &error)) {
            Complain(error);
            return false;
        }
        written->push_back({"Panel picture", line.imagePath});
    }
    if (!line.savePath.empty()) {
        const host::SavedState saved = host::SaveInstanceState(effect, report.registered, trace);
        if (!host::WriteStateFile(line.savePath, saved, &error)) {
            Complain("cannot save the state: " + error);
            return false;
        }
        written->push_back({"State saved", line.savePath});
    }
    return true;
}

// Streams the audio through the channels' instances, into a temporary beside --out when it
// is given; the progress shows on a console and an interruption stops the run.
bool RunChannels(host::EffectModule& module, const host::CommandLine& line, const host::AudioRunConfig& config,
                 host::AudioSource& source, std::FILE* trace, host::RunSummary* run, std::string* error)
{
    const host::AudioFormat& format = source.Format();
    host::ProgressLine progress;
    const host::RunProgress report = [&](uint64_t done, uint64_t total) {
        progress.Update(done, total, format.sampleRate);
        return !host::Interrupted();
    };
    if (line.outPath.empty())
        return host::RunAudio(module, config, source, nullptr, &run->result, error, trace, report);
    return host::WriteFileReplacing(line.outPath, [&](const std::string& temporary, std::string* why) {
        host::WavFileSink sink;
        if (!sink.writer.Open(temporary, line.outPath, format, why) ||
            !host::RunAudio(module, config, source, &sink, &run->result, why, trace, report))
            return false;
        run->clipped = sink.writer.Clipped();
        return sink.writer.Close(why);
    }, error);
}

// The module named by --module or beside the program, told on the trace; null, with the
// reason told, when it cannot serve.
std::unique_ptr<host::EffectModule> LoadModule(const host::CommandLine& line, std::FILE* trace, std::string* name)
{
    const std::string path = line.modulePath.empty() ? ModuleBesideProgram() : line.modulePath;
    auto module = std::make_unique<host::EffectModule>(path);
    if (!module->Loaded()) {
        Complain("cannot load the effect module " + path + ": " + module->problem);
        return nullptr;
    }
    char text[13] = {};
    int value = 0;
    int pins[2] = {0, 0};
    module->defProps(text, &value, pins);
    *name = text;
    if (trace)
        std::fprintf(trace, "module:  %s\nname:    %s\nvalue:   %d\npins:    %d in, %d out\n", path.c_str(), text,
                     value, pins[0], pins[1]);
    return module;
}

// After the audio: every output put in place and the rest of the summary, or, after a failure
// or an interruption, none of them and the reason. Returns the exit status.
int Finish(bool done, std::string error, const host::CommandLine& line, host::DeferredReplacements& outputs,
           host::RunSummary& run, const std::vector<Written>& written)
{
    if (done && host::Interrupted())
        done = host::Fail(&error, "interrupted");
    if (done && !outputs.Commit(&error))
        done = false;
    if (!done) {
        outputs.Discard();
        if (host::Interrupted()) {
            Complain("interrupted: no file was written");
            host::InterruptionHandled();
            return host::EXIT_INTERRUPTED;
        }
        Complain(error);
        if (!line.outPath.empty()) {
            run.outFailure = error;
            host::PrintOutput(stdout, run);
        }
        return EXIT_FAILED;
    }
    if (!line.outPath.empty()) {
        run.outPath = line.outPath;
        run.outFormat = run.input;
        run.outFormat.rf64 = host::NeedsRf64(run.input);
    }
    host::PrintRun(stdout, run);
    for (const Written& file : written)
        host::PrintLine(stdout, file.first, file.second);
    return EXIT_DONE;
}

int Run(const std::vector<std::string>& arguments)
{
    host::CommandLine line;
    std::vector<std::string> problems;
    if (host::ParseCommandLine(arguments, &line, &problems) && line.help) {
        std::fputs(host::UsageText().c_str(), stdout);
        return EXIT_DONE;
    }
    if (problems.empty()) {
        host::CheckInputPaths(line, &problems);
        host::CheckOutputPaths(line, &problems);
    }
    Inputs inputs;
    if (problems.empty())
        OpenInputs(line, &inputs, &problems);
    if (!problems.empty()) {
        for (const std::string& problem : problems)
            Complain(problem);
        return EXIT_USAGE;
    }
    host::WatchForInterruption();
    host::AudioSource& source = inputs.Audio();
    const host::AudioFormat format = source.Format();

    host::AudioRunConfig config;
    config.settings.sampleRate = format.sampleRate;  // the rate the audio runs at
    config.settings.blockSize = line.blockSize;
    config.parameters = line.parameters;
    config.loadState = !line.loadPath.empty();
    config.state = std::move(inputs.state);
    std::FILE* trace = line.trace ? stdout : nullptr;

    std::string name;
    const std::unique_ptr<host::EffectModule> module = LoadModule(line, trace, &name);
    if (!module)
        return EXIT_FAILED;
    if (config.loadState)
        for (const std::string& note : host::StateNotes(config.state, line.loadPath, config.settings.sampleRate))
            Note(note);

    host::DeferredReplacements outputs;
    host::RunSummary run;
    std::vector<Written> written;
    const bool readback = RunReadback(*module, line, config, name.c_str(), trace, &run, &written);
    if (trace)
        std::fprintf(trace, "instance unloaded\n");
    std::fflush(stdout);
    if (!readback)
        return EXIT_FAILED;

    if (trace)
        std::fprintf(trace, "audio: %s, %d channel(s), %llu frames at %d Hz, %s\n",
                     line.inPath.empty() ? "the test signal" : line.inPath.c_str(), format.channels,
                     static_cast<unsigned long long>(format.frames), format.sampleRate,
                     host::FormatName(format).c_str());
    run.input = format;
    run.inputName = line.inPath.empty() ? host::TestSignalName() : line.inPath;
    std::string error;
    const bool done = RunChannels(*module, line, config, source, trace, &run, &error);
    inputs = Inputs();  // closed: the input may be the output's target
    return Finish(done, error, line, outputs, run, written);
}

}  // namespace

int main()
{
    SetConsoleOutputCP(CP_UTF8);
    try {
        return Run(host::ProgramArguments());
    } catch (const std::bad_alloc&) {
        Complain("out of memory");
        return EXIT_FAILED;
    }
}
