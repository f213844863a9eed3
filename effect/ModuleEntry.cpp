// The module's entry point and its three exports.
#include "HostInterface.h"
#include "ModuleResources.h"
#include "PlugIn.h"

#include <cstring>

// Windows' loader, through the runtime's start-up, for every attach and detach, on any thread:
// keeps the module handle for the panel's class and resources. Allocates nothing.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD /*reason*/, LPVOID /*reserved*/)
{
    moduleHandle = instance;
    return TRUE;
}

// The host creates one instance per use. Host thread; allocates the instance. Null when the
// instance cannot be built (an allocation failed): nothing is thrown to the host.
extern "C" __declspec(dllexport) KYEffect* __cdecl LoadEffect(HostCallback callback,
                                                              uint32_t context, HWND parent)
{
    try {
        return new PlugIn(callback, context, parent);
    } catch (...) {
        return nullptr;
    }
}

// The host asks for the default properties, on its own thread: the 12-byte name field, 75,
// and the pin counts when asked. Allocates nothing.
extern "C" __declspec(dllexport) void __cdecl KYVELSDefProps(char* name, int* value, int* pins)
{
    std::memset(name, 0, EFFECT_NAME_FIELD);
    std::memcpy(name, "Morv", 4);
    *value = 75;
    if (pins) {
        pins[0] = 1;
        pins[1] = 1;
    }
}

// The host destroys an instance through slot 0, on its own thread; frees the instance. Null
// does nothing. Always 1.
extern "C" __declspec(dllexport) int __cdecl UnLoadEffect(KYEffect* effect)
{
    if (effect)
        effect->ScalarDeletingDestructor(1);
    return 1;
}
