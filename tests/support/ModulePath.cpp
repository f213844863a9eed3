#include "ModulePath.h"

#include <windows.h>

std::string MorvModulePath()
{
    // ctest runs each test in the module's folder.
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, folder);
    return std::string(folder) + "\\" MORV_DLL_NAME;
}
