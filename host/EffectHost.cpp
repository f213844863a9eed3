/*
 * Loads the effect module and runs its instances from the host's side. What an effect asks of the
 * host enters at Dispatch, which finds the recorder through a registry shared by all recorders and
 * hands the request to OnRequest, where it is answered and recorded. Until LoadEffect returns, the
 * instance's pointer is not in the registry, so BeginCreate and EndCreate must bracket that call.
 * Audio goes the other way: Run pads the samples and ProcessBlocks cuts them into pins for the
 * effect.
 */
#include "EffectHost.h"

#include "Utf8Path.h"
#include "WholeFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace host {

namespace {

// Instances by effect pointer; requests made inside LoadEffect, before the pointer is known,
// go to the instance being created on this thread.
std::map<void*, HostRecorder*>& Registry()
{
    static std::map<void*, HostRecorder*> instances;
    return instances;
}
thread_local HostRecorder* creating = nullptr;

int __cdecl Dispatch(void* effect, int code, int a, intptr_t b)
{
    // An unregistered pointer counts as the instance being created on this thread. When none is,
    // the request is answered 0 and recorded nowhere.
    auto& instances = Registry();
    auto found = instances.find(effect);
    HostRecorder* target = found != instances.end() ? found->second : creating;
    return target ? target->OnRequest(effect, code, a, b) : 0;
}

}  // namespace

EffectModule::EffectModule(const std::string& path)
{
    module = LoadLibraryW(Widen(path).c_str());
    if (!module) {
        // Read at once, since a later Windows call may overwrite the thread's error code.
        const DWORD code = GetLastError();
        if (code == ERROR_MOD_NOT_FOUND || code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            problem = "not found";
        else if (code == ERROR_BAD_EXE_FORMAT)
            problem = "not a valid module";
        else
            problem = "cannot be loaded: " + SystemErrorText(code);
        // The export pointers stay null, so Loaded() is false and the destructor has nothing to
        // free.
        return;
    }
    loadEffect = reinterpret_cast<LoadEffectFn>(reinterpret_cast<void*>(GetProcAddress(module, "LoadEffect")));
    defProps = reinterpret_cast<DefPropsFn>(reinterpret_cast<void*>(GetProcAddress(module, "KYVELSDefProps")));
    unloadEffect = reinterpret_cast<UnLoadEffectFn>(reinterpret_cast<void*>(GetProcAddress(module, "UnLoadEffect")));
    std::string missing;
    for (const auto& item : {std::make_pair(loadEffect != nullptr, "LoadEffect"),
                             std::make_pair(defProps != nullptr, "KYVELSDefProps"),
                             std::make_pair(unloadEffect != nullptr, "UnLoadEffect")})
        if (!item.first)
            missing += (missing.empty() ? "" : ", ") + std::string(item.second);
    // The module stays mapped even when an export is missing, and the destructor frees it. Without
    // the first and third exports the text ends in "LoadEffect, UnLoadEffect".
    if (!missing.empty())
        problem = "it lacks the exports " + missing;
}

EffectModule::~EffectModule()
{
    // This may unmap the effect's code, so each HostedEffect made from the module must be
    // destroyed first: its destructor still calls unloadEffect through its reference to the
    // module.
    if (module)
        FreeLibrary(module);
}

HostRecorder::~HostRecorder()
{
    Forget();
}

void* HostRecorder::Callback()
{
    return reinterpret_cast<void*>(&Dispatch);
}

void HostRecorder::BeginCreate()
{
    // The previous recorder is kept so that one creation can run inside another; EndCreate puts it
    // back. The calls must therefore nest like brackets.
    outer = creating;
    creating = this;
}

void HostRecorder::EndCreate(void* created)
{
    creating = outer;
    // A null pointer means that no instance was created; it is not registered, and Effect() then
    // returns null.
    effect = created;
    if (effect)
        Registry()[effect] = this;
}

void HostRecorder::Forget()
{
    // Clearing the pointer makes a second call harmless: the destructor of HostedEffect calls
    // this, and the base destructor calls it again.
    if (effect)
        Registry().erase(effect);
    effect = nullptr;
}

HostedEffect::HostedEffect(EffectModule& module, const Settings& settings)
    : HostRecorder(settings), module(module)
{
    // The base class is already built here, so OnRequest can answer from settings while LoadEffect
    // is still running. After a failed creation effect is null, and the slot calls, which read the
    // virtual table through it, must not be used.
    BeginCreate();
    void* created = module.loadEffect(Callback(), settings.context, settings.parent);
    EndCreate(created);
}

HostedEffect::~HostedEffect()
{
    if (!effect)
        return;
    // Unloading comes before Forget, so that requests the effect makes while it shuts down still
    // find this recorder in the registry.
    module.unloadEffect(effect);
    Forget();
}

int HostRecorder::OnRequest(void* caller, int code, int a, intptr_t b)
{
    // Text, descriptor, control and chunk are copied during the call, so the record doesn't depend
    // on the effect's memory afterwards. The field b keeps only the raw value, which may point
    // nowhere later.
    Request request;
    request.effect = caller;
    request.code = code;
    request.a = a;
    request.b = b;
    int answer = 0;
    switch (code) {
    case kGetInfo:
        answer = a == kInfoSampleRate ? settings.sampleRate : a == kInfoBlockSize ? settings.blockSize : 0;
        break;
    case kMessage:
        if (b)
            request.text = reinterpret_cast<const char*>(b);
        break;
    case kAddParameter:
        if (b) {
            const auto* desc = reinterpret_cast<const uint8_t*>(b);
            request.paramDesc.assign(desc, desc + kParamDescSize);
            // The descriptor holds the control's address as 32 bits; zero means there is no
            // control record.
            uint32_t control = 0;
            std::memcpy(&control, desc + kParamDescControlOffset, sizeof control);
            if (control) {
                const auto* record = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(control));
                // The record states its own size in the four bytes at offset 4. The copy is held
                // between 8 bytes, which cover that field, and kMaxControlSize: a stated 0 copies
                // 8 bytes, a stated 1000 copies 572.
                int32_t size = 0;
                std::memcpy(&size, record + 4, sizeof size);
                size = std::max<int32_t>(8, std::min<int32_t>(size, kMaxControlSize));
                request.control.assign(record, record + size);
            }
        }
        break;
    case kSaveChunk:
        if (b && a > 0) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(b);
            request.chunk.assign(bytes, bytes + a);
        }
        // An empty chunk is stored too, so savedChunks has one entry per save request and keeps
        // their order.
        savedChunks.push_back(request.chunk);
        break;
    case kLoadChunk:
        // Each request uses up one chunk, even when there is no buffer to fill. At most a bytes
        // are copied: a 100-byte chunk for a 64-byte buffer gives its first 64. A shorter chunk
        // leaves the rest of the buffer as it was, and so does an empty queue for the whole of it.
        if (!chunksToLoad.empty()) {
            Bytes chunk = std::move(chunksToLoad.front());
            chunksToLoad.pop_front();
            if (b && a > 0)
                std::memcpy(reinterpret_cast<void*>(b), chunk.data(),
                            std::min<size_t>(static_cast<size_t>(a), chunk.size()));
        }
        break;
    default:
        break;
    }
    requests.push_back(std::move(request));
    return answer;
}

double HostedEffect::GetDouble(int id)
{
    // Stays 0.0 if the effect writes nothing for this id.
    double value = 0.0;
    GetParameter(id, &value);
    return value;
}

std::string HostedEffect::GetText(int id)
{
    // One byte more than the parameter's 512, and strnlen stops at 512, so a text that fills the
    // whole field without a closing zero is still read within bounds.
    char text[513] = {};
    GetParameter(id, text);
    return std::string(text, strnlen(text, 512));
}

void HostedEffect::ProcessBlocks(double* in, double* out, size_t frames)
{
    // At least 1, or the loop below would never advance.
    const size_t block = static_cast<size_t>(std::max(1, settings.blockSize));
    for (size_t at = 0; at < frames; at += block) {
        // The last block may be short: 1000 frames in blocks of 512 give lengths 512 and 488. The
        // capacity stays 512 in both, which is why the buffers must reach to the end of a whole
        // block.
        const size_t n = std::min(block, frames - at);
        Pin inPin{in + at, 2, 1, {}, static_cast<int32_t>(n), static_cast<int32_t>(block)};
        Pin outPin{out + at, 2, 1, {}, static_cast<int32_t>(n), static_cast<int32_t>(block)};
        Pin* inputs[1] = {&inPin};
        Pin* outputs[1] = {&outPin};
        Process(inputs, outputs);
    }
}

std::vector<double> HostedEffect::Run(const std::vector<double>& samples)
{
    const size_t block = static_cast<size_t>(std::max(1, settings.blockSize));
    // Rounds up to whole blocks: 1000 samples in blocks of 512 give (1000 + 511) / 512 = 2 blocks,
    // 1024 samples. No samples give 0, and then Start and Stop run with no Process between them.
    const size_t whole = (samples.size() + block - 1) / block * block;
    std::vector<double> input(samples), output(whole, 0.0);
    input.resize(whole, 0.0);
    Start();
    ProcessBlocks(input.data(), output.data(), samples.size());
    Stop();
    // Drops the output that belongs to the padding, so the result is as long as the input.
    output.resize(samples.size());
    return output;
}

size_t CountRequests(const std::vector<Request>& requests, int code)
{
    return static_cast<size_t>(std::count_if(requests.begin(), requests.end(),
                                              [code](const Request& r) { return r.code == code; }));
}

std::string Describe(const Request& request)
{
    char line[400];
    const char* name = "request";
    switch (request.code) {
    case kCall2: name = "HOST_CALL_2"; break;
    case kCall3: name = "HOST_CALL_3"; break;
    case kGetInfo: name = "HOST_GET_INFO"; break;
    case kSaveChunk: name = "HOST_SAVE_CHUNK"; break;
    case kLoadChunk: name = "HOST_LOAD_CHUNK"; break;
    case kMessage: name = "HOST_MESSAGE"; break;
    case kAddParameter: name = "HOST_ADD_PARAMETER"; break;
    case kParameterChanged: name = "HOST_PARAMETER_CHANGED"; break;
    case kCall129: name = "HOST_CALL_129"; break;
    case kCall130: name = "HOST_CALL_130"; break;
    case kBeginUpdate: name = "HOST_BEGIN_UPDATE"; break;
    case kEndUpdate: name = "HOST_END_UPDATE"; break;
    }
    // The name column fits the longest name, HOST_PARAMETER_CHANGED, at 22 characters. This part
    // is far shorter than the buffer, so the space left for the additions below is positive; a
    // long message is cut to fit.
    int used = std::snprintf(line, sizeof line, "%-22s (%3d) a=%d b=%ld", name, request.code, request.a,
                             static_cast<long>(request.b));
    if (request.code == kMessage && used > 0)
        std::snprintf(line + used, sizeof line - used, "  \"%s\"", request.text.c_str());
    // The name is at the start of the descriptor. The precision stops reading after 60 bytes, even
    // if no zero comes before that.
    if (request.code == kAddParameter && request.paramDesc.size() == kParamDescSize && used > 0)
        std::snprintf(line + used, sizeof line - used, "  \"%.60s\"",
                      reinterpret_cast<const char*>(request.paramDesc.data()));
    return line;
}

size_t TraceRequests(std::FILE* trace, const HostedEffect& effect, size_t from)
{
    // Passing the returned count as the next from shows each request once.
    for (size_t i = from; i < effect.requests.size(); ++i)
        std::fprintf(trace, "    %s\n", Describe(effect.requests[i]).c_str());
    if (from >= effect.requests.size())
        std::fprintf(trace, "    (nothing)\n");
    return effect.requests.size();
}

}  // namespace host
