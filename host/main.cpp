// morv-host: loads Morv.dll as a host does and drives one instance.
#include "EffectHost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
    std::puts("usage: morv-host [--module PATH] [--rate HZ] [--block N]");
}

}  // namespace

int main(int argc, char** argv)
{
    std::string modulePath = ModuleBesideProgram();
    host::HostedEffect::Settings settings;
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

    {
        host::HostedEffect effect(module, settings);
        std::printf("instance created at %d Hz, block %d; the host received:\n", settings.sampleRate,
                    settings.blockSize);
        for (const auto& request : effect.requests)
            std::printf("  %s\n", host::Describe(request).c_str());
    }
    std::puts("instance destroyed");
    return 0;
}
