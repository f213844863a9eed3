// morv-host's command line: the options, read strictly and checked before any work is done.
#pragma once

#include "InstancePreparation.h"

#include <string>
#include <vector>

namespace host {

struct CommandLine {
    std::string modulePath;  // empty: Morv.dll beside the program
    int sampleRate = 48000;  // of the test signal; an input file runs at its own rate
    bool rateGiven = false;
    int blockSize = 512;
    std::vector<ParameterSetting> parameters;  // in the order given; Bypass as 1 or 0
    std::string loadPath;
    std::string savePath;
    std::string imagePath;
    std::string inPath;
    std::string outPath;
    bool trace = false;
    bool help = false;
};

// The whole text as a finite number, in the C locale's form ("-120", "2.5e3"); no blanks.
bool ParseFiniteNumber(const std::string& text, double* value);
// The whole text as a whole decimal number, with an optional sign; no blanks.
bool ParseWholeNumber(const std::string& text, long long* value);

// Reads the arguments (without the program's name) into *line. False, with one line per
// problem in *problems, for an unknown option (which ends the reading), a missing or unusable
// value, or an option that takes one value given twice. --help makes the rest go unchecked.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* line,
                      std::vector<std::string>* problems);

// Checks that no input option (--in, --load-state, --module) names a folder, and that the
// module exists. One line per problem in *problems.
bool CheckInputPaths(const CommandLine& line, std::vector<std::string>* problems);

// Checks what the output options name before anything is written: each folder exists, no
// output is a folder or a read-only file, no two outputs name the same file, and no output
// names an input other than the one of its own kind (--out may replace --in, --save-state
// --load-state; nothing replaces the module). Files are told apart by their identity
// (FileIdentity.h). One line per problem in *problems, paths as the user wrote them.
bool CheckOutputPaths(const CommandLine& line, std::vector<std::string>* problems);

// The text of --help.
std::string UsageText();

}  // namespace host
