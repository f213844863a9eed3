/*
 * Turns the program's arguments into a CommandLine and checks the paths it names. ParseCommandLine
 * looks each option up in a table, converts its value and collects complaints, so that one call
 * can report several mistakes. CheckInputPaths and CheckOutputPaths then work on the parsed line:
 * they append to the caller's problem list and return false if they added anything. An empty path
 * means that the option was not given.
 */
#include "CommandLine.h"

#include "AudioLimits.h"
#include "FileIdentity.h"
#include "Utf8Path.h"

#include <windows.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

namespace host {

namespace {

// strtod and strtoll skip leading blanks, so the number parsers use this to refuse " 5". The cast
// is needed because isspace is undefined for negative char values.
bool StartsWithBlank(const std::string& text)
{
    return !text.empty() && std::isspace(static_cast<unsigned char>(text[0]));
}

// The folder part of `path` as the user wrote it, for messages: "." when it names none.
std::string FolderAsWritten(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos)
        return ".";
    // A slash in first place is itself the folder: "\out.wav" gives "\", while "a\out.wav" gives
    // "a".
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

DWORD Attributes(const std::string& path)
{
    return GetFileAttributesW(Widen(path).c_str());
}

bool IsFolder(DWORD attributes)
{
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A file the program reads, and the output option that may replace it (null: none may).
struct Input {
    const char* option;
    const std::string& path;
    const char* replacedBy;
};

// An output option and its path, held by reference like those of Input, so the CommandLine must
// outlive it.
struct Output {
    const char* option;
    const std::string& path;
};

// The entries refer to the paths inside line, so line must outlive the list. --in may be replaced
// by --out and --load-state by --save-state; the module by nothing.
std::vector<Input> InputsOf(const CommandLine& line)
{
    return {{"--in", line.inPath, "--out"},
            {"--load-state", line.loadPath, "--save-state"},
            {"--module", line.modulePath, nullptr}};
}

// The options that take a value: the parameters may be given more than once, the others once;
// a file option names the field its path goes to.
struct ValueOption {
    const char* name;
    bool repeatable;
    std::string CommandLine::*path;
};

// A row with a null path needs a branch of its own in ParseCommandLine, because the final branch
// there stores the value through this member pointer.
const ValueOption VALUE_OPTIONS[] = {
    {"--angle", true, nullptr},
    {"--freq", true, nullptr},
    {"--q", true, nullptr},
    {"--bypass", true, nullptr},
    {"--rate", false, nullptr},
    {"--block", false, nullptr},
    {"--module", false, &CommandLine::modulePath},
    {"--load-state", false, &CommandLine::loadPath},
    {"--save-state", false, &CommandLine::savePath},
    {"--panel-image", false, &CommandLine::imagePath},
    {"--in", false, &CommandLine::inPath},
    {"--out", false, &CommandLine::outPath},
};

const ValueOption* FindValueOption(const std::string& name)
{
    for (const ValueOption& option : VALUE_OPTIONS)
        if (name == option.name)
            return &option;
    return nullptr;
}

}  // namespace

bool ParseFiniteNumber(const std::string& text, double* value)
{
    if (text.empty() || StartsWithBlank(text))
        return false;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // The whole text must be used, which refuses "5x". The finite test refuses "inf" and "nan",
    // and also "1e999", which strtod turns into infinity.
    if (end != text.c_str() + text.size() || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}

bool ParseWholeNumber(const std::string& text, long long* value)
{
    if (text.empty() || StartsWithBlank(text))
        return false;
    size_t digits = text[0] == '+' || text[0] == '-' ? 1 : 0;
    // A sign alone is not a number.
    if (digits == text.size())
        return false;
    // Checking the digits first means strtoll needs no end pointer: "12a" and "1.5" are refused
    // here.
    for (size_t i = digits; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE)
        return false;
    *value = number;
    return true;
}

bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* line,
                      std::vector<std::string>* problems)
{
    // Everything is gathered in locals; *line is assigned only on success, so a failed parse
    // leaves the caller's copy as it was.
    CommandLine parsed;
    std::vector<std::string> found;
    std::set<std::string> given;
    // Help is looked for before anything else, so it wins wherever it stands and whatever mistakes
    // surround it; the other options are then dropped.
    for (const std::string& argument : arguments)
        if (argument == "--help" || argument == "-h") {
            parsed.help = true;
            *line = parsed;
            return true;
        }

    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--trace") {
            parsed.trace = true;
            continue;
        }
        const ValueOption* takes = FindValueOption(option);
        if (!takes && option.compare(0, 1, "-") == 0) {
            // Whether it takes a value is unknown, so what follows cannot be read.
            found.push_back("unknown option " + option + " (morv-host --help lists the options)");
            break;
        }
        if (!takes) {
            // A stray word takes no value, so reading can go on with the next argument, unlike
            // after an unknown option.
            found.push_back("unexpected argument \"" + option + "\" (files are given with --in and --out)");
            continue;
        }
        // A value that looks like the next option is missing.
        if (i + 1 >= arguments.size() || arguments[i + 1].compare(0, 2, "--") == 0) {
            found.push_back(option + " needs a value");
            continue;
        }
        // Only a leading "--" marks a missing value, so "--angle -90" reads -90. Advancing i here,
        // before the checks, means a rejected value is not read again as an option.
        const std::string& value = arguments[++i];
        // insert reports false in second when the name is already in the set, which makes the
        // repeat a problem instead of a silent override.
        if (!takes->repeatable && !given.insert(option).second) {
            found.push_back(option + " is given more than once");
            continue;
        }

        if (option == "--angle" || option == "--freq" || option == "--q") {
            double number = 0.0;
            if (!ParseFiniteNumber(value, &number)) {
                found.push_back(option + " needs a finite number, not \"" + value + "\"");
                continue;
            }
            const int id = option == "--angle" ? kParamAngle : option == "--freq" ? kParamCentralFreq : kParamQFactor;
            // Appended, not replaced: "--angle 10 --q 2 --angle 20" leaves three entries in that
            // order.
            parsed.parameters.push_back({id, number});
        } else if (option == "--bypass") {
            if (value != "on" && value != "off") {
                found.push_back("--bypass takes on or off, not \"" + value + "\"");
                continue;
            }
            // Parameter values are doubles, so the switch travels as 1.0 or 0.0.
            parsed.parameters.push_back({kParamBypass, value == "on" ? 1.0 : 0.0});
        } else if (option == "--rate") {
            long long rate = 0;
            if (!ParseWholeNumber(value, &rate)) {
                found.push_back("--rate needs a whole number of Hz, not \"" + value + "\"");
                continue;
            }
            // The range is checked on the long long, before the cast to int: 4295015296 is 2^32 +
            // 48000 and could otherwise narrow to a plausible 48000.
            const std::string problem = SampleRateProblem(rate, "--rate");
            if (!problem.empty()) {
                found.push_back(problem);
                continue;
            }
            parsed.sampleRate = static_cast<int>(rate);
            parsed.rateGiven = true;
        } else if (option == "--block") {
            long long block = 0;
            if (!ParseWholeNumber(value, &block)) {
                found.push_back("--block needs a whole number of samples, not \"" + value + "\"");
                continue;
            }
            // Checked before narrowing, as for the rate.
            const std::string problem = BlockLengthProblem(block, "--block");
            if (!problem.empty()) {
                found.push_back(problem);
                continue;
            }
            parsed.blockSize = static_cast<int>(block);
        } else {
            // An empty path would later count as an option not given, so it is refused here.
            if (value.empty()) {
                found.push_back(option + " needs a file name");
                continue;
            }
            // The table row says which path field of parsed receives the value.
            parsed.*(takes->path) = value;
        }
    }
    // Appended, so problems the caller already holds are kept.
    problems->insert(problems->end(), found.begin(), found.end());
    if (!found.empty())
        return false;
    *line = parsed;
    return true;
}

bool CheckInputPaths(const CommandLine& line, std::vector<std::string>* problems)
{
    bool fine = true;
    // A path that does not exist has no folder attribute and passes this loop.
    for (const Input& input : InputsOf(line))
        if (!input.path.empty() && IsFolder(Attributes(input.path))) {
            problems->push_back(std::string(input.option) + ": " + input.path + " is a folder");
            fine = false;
        }
    // The audio and the state tell a missing file as they open it; the module is loaded later.
    if (!line.modulePath.empty() && Attributes(line.modulePath) == INVALID_FILE_ATTRIBUTES) {
        problems->push_back("--module: cannot load " + line.modulePath + ": not found");
        fine = false;
    }
    return fine;
}

// Checks each output for a usable name, an existing folder and a writable target, then for clashes
// with the inputs and the other outputs. The first failed path check ends the work on that output,
// while clashes are all reported.
bool CheckOutputPaths(const CommandLine& line, std::vector<std::string>* problems)
{
    const std::vector<Input> inputs = InputsOf(line);
    const Output outputs[] = {{"--out", line.outPath}, {"--save-state", line.savePath}, {"--panel-image", line.imagePath}};
    // The pointers refer to elements of inputs, which must therefore not change while this list is
    // in use.
    std::vector<std::pair<const Input*, FileIdentity>> read;
    for (const Input& input : inputs)
        if (!input.path.empty())
            read.push_back({&input, IdentifyFile(input.path)});
    bool fine = true;
    std::vector<std::pair<const char*, FileIdentity>> named;
    for (const Output& output : outputs) {
        if (output.path.empty())
            continue;
        const FileIdentity identity = IdentifyFile(output.path);
        const std::string& full = identity.fullPath;
        const size_t slash = full.find_last_of('\\');
        // A full path that is empty, has no backslash or ends in one leaves no file name to write
        // to.
        if (full.empty() || slash == std::string::npos || slash + 1 == full.size()) {
            problems->push_back(std::string(output.option) + ": \"" + output.path + "\" is not a file name");
            fine = false;
            continue;
        }
        // The backslash is kept: for "C:\out.wav" the folder asked about is "C:\", since "C:"
        // alone means the current folder of that drive.
        if (!IsFolder(Attributes(full.substr(0, slash + 1)))) {
            problems->push_back(std::string(output.option) + ": the folder " + FolderAsWritten(output.path) +
                                " does not exist");
            fine = false;
            continue;
        }
        const DWORD attributes = Attributes(full);
        if (IsFolder(attributes)) {
            problems->push_back(std::string(output.option) + ": " + output.path + " is a folder");
            fine = false;
            continue;
        }
        // A file that does not exist yet is fine. It has to be ruled out first, because
        // INVALID_FILE_ATTRIBUTES also contains the read-only bit.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
            problems->push_back(std::string(output.option) + ": " + output.path + " is read-only");
            fine = false;
            continue;
        }
        // An input clashes unless this output is the one allowed to replace it: --out may name the
        // file of --in, but --save-state may not. Going by identity rather than by text can match
        // two spellings of one file.
        for (const auto& input : read)
            if ((!input.first->replacedBy || std::string(input.first->replacedBy) != output.option) &&
                SameFile(input.second, identity)) {
                problems->push_back(std::string(output.option) + " names the file of " + input.first->option + ", " +
                                    input.first->path +
                                    (input.first->replacedBy
                                         ? std::string("; only ") + input.first->replacedBy + " may replace it"
                                         : std::string("; no output may replace it")));
                fine = false;
            }
        // Comparing only with earlier outputs reports each pair once.
        for (const auto& earlier : named)
            if (SameFile(earlier.second, identity)) {
                problems->push_back(std::string(earlier.first) + " and " + output.option + " name the same file " +
                                    output.path);
                fine = false;
            }
        // Added even after a clash, so that later outputs are still compared with this one.
        named.push_back({output.option, identity});
    }
    return fine;
}

// The limits are typed out in the text, so a change to the constants in AudioLimits.h or to
// VALUE_OPTIONS has to be repeated here by hand.
std::string UsageText()
{
    return "usage: morv-host [--in FILE.wav] [--out FILE.wav] [options]\n"
           "Runs audio through the Morv effect as a host does, one instance per channel, and says\n"
           "what the effect did with it.\n"
           "\n"
           "  --in FILE.wav       the audio: 16- or 24-bit PCM or 32- or 64-bit float WAVE, at\n"
           "                      8000 to 384000 Hz (default: a 2 s test signal, noise and a\n"
           "                      1000 Hz sine)\n"
           "  --out FILE.wav      write the result in the input's format; it is 59 samples late\n"
           "  --rate HZ           sample rate of the test signal, 8000 to 384000 (default 48000);\n"
           "                      a file given with --in runs at its own rate\n"
           "  --block N           samples per block, 1 to 1048576 (default 512)\n"
           "  --angle DEG         Angle, -180 to 180 degrees (default 90)\n"
           "  --freq HZ           Central Freq, 10 Hz to 20 kHz and below half the rate (default 1000)\n"
           "  --q Q               Q Factor, 0.5 to 10 (default 1)\n"
           "  --bypass on|off     Bypass: pass the audio through unchanged, 59 samples late\n"
           "  --load-state FILE   restore a state saved with --save-state first\n"
           "  --save-state FILE   save the state: the rate, every parameter and the filter in force\n"
           "  --panel-image FILE  write a picture of the panel (PNG when FILE ends in .png, else BMP)\n"
           "  --module PATH       the effect module (default: Morv.dll beside this program)\n"
           "  --trace             also print the calls to the effect (blocks counted) and its requests\n"
           "  -h, --help          print this text\n"
           "\n"
           "The state is restored first, then the parameters are set in the order given; a value\n"
           "outside its range is brought into it by the effect, and the summary says so. A state\n"
           "saved at another rate sets its values and the effect designs them for this rate. Every\n"
           "file is written whole or not at all; --in and --out may name the same file, and so may\n"
           "--load-state and --save-state, but no output may name another input.\n"
           "Exit status: 0 done, 1 failed while working, 2 bad options or unreadable input files,\n"
           "130 interrupted (Ctrl-C); an interrupted run writes no file.\n";
}

}  // namespace host
