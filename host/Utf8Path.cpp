/*
 * Converts text between UTF-8 and UTF-16 by asking Windows for the length first and then filling a
 * string of that size, and builds the argument list on top.
 */
#include "Utf8Path.h"

#include <windows.h>

#include <shellapi.h>

namespace host {

std::wstring Widen(const std::string& utf8)
{
    // The conversion call fails on a length of 0, so empty text is answered here.
    if (utf8.empty())
        return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
    return wide;
}

std::string Narrow(const wchar_t* wide)
{
    // A null pointer is taken as empty text.
    return Narrow(std::wstring(wide ? wide : L""));
}

std::string Narrow(const std::wstring& wide)
{
    if (wide.empty())
        return std::string();
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], length, nullptr, nullptr);
    return utf8;
}

std::vector<std::string> ProgramArguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Narrow(wide[i]));
    // Windows allocates the array as one block, freed once the copies are made.
    LocalFree(wide);
    return arguments;
}

}  // namespace host
