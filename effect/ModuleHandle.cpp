#include "ModuleResources.h"

// The image this code is linked into: Morv.dll in the module (DllMain sets the same value), the
// program itself when the libraries are linked into a test or benchmark, so the panel's
// resources are found either way.
extern "C" IMAGE_DOS_HEADER __ImageBase;

HINSTANCE moduleHandle = reinterpret_cast<HINSTANCE>(&__ImageBase);
