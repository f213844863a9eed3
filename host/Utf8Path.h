// Paths and messages are UTF-8 text inside the program; Windows takes and gives paths as
// UTF-16. Every Win32 file call widens its path here, and every name Windows gives back is
// narrowed, so names outside the ANSI code page work.
#pragma once

#include <string>
#include <vector>

namespace host {

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::wstring Widen(const std::string& utf8);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Narrow(const std::wstring& wide);
std::string Narrow(const wchar_t* wide);

// The program's arguments (without the program's own name), as UTF-8, from the wide command line.
std::vector<std::string> ProgramArguments();

}  // namespace host
