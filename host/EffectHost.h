// A host that loads the effect module with LoadLibrary and drives instances only through the
// three exports and the raw virtual table, thiscall, as a host built by another compiler would.
#pragma once

#include "HostRecords.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace host {

using Bytes = std::vector<uint8_t>;

// One request that the effect made through the host callback.
struct Request {
    void* effect = nullptr;
    int code = 0;
    int a = 0;
    intptr_t b = 0;
    std::string text;  // HOST_MESSAGE
    Bytes paramDesc;   // HOST_ADD_PARAMETER: the 300-byte descriptor
    Bytes control;     // and its control record, when it has one
    Bytes chunk;       // HOST_SAVE_CHUNK: the bytes handed over
};

class EffectModule {
public:
    using LoadEffectFn = void*(__cdecl*)(void* callback, uint32_t context, HWND parent);
    using DefPropsFn = void(__cdecl*)(char* name, int* value, int* pins);
    using UnLoadEffectFn = int(__cdecl*)(void* effect);

    explicit EffectModule(const std::string& path);
    ~EffectModule();
    EffectModule(const EffectModule&) = delete;
    EffectModule& operator=(const EffectModule&) = delete;

    bool Loaded() const { return module != nullptr && loadEffect && defProps && unloadEffect; }
    HMODULE Handle() const { return module; }

    // Why the module is not Loaded(): "not found", "not a valid module", "cannot be loaded: ..."
    // or the exports it lacks; empty when it is.
    std::string problem;
    HMODULE module = nullptr;
    LoadEffectFn loadEffect = nullptr;
    DefPropsFn defProps = nullptr;
    UnLoadEffectFn unloadEffect = nullptr;
};

// Calls virtual slot `slot` of `object` with the thiscall convention.
template <class R, class... Args>
R CallSlot(void* object, int slot, Args... args)
{
    using Fn = R(__thiscall*)(void*, Args...);
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<Fn>(table[slot])(object, args...);
}

// The host side of the callback: answers the effect's requests and records them.
class HostRecorder {
public:
    struct Settings {
        int sampleRate = 48000;
        int blockSize = 512;
        HWND parent = nullptr;
        uint32_t context = 0;
    };

    explicit HostRecorder(const Settings& settings) : settings(settings) {}
    virtual ~HostRecorder();
    HostRecorder(const HostRecorder&) = delete;
    HostRecorder& operator=(const HostRecorder&) = delete;

    // The callback to hand to LoadEffect. Requests made while an instance is being created
    // reach the recorder between BeginCreate and EndCreate, on this thread.
    static void* Callback();
    void BeginCreate();
    void EndCreate(void* effect);
    void Forget();  // the instance is gone

    int OnRequest(void* effect, int code, int a, intptr_t b);

    // What the effect asked of the host, in order.
    std::vector<Request> requests;
    // Chunks from HOST_SAVE_CHUNK, and the chunks HOST_LOAD_CHUNK hands back in order.
    std::vector<Bytes> savedChunks;
    std::deque<Bytes> chunksToLoad;

    Settings settings;

protected:
    void* effect = nullptr;

private:
    HostRecorder* outer = nullptr;
};

class HostedEffect : public HostRecorder {
public:
    HostedEffect(EffectModule& module, const Settings& settings);
    HostedEffect(EffectModule& module) : HostedEffect(module, Settings{}) {}
    ~HostedEffect() override;  // UnLoadEffect

    void* Effect() const { return effect; }

    // The operations, by slot.
    void GetName(char* name) { CallSlot<void>(effect, kSlotGetName, name); }
    void Start() { CallSlot<void>(effect, kSlotStart); }
    int Process(Pin** inputs, Pin** outputs) { return CallSlot<int>(effect, kSlotProcess, inputs, outputs, 0); }
    void Stop() { CallSlot<void>(effect, kSlotStop); }
    bool GetPinName(int index, int direction, char* name) { return CallSlot<bool>(effect, kSlotGetPinName, index, direction, name); }
    void SetParameter(int id, void* value) { CallSlot<void>(effect, kSlotSetParameter, id, value, 0); }
    int GetParameter(int id, void* value) { return CallSlot<int>(effect, kSlotGetParameter, id, value); }
    int GetPinInfo(int direction, Pin* pin) { return CallSlot<int>(effect, kSlotGetPinInfo, 0, direction, pin); }
    HWND GetWindowHandle() { return CallSlot<HWND>(effect, kSlotGetWindowHandle); }
    void SaveState() { CallSlot<void>(effect, kSlotSaveState); }
    void LoadState() { CallSlot<void>(effect, kSlotLoadState); }
    void OnInfoChanged(int value, int item) { CallSlot<void>(effect, kSlotOnInfoChanged, value, item); }
    int StepParameter(int a, int b, int id, double* value) { return CallSlot<int>(effect, kSlotStepParameter, a, b, id, value); }
    void RegisterParameters() { CallSlot<void>(effect, kSlotRegisterParameters); }

    // Convenience over SetParameter and GetParameter.
    void SetDouble(int id, double value) { SetParameter(id, &value); }
    double GetDouble(int id);
    std::string GetText(int id);  // a 512-byte text parameter

    // Feeds `frames` samples of `in` to Process in blocks of the host's block size, into
    // `out`. Both hold a whole number of blocks, so every pin's capacity is real.
    void ProcessBlocks(double* in, double* out, size_t frames);

    // Runs `samples` through the effect between Start and Stop, in blocks of the host's
    // block size.
    std::vector<double> Run(const std::vector<double>& samples);

private:
    EffectModule& module;
};

// Counts of one code among the requests.
size_t CountRequests(const std::vector<Request>& requests, int code);

// A readable line for one request.
std::string Describe(const Request& request);

// Writes a line for each of the effect's requests from index `from` on, or "(nothing)", to
// `trace`; returns the new count.
size_t TraceRequests(std::FILE* trace, const HostedEffect& effect, size_t from);

}  // namespace host
