// Where the tests find the built module.
#pragma once

#include <string>

// Full path of Morv.dll in the build tree.
std::string MorvModulePath();
