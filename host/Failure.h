// The way host functions report a failure: a line in *error (when given) and false.
#pragma once

#include <string>

namespace host {

inline bool Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

}  // namespace host
