// Reading morv-host's summary as a user reads it: one line by its label.
#pragma once

#include <string>

// The text of the last summary line with `label`, its continuation lines joined on with a
// blank; empty when it is missing.
std::string SummaryLine(const std::string& out, const std::string& label);
