// Where the tests write their scratch files.
#pragma once

#include <string>

// `name` in the temporary folder of the user running the tests.
std::string TempPath(const char* name);
