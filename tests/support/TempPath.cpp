/*
 * Appends the name directly, as GetTempPathA's folder ends with a backslash.
 */
#include "TempPath.h"

#include <windows.h>

std::string TempPath(const char* name)
{
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}
