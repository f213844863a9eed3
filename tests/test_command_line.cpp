// morv-host's command line read strictly: numbers whole and finite, rates and block lengths
// the effect can run at, every value present, output folders that exist, inputs that are
// files, and no output that would replace an input of another kind.
#include "AudioRun.h"
#include "CommandLine.h"
#include "HostProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

// Both parsers answer through their return value and write the number through the pointer. A
// refused text must leave the caller's variable alone, so each row checks the return value and the
// variable together.
TEST(CommandLine, NumbersAreWholeTextsAndFinite)
{
    // The value counts only where taken is true. In refused rows the 0 is filler and is never
    // compared.
    struct Case {
        const char* text;
        bool taken;
        double value;
    };
    // The two extremes differ on purpose: 1e-400 is too small for a double and is taken as 0,
    // while 1e999 is too large and is refused, not turned into infinity. Spaces on either side, a
    // trailing letter and a decimal comma refuse the whole text, so "5x" does not pass as 5.
    for (const Case& c : {Case{"-120", true, -120.0}, Case{"2500", true, 2500.0}, Case{"1.5", true, 1.5},
                          Case{"2.5e3", true, 2500.0}, Case{"+7", true, 7.0}, Case{".5", true, 0.5},
                          Case{"0", true, 0.0}, Case{"1e-400", true, 0.0}, Case{"", false, 0},
                          Case{"abc", false, 0}, Case{"nan", false, 0}, Case{"NaN", false, 0},
                          Case{"inf", false, 0}, Case{"-infinity", false, 0}, Case{"1e999", false, 0},
                          Case{" 5", false, 0}, Case{"5 ", false, 0}, Case{"5x", false, 0},
                          Case{"1,5", false, 0}, Case{"-", false, 0}}) {
        // No row expects 42, so finding it afterwards shows that a refused text wrote nothing; a
        // leftover 0 could not be told from a parsed "0".
        double value = 42.0;
        EXPECT_EQ(c.taken, host::ParseFiniteNumber(c.text, &value)) << '"' << c.text << '"';
        // Exact comparison is fine here because every expected value, such as 1.5 or 0.5, has an
        // exact binary form.
        EXPECT_EQ(c.taken ? c.value : 42.0, value) << '"' << c.text << '"';
    }
    struct WholeCase {
        const char* text;
        bool taken;
        long long value;
    };
    // The form of the text decides, not its value: "48000.0" and "4.8e4" both equal 48000 yet are
    // refused, as is hexadecimal. The twenty nines exceed the largest long long, about 9.2e18, and
    // must be refused, not clamped to that limit.
    for (const WholeCase& c : {WholeCase{"48000", true, 48000}, WholeCase{"-48000", true, -48000},
                               WholeCase{"+512", true, 512}, WholeCase{"0", true, 0}, WholeCase{"", false, 0},
                               WholeCase{"48000.0", false, 0}, WholeCase{"4.8e4", false, 0},
                               WholeCase{"0x10", false, 0}, WholeCase{" 1", false, 0}, WholeCase{"1 ", false, 0},
                               WholeCase{"+", false, 0}, WholeCase{"99999999999999999999", false, 0}}) {
        long long value = 42;
        EXPECT_EQ(c.taken, host::ParseWholeNumber(c.text, &value)) << '"' << c.text << '"';
        EXPECT_EQ(c.taken ? c.value : 42, value) << '"' << c.text << '"';
    }
}

TEST(CommandLine, OptionsAreReadInTheirOrder)
{
    host::CommandLine line;
    std::vector<std::string> problems;
    // --angle comes twice and both entries must survive, -120 first and 30 last, with the other
    // parameters between them. Parameters form an ordered list, unlike file options such as --in,
    // which are refused when repeated. "-120" also shows that a value may begin with a dash.
    ASSERT_TRUE(host::ParseCommandLine({"--angle", "-120", "--freq", "2500", "--q", "1.5", "--bypass", "on",
                                        "--angle", "30", "--rate", "44100", "--block", "1", "--in", "a.wav",
                                        "--out", "b.wav", "--load-state", "s.bin", "--save-state", "t.bin",
                                        "--panel-image", "p.png", "--module", "M.dll", "--trace"},
                                       &line, &problems));
    EXPECT_TRUE(problems.empty());
    // This has to stop the test on a mismatch, since the loop below indexes five entries without a
    // check of its own.
    ASSERT_EQ(5u, line.parameters.size());
    const int ids[] = {host::kParamAngle, host::kParamCentralFreq, host::kParamQFactor, host::kParamBypass,
                       host::kParamAngle};
    // Runs parallel to ids, entry by entry. The fourth value is how "on" is stored for --bypass:
    // as 1.0, a number like the other parameters.
    const double values[] = {-120.0, 2500.0, 1.5, 1.0, 30.0};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(ids[i], line.parameters[i].id) << i;
        EXPECT_EQ(values[i], line.parameters[i].value) << i;
    }
    EXPECT_EQ(44100, line.sampleRate);
    // Tells a rate the user asked for from the default. The sample rate alone cannot, because
    // --rate 48000 would leave the same number as no option at all.
    EXPECT_TRUE(line.rateGiven);
    EXPECT_EQ(1, line.blockSize);
    EXPECT_EQ("a.wav", line.inPath);
    EXPECT_EQ("b.wav", line.outPath);
    EXPECT_EQ("s.bin", line.loadPath);
    EXPECT_EQ("t.bin", line.savePath);
    EXPECT_EQ("p.png", line.imagePath);
    EXPECT_EQ("M.dll", line.modulePath);
    EXPECT_TRUE(line.trace);
    EXPECT_FALSE(line.help);

    host::CommandLine defaults;
    // An empty argument list is valid and yields the defaults checked below.
    ASSERT_TRUE(host::ParseCommandLine({}, &defaults, &problems));
    EXPECT_EQ(48000, defaults.sampleRate);
    EXPECT_FALSE(defaults.rateGiven);
    EXPECT_EQ(512, defaults.blockSize);
    // Asking for help outweighs other mistakes: "nan" is no valid rate, yet the parse succeeds and
    // sets help.
    ASSERT_TRUE(host::ParseCommandLine({"--rate", "nan", "-h"}, &defaults, &problems));
    EXPECT_TRUE(defaults.help);
}

// Each bad command line gives exactly one line, naming the option and what is wrong.
TEST(CommandLine, EachProblemIsOneLine)
{
    // The line is the full expected text, compared word for word, so a change of wording in the
    // parser must be made here too.
    struct Case {
        Arguments arguments;
        const char* line;
    };
    // The ranges are probed one step outside their ends: 7999 and 384001 Hz, 0 and 1048577
    // samples. "--out --trace" checks that a following option is not swallowed as a file name,
    // whereas "--rate -48000" is read as a value and fails on its range. An empty file name counts
    // as present, so it gets a message other than the one for a missing value.
    const Case cases[] = {
        {{"--angle", "nan"}, "--angle needs a finite number, not \"nan\""},
        {{"--q", "nan"}, "--q needs a finite number, not \"nan\""},
        {{"--freq", "inf"}, "--freq needs a finite number, not \"inf\""},
        {{"--angle", "abc"}, "--angle needs a finite number, not \"abc\""},
        {{"--q", "1.5x"}, "--q needs a finite number, not \"1.5x\""},
        {{"--rate", "0"}, "--rate of 0 Hz is outside 8000 to 384000 Hz"},
        {{"--rate", "-48000"}, "--rate of -48000 Hz is outside 8000 to 384000 Hz"},
        {{"--rate", "7999"}, "--rate of 7999 Hz is outside 8000 to 384000 Hz"},
        {{"--rate", "384001"}, "--rate of 384001 Hz is outside 8000 to 384000 Hz"},
        {{"--rate", "48000.5"}, "--rate needs a whole number of Hz, not \"48000.5\""},
        {{"--block", "0"}, "--block of 0 samples is outside 1 to 1048576"},
        {{"--block", "1048577"}, "--block of 1048577 samples is outside 1 to 1048576"},
        {{"--block", "many"}, "--block needs a whole number of samples, not \"many\""},
        {{"--bypass", "maybe"}, "--bypass takes on or off, not \"maybe\""},
        {{"--angle"}, "--angle needs a value"},
        {{"--out", "--trace"}, "--out needs a value"},
        {{"--out", ""}, "--out needs a file name"},
        {{"--in", "a.wav", "--in", "b.wav"}, "--in is given more than once"},
        {{"--frequency", "5"}, "unknown option --frequency (morv-host --help lists the options)"},
        {{"in.wav"}, "unexpected argument \"in.wav\" (files are given with --in and --out)"},
    };
    for (const Case& c : cases) {
        host::CommandLine line;
        // 77 differs from the default of 512, so the check below catches both a partial write and
        // a reset to defaults when the parse fails.
        line.blockSize = 77;
        std::vector<std::string> problems;
        EXPECT_FALSE(host::ParseCommandLine(c.arguments, &line, &problems)) << c.line;
        // Comparing whole vectors also fails if a second, follow-on problem is reported for the
        // same mistake.
        EXPECT_EQ(std::vector<std::string>{c.line}, problems);
        EXPECT_EQ(77, line.blockSize) << "the line is left as it was";
    }
    // Every problem is told, not only the first.
    host::CommandLine line;
    std::vector<std::string> problems;
    EXPECT_FALSE(host::ParseCommandLine({"--q", "nan", "--rate", "0", "--x"}, &line, &problems));
    // One each for the bad number, the rate out of range and the unknown option. The three entries
    // stay in the vector for the calls below, which must still succeed: the result depends on the
    // call's own problems, not on what the vector already held.
    EXPECT_EQ(3u, problems.size());
    // The bounds themselves are taken.
    for (const char* rate : {"8000", "384000"})
        EXPECT_TRUE(host::ParseCommandLine({"--rate", rate, "--block", "1048576"}, &line, &problems)) << rate;
}

// Parsing accepts these paths without looking at the disk; CheckOutputPaths is the second step
// that does. Hence each case asserts that the parse succeeds before it checks the paths.
TEST(CommandLine, OutputsNeedAFolderThatExists)
{
    TestFolder folder("morv-command-line");
    WriteBytes(folder.Path("taken.wav"), {1});
    WriteBytes(folder.Path("locked.wav"), {1});
    // An existing file may be named as an output, as taken.wav shows, but not one that is
    // read-only.
    SetFileAttributesA(folder.Path("locked.wav").c_str(), FILE_ATTRIBUTE_READONLY);
    const std::string sub = folder.Path("sub");
    CreateDirectoryA(sub.c_str(), nullptr);
    const std::string missing = folder.Path("missing");
    struct Case {
        const char* option;
        std::string path;
        std::string line;  // empty: fine
    };
    // In "taken.wav\x.wav" the parent exists but is a file, and it is reported like a missing
    // folder. The reverse, a folder given where a file is wanted, has its own message.
    const Case cases[] = {
        {"--out", folder.Path("new.wav"), ""},
        {"--out", folder.Path("taken.wav"), ""},
        {"--save-state", sub + "\\s.bin", ""},
        {"--out", missing + "\\x.wav", "--out: the folder " + missing + " does not exist"},
        {"--save-state", missing + "\\s.bin", "--save-state: the folder " + missing + " does not exist"},
        {"--panel-image", missing + "\\p.png", "--panel-image: the folder " + missing + " does not exist"},
        {"--out", folder.Path("taken.wav\\x.wav"), "--out: the folder " + folder.Path("taken.wav") + " does not exist"},
        {"--out", folder.Path(""), "--out: \"" + folder.Path("") + "\" is not a file name"},
        {"--save-state", sub, "--save-state: " + sub + " is a folder"},
        {"--panel-image", folder.Path("locked.wav"), "--panel-image: " + folder.Path("locked.wav") + " is read-only"},
    };
    for (const Case& c : cases) {
        host::CommandLine line;
        std::vector<std::string> problems;
        ASSERT_TRUE(host::ParseCommandLine({c.option, c.path}, &line, &problems));
        // An empty expected line doubles as the expected result: true with no problems, or false
        // with exactly that one.
        EXPECT_EQ(c.line.empty(), host::CheckOutputPaths(line, &problems)) << c.path;
        EXPECT_EQ(c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line}, problems);
    }
    // RemoveDirectoryA takes away only an empty folder, so sub must hold no file by now.
    RemoveDirectoryA(sub.c_str());

    host::CommandLine line;
    std::vector<std::string> problems;
    // The test creates neither a.wav nor A.WAV, so there is no file on disk to compare. The clash
    // has to be found from the names, ignoring case, and the message quotes the later option's
    // spelling.
    ASSERT_TRUE(host::ParseCommandLine({"--out", folder.Path("a.wav"), "--save-state", folder.Path("A.WAV")}, &line,
                                       &problems));
    EXPECT_FALSE(host::CheckOutputPaths(line, &problems));
    EXPECT_EQ(std::vector<std::string>{"--out and --save-state name the same file " + folder.Path("A.WAV")}, problems);
    // An input and an output may be one file: the input is read whole first.
    problems.clear();
    // The same line object is used again. It last held A.WAV for --save-state, which would clash
    // with this --out, so a successful parse must replace the earlier contents and not add to
    // them.
    ASSERT_TRUE(host::ParseCommandLine({"--in", folder.Path("a.wav"), "--out", folder.Path("a.wav")}, &line, &problems));
    EXPECT_TRUE(host::CheckOutputPaths(line, &problems));
    EXPECT_TRUE(problems.empty());
    // Windows refuses to delete a file marked read-only, so the mark is taken off before the
    // folder is cleaned up.
    SetFileAttributesA(folder.Path("locked.wav").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A missing folder is named as the user wrote it, not in its full Windows form.
TEST(CommandLine, AMissingFolderIsNamedAsWritten)
{
    // Covers both separators, a path from the root without a drive letter, and a parent two levels
    // deep.
    for (const std::string path : {"no-such-folder/x.wav", "no-such-folder\\x.wav", "/no-such-folder-morv/x.wav",
                                   "no-such-folder/deeper/x.wav"}) {
        host::CommandLine line;
        std::vector<std::string> problems;
        ASSERT_TRUE(host::ParseCommandLine({"--out", path}, &line, &problems));
        EXPECT_FALSE(host::CheckOutputPaths(line, &problems));
        // Everything before the last separator is expected, so "no-such-folder/deeper/x.wav" names
        // "no-such-folder/deeper", not the first level that is missing.
        EXPECT_EQ(std::vector<std::string>{"--out: the folder " + path.substr(0, path.find_last_of("/\\")) +
                                           " does not exist"},
                  problems);
    }
}

TEST(CommandLine, InputsMustBeFiles)
{
    TestFolder folder("morv-command-line-inputs");
    const std::string sub = folder.Path("sub");
    CreateDirectoryA(sub.c_str(), nullptr);
    // Each input option gets the same treatment, and the message begins with the option that was
    // given.
    for (const char* option : {"--in", "--load-state", "--module"}) {
        host::CommandLine line;
        std::vector<std::string> problems;
        ASSERT_TRUE(host::ParseCommandLine({option, sub}, &line, &problems));
        EXPECT_FALSE(host::CheckInputPaths(line, &problems)) << option;
        EXPECT_EQ(std::vector<std::string>{std::string(option) + ": " + sub + " is a folder"}, problems);
    }
    // A missing input is for its reader to tell.
    host::CommandLine line;
    std::vector<std::string> problems;
    ASSERT_TRUE(host::ParseCommandLine({"--in", folder.Path("missing.wav")}, &line, &problems));
    EXPECT_TRUE(host::CheckInputPaths(line, &problems));
    RemoveDirectoryA(sub.c_str());
}

// An output may replace the input of its own kind (--out the audio, --save-state the state)
// and nothing else. One file is one file under any of its names: a hard link, or a name that
// the file system finds it by in another case.
TEST(CommandLine, AnOutputReplacesOnlyAnInputOfItsKind)
{
    TestFolder folder("morv-command-line-identity");
    const std::string in = folder.Path("in.wav"), state = folder.Path("s.bin"), module = folder.Path("M.dll");
    for (const std::string& path : {in, state, module})
        WriteBytes(path, {1});
    const std::string link = folder.Path("link.wav");
    // The link is a second name for the same file, so in.wav has to be written first. The test
    // stops if the file system cannot make hard links, since several cases below rest on it.
    ASSERT_TRUE(CreateHardLinkA(link.c_str(), in.c_str(), nullptr));
    const std::string other = folder.Path("other.wav");
    // Holds the same single byte as in.wav but is a separate file, so equal contents must not
    // count as being the same file.
    WriteBytes(other, {1});
    struct Case {
        Arguments arguments;
        std::string line;  // empty: fine
    };
    // A clash with an input quotes the input's path as the user gave it: with --in link.wav and
    // --save-state IN.WAV the message says link.wav. A clash between two outputs quotes the later
    // one. In the last row in.wav may be replaced by the state, because no input option names it
    // there.
    const Case cases[] = {
        {{"--in", in, "--out", in}, ""},
        {{"--load-state", state, "--save-state", state}, ""},
        {{"--in", in, "--out", other, "--save-state", folder.Path("new.bin")}, ""},
        {{"--in", in, "--panel-image", in}, "--panel-image names the file of --in, " + in + "; only --out may replace it"},
        {{"--in", in, "--save-state", in}, "--save-state names the file of --in, " + in + "; only --out may replace it"},
        {{"--load-state", state, "--out", state},
         "--out names the file of --load-state, " + state + "; only --save-state may replace it"},
        {{"--load-state", state, "--panel-image", state},
         "--panel-image names the file of --load-state, " + state + "; only --save-state may replace it"},
        {{"--module", module, "--out", module}, "--out names the file of --module, " + module + "; no output may replace it"},
        {{"--in", in, "--panel-image", link}, "--panel-image names the file of --in, " + in + "; only --out may replace it"},
        {{"--in", link, "--save-state", folder.Path("IN.WAV")},
         "--save-state names the file of --in, " + link + "; only --out may replace it"},
        {{"--out", in, "--panel-image", link}, "--out and --panel-image name the same file " + link},
        {{"--out", other, "--save-state", in}, ""},
    };
    for (const Case& c : cases) {
        host::CommandLine line;
        std::vector<std::string> problems;
        ASSERT_TRUE(host::ParseCommandLine(c.arguments, &line, &problems));
        // CheckOutputPaths alone compares outputs with inputs as well as with each other;
        // CheckInputPaths is not needed for these messages.
        EXPECT_EQ(c.line.empty(), host::CheckOutputPaths(line, &problems)) << c.line;
        EXPECT_EQ(c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line}, problems);
    }
}

}  // namespace
