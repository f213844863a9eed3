// morv-host: loads Morv.dll as a host does, drives one instance, then runs audio through it.
#include "AudioRun.h"
#include "EffectHost.h"
#include "PanelWindow.h"
#include "StateFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string ModuleBesideProgram()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string text(path);
    const size_t slash = text.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : text.substr(0, slash + 1)) + "Morv.dll";
}

void Usage()
{
    std::puts("usage: morv-host [--module PATH] [--rate HZ] [--block N]\n"
              "                 [--angle DEG] [--freq HZ] [--q Q] [--bypass on|off]\n"
              "                 [--load-state FILE] [--save-state FILE] [--panel-image FILE]\n"
              "                 [--in FILE.wav] [--out FILE.wav]\n"
              "The state is loaded first, then the parameters are set in the order given, read back\n"
              "and printed; the state is saved last. --panel-image writes a picture of the panel\n"
              "(PNG when FILE ends in .png, else BMP). Then the audio of --in (or a test signal) runs\n"
              "through one instance per channel, set up the same way; --out writes the result.");
}

double ParseNumber(const char* text, const char* option)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0') {
        std::fprintf(stderr, "morv-host: %s needs a number, not \"%s\"\n", option, text);
        std::exit(2);
    }
    return value;
}

// Prints the requests the host received from index `from` on, and returns the new count.
size_t PrintRequests(const host::HostedEffect& effect, size_t from)
{
    for (size_t i = from; i < effect.requests.size(); ++i)
        std::printf("  %s\n", host::Describe(effect.requests[i]).c_str());
    return effect.requests.size();
}

void PrintParameters(host::HostedEffect& effect)
{
    uint8_t bypass = 0;
    effect.GetParameter(host::kParamBypass, &bypass);
    std::printf("Angle:          %.17g\n", effect.GetDouble(host::kParamAngle));
    std::printf("Central Freq:   %.17g\n", effect.GetDouble(host::kParamCentralFreq));
    std::printf("Q Factor:       %.17g\n", effect.GetDouble(host::kParamQFactor));
    std::printf("Bypass:         %s\n", bypass == 1 ? "ON" : "OFF");
    std::printf("Current Value:  %s\n", effect.GetText(host::kParamCurrentValue).c_str());
}

// The audio run, with the state and parameters of the instance above.
int RunAudioFiles(host::EffectModule& module, const host::HostedEffect::Settings& settings,
                  const host::StateChunks* state, const std::vector<host::ParameterSetting>& sets,
                  const std::string& inPath, const std::string& outPath)
{
    host::AudioRunConfig config;
    config.settings = settings;
    config.loadState = state != nullptr;
    if (state)
        config.state = *state;
    config.parameters = sets;
    config.inPath = inPath;
    config.outPath = outPath;
    std::string error;
    if (!host::RunAudio(module, config, nullptr, &error, stdout)) {
        std::fprintf(stderr, "morv-host: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string modulePath = ModuleBesideProgram();
    host::HostedEffect::Settings settings;
    using Setting = host::ParameterSetting;
    std::vector<Setting> sets;  // in the order given; Bypass as 1 or 0
    std::string loadPath;
    std::string savePath;
    std::string imagePath;
    std::string inPath;
    std::string outPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "morv-host: %s needs a value\n", what);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--module")
            modulePath = next("--module");
        else if (arg == "--rate")
            settings.sampleRate = std::atoi(next("--rate"));
        else if (arg == "--block")
            settings.blockSize = std::atoi(next("--block"));
        else if (arg == "--angle")
            sets.push_back({host::kParamAngle, ParseNumber(next("--angle"), "--angle")});
        else if (arg == "--freq")
            sets.push_back({host::kParamCentralFreq, ParseNumber(next("--freq"), "--freq")});
        else if (arg == "--q")
            sets.push_back({host::kParamQFactor, ParseNumber(next("--q"), "--q")});
        else if (arg == "--bypass") {
            const std::string state = next("--bypass");
            if (state != "on" && state != "off") {
                std::fprintf(stderr, "morv-host: --bypass takes on or off, not \"%s\"\n", state.c_str());
                return 2;
            }
            sets.push_back({host::kParamBypass, state == "on" ? 1.0 : 0.0});
        } else if (arg == "--load-state")
            loadPath = next("--load-state");
        else if (arg == "--save-state")
            savePath = next("--save-state");
        else if (arg == "--panel-image")
            imagePath = next("--panel-image");
        else if (arg == "--in")
            inPath = next("--in");
        else if (arg == "--out")
            outPath = next("--out");
        else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "morv-host: unknown option %s\n", arg.c_str());
            Usage();
            return 2;
        }
    }

    host::EffectModule module(modulePath);
    if (!module.Loaded()) {
        std::fprintf(stderr, "morv-host: cannot load the effect module %s\n", modulePath.c_str());
        return 1;
    }

    char name[13] = {};
    int value = 0;
    int pins[2] = {0, 0};
    module.defProps(name, &value, pins);
    std::printf("module:  %s\nname:    %s\nvalue:   %d\npins:    %d in, %d out\n", modulePath.c_str(), name,
                value, pins[0], pins[1]);

    host::StateChunks loaded;
    if (!loadPath.empty()) {
        std::string error;
        if (!host::ReadStateFile(loadPath, &loaded, &error)) {
            std::fprintf(stderr, "morv-host: cannot load the state: %s\n", error.c_str());
            return 1;
        }
    }

    int status = 0;
    {
        host::HostedEffect effect(module, settings);
        std::printf("instance created at %d Hz, block %d; the host received:\n", settings.sampleRate,
                    settings.blockSize);
        size_t seen = PrintRequests(effect, 0);

        if (!loadPath.empty()) {
            effect.chunksToLoad.assign(loaded.begin(), loaded.end());
            effect.LoadState();
            effect.chunksToLoad.clear();
            std::printf("state loaded from %s (%zu chunks); the host received:\n", loadPath.c_str(),
                        loaded.size());
            seen = PrintRequests(effect, seen);
        }
        for (const Setting& set : sets) {
            if (set.id == host::kParamBypass) {
                uint8_t byte = set.value != 0.0 ? 1 : 0;
                effect.SetParameter(set.id, &byte);
                std::printf("set Bypass %s; the host received:\n", byte ? "ON" : "OFF");
            } else {
                effect.SetDouble(set.id, set.value);
                std::printf("set parameter %d to %.17g; the host received:\n", set.id, set.value);
            }
            seen = PrintRequests(effect, seen);
        }
        PrintParameters(effect);
        host::PumpMessages();  // the panel's window belongs to this thread

        if (!imagePath.empty()) {
            std::string error;
            if (host::SavePanelImage(effect.GetWindowHandle(), imagePath, &error)) {
                std::printf("panel image written to %s\n", imagePath.c_str());
            } else {
                std::fprintf(stderr, "morv-host: %s\n", error.c_str());
                status = 1;
            }
        }

        if (!savePath.empty()) {
            effect.savedChunks.clear();
            effect.SaveState();
            std::string error;
            if (host::WriteStateFile(savePath, effect.savedChunks, &error)) {
                std::printf("state saved to %s (%zu chunks)\n", savePath.c_str(), effect.savedChunks.size());
            } else {
                std::fprintf(stderr, "morv-host: cannot save the state: %s\n", error.c_str());
                status = 1;
            }
        }
    }
    std::puts("instance destroyed");
    if (status == 0)
        status = RunAudioFiles(module, settings, loadPath.empty() ? nullptr : &loaded, sets, inPath, outPath);
    return status;
}
