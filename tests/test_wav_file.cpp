// The host's WAVE files: round trips of every format, the bytes of a plain header, PCM
// clipping, and damaged, truncated or unsupported files refused with a message.
#include "TempPath.h"
#include "WavFile.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using host::SampleFormat;
using host::WavAudio;
using Bytes = std::vector<uint8_t>;

// Samples that the format holds exactly: PCM steps from the most negative to the most
// positive, floats of the format's width, and for float the non-finite values.
WavAudio Exact(SampleFormat format, bool extensible, int channels, size_t frames, unsigned seed)
{
    WavAudio audio;
    audio.format = format;
    audio.extensible = extensible;
    // One mask bit per channel, up to six: 0x3F shifted right by 5 gives 1 for mono, by 1 gives
    // 0x1F for five channels. A plain format has no field for the mask, so it stays 0 and the
    // read-back comparison still holds.
    audio.channelMask = extensible ? 0x3Fu >> (6 - std::min(channels, 6)) : 0;
    audio.sampleRate = 44100;
    std::mt19937 random(seed);
    const int bits = host::BitsPerSample(format);
    for (int c = 0; c < channels; ++c) {
        std::vector<double> samples(frames);
        for (size_t i = 0; i < frames; ++i) {
            if (format == SampleFormat::Pcm16 || format == SampleFormat::Pcm24) {
                // The full scale is a power of two, 32768 for 16 bits and 8388608 for 24, so
                // dividing a step by it is exact in a double and the sample can come back without
                // rounding.
                const int32_t top = 1 << (bits - 1);
                std::uniform_int_distribution<int32_t> step(-top, top - 1);
                // The first two frames are pinned to the ends of the range, -1.0 and (top - 1) /
                // top, so each channel with two or more frames covers both extremes whatever the
                // generator yields.
                const int32_t value = i == 0 ? -top : i == 1 ? top - 1 : step(random);
                samples[i] = static_cast<double>(value) / top;
            } else {
                std::uniform_real_distribution<double> uniform(-1.5, 1.5);
                double value = uniform(random);
                // A 32-bit file keeps only float precision, so the value is narrowed here first;
                // otherwise the round trip would differ in the low bits of the double.
                if (format == SampleFormat::Float32)
                    value = static_cast<float>(value);
                samples[i] = value;
            }
        }
        // The size check keeps the three writes inside the vector for the empty case. Negative
        // zero is included because a conversion can lose its sign without changing its numeric
        // value.
        if ((format == SampleFormat::Float32 || format == SampleFormat::Float64) && frames >= 3) {
            samples[0] = std::numeric_limits<double>::infinity();
            samples[1] = -std::numeric_limits<double>::infinity();
            samples[2] = -0.0;
        }
        audio.channels.push_back(samples);
    }
    return audio;
}

// Encodes for tests that need the bytes as a starting point. A refusal is recorded as a test
// failure but does not stop the caller, which then gets whatever bytes were produced.
Bytes Encode(const WavAudio& audio)
{
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(host::EncodeWav(audio, &bytes, &error)) << error;
    return bytes;
}

// Compares bit patterns, not values: == would take -0.0 for 0.0 and would call two equal NaNs
// different. The sizes are compared first so that memcmp stays inside both vectors.
bool SameSamples(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// One format and channel layout for the round trip. The name becomes the suffix of the test name,
// so it must be unique in the list and hold only letters, digits or underscores.
struct RoundTripCase {
    const char* name;
    SampleFormat format;
    bool extensible;
    int channels;
};

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, GivesBackEverySample)
{
    const RoundTripCase& c = GetParam();
    // No frames gives an empty data chunk, three is the least that carries the infinities and
    // negative zero, and 101 is odd: 24-bit mono then holds 303 data bytes and needs a pad byte.
    for (const size_t frames : {size_t{0}, size_t{3}, size_t{101}}) {
        // The fixed seed gives the same samples on every run, so a failure can be repeated.
        const WavAudio audio = Exact(c.format, c.extensible, c.channels, frames, 3);
        const Bytes bytes = Encode(audio);
        EXPECT_EQ(bytes.size() % 2, 0u) << "chunks are padded to even sizes";
        WavAudio back;
        std::string error;
        ASSERT_TRUE(host::DecodeWav(bytes.data(), bytes.size(), &back, &error)) << error;
        EXPECT_EQ(back.format, c.format);
        EXPECT_EQ(back.extensible, c.extensible);
        EXPECT_EQ(back.channelMask, audio.channelMask);
        EXPECT_EQ(back.sampleRate, 44100);
        // This stops the test on a mismatch, because the loop below indexes the decoded channels
        // by the count of the encoded ones.
        ASSERT_EQ(back.channels.size(), audio.channels.size());
        for (size_t ch = 0; ch < audio.channels.size(); ++ch)
            EXPECT_TRUE(SameSamples(back.channels[ch], audio.channels[ch])) << "channel " << ch << ", " << frames;
    }
}

// The list pairs each sample format with plain and extensible headers. The three-channel 24-bit
// case has a 9-byte frame, and 300 channels do not fit in one byte, so a channel count cut to 8
// bits would show.
INSTANTIATE_TEST_SUITE_P(
    Formats, RoundTrip,
    testing::Values(RoundTripCase{"Pcm16Mono", SampleFormat::Pcm16, false, 1},
                    RoundTripCase{"Pcm16Stereo", SampleFormat::Pcm16, false, 2},
                    RoundTripCase{"Pcm24Mono", SampleFormat::Pcm24, false, 1},
                    RoundTripCase{"Pcm24Three", SampleFormat::Pcm24, false, 3},
                    RoundTripCase{"Float32Stereo", SampleFormat::Float32, false, 2},
                    RoundTripCase{"Float64Mono", SampleFormat::Float64, false, 1},
                    RoundTripCase{"ExtensiblePcm16Six", SampleFormat::Pcm16, true, 6},
                    RoundTripCase{"ExtensiblePcm24Mono", SampleFormat::Pcm24, true, 1},
                    RoundTripCase{"ExtensibleFloat32Five", SampleFormat::Float32, true, 5},
                    RoundTripCase{"ExtensibleFloat64Stereo", SampleFormat::Float64, true, 2},
                    RoundTripCase{"Pcm16ManyChannels", SampleFormat::Pcm16, false, 300}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

// A 16-bit stereo file of two frames, byte for byte as the format lays it out.
TEST(WavBytes, PlainPcmHeader)
{
    WavAudio audio;
    audio.format = SampleFormat::Pcm16;
    audio.sampleRate = 48000;
    // Channels are stored one vector each, while the file interleaves them by frame: 0.5, -0.5,
    // then -1.0 and the top step, which are 0x4000, 0xC000, 0x8000 and 0x7FFF with the low byte
    // first.
    audio.channels = {{0.5, -1.0}, {-0.5, 32767.0 / 32768.0}};
    // The RIFF size of 44 is the 52 bytes of the file less the first 8, and the data size of 8 is
    // two frames of two 16-bit samples.
    const Bytes expected = {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                            1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0x00, 0xEE, 0x02, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a',
                            8, 0, 0, 0, 0x00, 0x40, 0x00, 0xC0, 0x00, 0x80, 0xFF, 0x7F};
    EXPECT_EQ(Encode(audio), expected);
}

// A 24-bit mono extensible file made by hand, with an odd data chunk, its pad byte and a chunk
// before "fmt " that the reader skips.
TEST(WavBytes, ReadsHandMadeExtensible)
{
    // The RIFF size is left zero here and filled in below. The "LIST" chunk has an odd size of 3,
    // so the reader must also step over its pad byte to find "fmt ".
    Bytes file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0,
                  'f', 'm', 't', ' ', 40, 0, 0, 0, 0xFE, 0xFF, 1, 0, 0x44, 0xAC, 0, 0, 0xCC, 0x04, 0x02, 0, 3, 0,
                  24, 0, 22, 0, 20, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B,
                  0x71, 'd', 'a', 't', 'a', 3, 0, 0, 0, 0x00, 0x00, 0xC0, 0};
    // The file has 84 bytes, so the size is 76 and fits in the lowest byte; the other three stay
    // zero. If the table grows past 263 bytes, this single byte is no longer enough.
    file[4] = static_cast<uint8_t>(file.size() - 8);
    WavAudio audio;
    std::string error;
    ASSERT_TRUE(host::DecodeWav(file.data(), file.size(), &audio, &error)) << error;
    EXPECT_EQ(audio.format, SampleFormat::Pcm24);
    EXPECT_TRUE(audio.extensible);
    EXPECT_EQ(audio.channelMask, 4u);
    EXPECT_EQ(audio.sampleRate, 44100);
    ASSERT_EQ(audio.channels.size(), 1u);
    // The three data bytes form 0xC00000, which as a signed 24-bit number is -4194304, and divided
    // by 8388608 that is exactly -0.5.
    EXPECT_EQ(audio.channels[0], std::vector<double>{-0.5});
}

// One sample sent through the encoder and decoder. The value read back is on the decoder's scale,
// so for PCM it is a whole step divided by 32768 or 8388608.
struct ClipCase {
    SampleFormat format;
    double sample;
    double readBack;
    size_t clipped;  // counted by the encoder: the nearest step lies outside the format's range
};

TEST(WavBytes, PcmIsRoundedAndClipped)
{
    // Two's complement has one step fewer above zero than below, so the highest PCM sample lies
    // just under 1.0 while -1.0 is held exactly.
    const double top16 = 32767.0 / 32768.0, top24 = 8388607.0 / 8388608.0;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // A sample counts as clipped by its rounded step, not by its raw value. 32767.49 steps rounds
    // to 32767 and is not counted; 32767.5 rounds to 32768 and is, though both read back as the
    // top step. NaN becomes silence and is not counted. The case just below a half catches
    // rounding done by adding 0.5 and truncating, since that sum itself rounds up to 1.0. The
    // float formats keep values beyond 1.0.
    const ClipCase cases[] = {
        {SampleFormat::Pcm16, 1.5, top16, 1},         {SampleFormat::Pcm16, 1.0, top16, 1},
        {SampleFormat::Pcm16, -1.0, -1.0, 0},         {SampleFormat::Pcm16, -7.0, -1.0, 1},
        {SampleFormat::Pcm16, inf, top16, 1},         {SampleFormat::Pcm16, -inf, -1.0, 1},
        {SampleFormat::Pcm16, nan, 0.0, 0},           {SampleFormat::Pcm16, 0.3 / 32768.0, 0.0, 0},
        {SampleFormat::Pcm16, 0.7 / 32768.0, 1.0 / 32768.0, 0},
        {SampleFormat::Pcm16, 0.49999999999999994 / 32768.0, 0.0, 0},  // just below a half
        {SampleFormat::Pcm16, 2.5 / 32768.0, 3.0 / 32768.0, 0},         // halves away from zero
        {SampleFormat::Pcm16, -2.5 / 32768.0, -3.0 / 32768.0, 0},
        {SampleFormat::Pcm24, 1000.5 / 8388608.0, 1001.0 / 8388608.0, 0},
        {SampleFormat::Pcm16, 32767.49 / 32768.0, top16, 0},
        {SampleFormat::Pcm16, 32767.5 / 32768.0, top16, 1},
        {SampleFormat::Pcm16, -32768.49 / 32768.0, -1.0, 0},
        {SampleFormat::Pcm16, -32768.5 / 32768.0, -1.0, 1},
        {SampleFormat::Pcm24, 2.0, top24, 1},         {SampleFormat::Pcm24, -1.0000001, -1.0, 1},
        {SampleFormat::Pcm24, nan, 0.0, 0},           {SampleFormat::Pcm24, -0.7 / 8388608.0, -1.0 / 8388608.0, 0},
        {SampleFormat::Pcm24, 8388607.4 / 8388608.0, top24, 0},
        {SampleFormat::Float32, 1.5, 1.5, 0},         {SampleFormat::Float64, -7.0, -7.0, 0},
    };
    for (const ClipCase& c : cases) {
        WavAudio audio;
        audio.format = c.format;
        audio.channels = {{c.sample}};
        Bytes bytes;
        std::string error;
        // The start value matches no expected count, so the encoder must store a count even when
        // nothing was clipped.
        size_t clipped = 99;
        ASSERT_TRUE(host::EncodeWav(audio, &bytes, &error, &clipped)) << error;
        EXPECT_EQ(c.clipped, clipped) << c.sample;
        WavAudio back;
        ASSERT_TRUE(host::DecodeWav(bytes.data(), bytes.size(), &back, &error)) << error;
        // Exact comparison is right here: the expected values are steps over a power of two, or
        // floats that the format holds exactly, and no case reads back NaN.
        EXPECT_EQ(back.channels[0][0], c.readBack) << c.sample;
    }
    // The count covers every channel and frame.
    WavAudio audio;
    audio.format = SampleFormat::Pcm16;
    // The four clipped samples are 1.0 and -2.0 in the first channel and 1.2 and 1.3 in the
    // second; 0.0 and 0.5 are in range.
    audio.channels = {{1.0, 0.0, -2.0}, {0.5, 1.2, 1.3}};
    Bytes bytes;
    std::string error;
    size_t clipped = 0;
    ASSERT_TRUE(host::EncodeWav(audio, &bytes, &error, &clipped)) << error;
    EXPECT_EQ(4u, clipped);
}

// ---- Damaged files. ----

// Offsets in the file that Valid() makes: a 16-bit stereo file of 5 frames.
constexpr size_t RIFF_SIZE = 4, FMT_SIZE = 16, FMT_TAG = 20, FMT_CHANNELS = 22, FMT_RATE = 24, FMT_ALIGN = 32,
                 FMT_BITS = 34, DATA_ID = 36, DATA_SIZE = 40;

// The base for most damage cases: a 44-byte header and 20 data bytes, 64 in all. The offsets above
// and the literal positions in the table depend on this layout, so a change of format or channel
// count here must be carried over to them.
Bytes Valid()
{
    WavAudio audio;
    audio.format = SampleFormat::Pcm16;
    audio.channels = {std::vector<double>(5, 0.25), std::vector<double>(5, -0.25)};
    return Encode(audio);
}

// The base for the damage to extensible headers. Its one 32-bit channel sets the limit that the
// valid-bits case goes beyond.
Bytes ValidExtensible()
{
    WavAudio audio;
    audio.format = SampleFormat::Float32;
    audio.extensible = true;
    audio.channels = {std::vector<double>(5, 0.25)};
    return Encode(audio);
}

// Overwrites a field in place, low byte first as RIFF stores numbers. There is no bounds check, so
// both bytes must already exist.
void Put16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The RIFF size counts everything after the first 8 bytes, so 64 bytes give 56. Cases that add or
// remove bytes call this afterwards, so that the file is refused for the intended damage and not
// for a stale size. The vector must hold at least 8 bytes.
void FixRiffSize(Bytes& b)
{
    Put32(b, RIFF_SIZE, static_cast<uint32_t>(b.size() - 8));
}

// A named recipe for one broken file. The bytes are made when the test calls the function, so a
// failed encoding is reported inside that test.
struct DamageCase {
    const char* name;
    std::function<Bytes()> make;
};

// Each recipe starts from an accepted file and keeps the related fields in step where it can, so
// that one rule is at stake. Pcm8 also sets the block size to 2, right for two 8-bit channels,
// leaving only the depth to object to. PartialFrame keeps 18 of 20 bytes, four and a half frames
// of 4 bytes. DataSizePastRiff claims 21 bytes where 20 remain, and RiffSizePastTheFile claims 8
// more than follow the size field.
std::vector<DamageCase> Damages()
{
    return {
        {"Empty", [] { return Bytes{}; }},
        {"ElevenBytes", [] { Bytes b = Valid(); b.resize(11); return b; }},
        {"NotRiff", [] { Bytes b = Valid(); b[3] = 'X'; return b; }},
        {"NotWave", [] { Bytes b = Valid(); b[8] = 'A'; return b; }},
        {"RiffSizeBelowFour", [] { Bytes b = Valid(); Put32(b, RIFF_SIZE, 3); return b; }},
        {"RiffSizePastTheFile", [] { Bytes b = Valid(); Put32(b, RIFF_SIZE, static_cast<uint32_t>(b.size())); return b; }},
        {"RiffSizeHuge", [] { Bytes b = Valid(); Put32(b, RIFF_SIZE, 0xFFFFFFFF); return b; }},
        {"TruncatedInData", [] { Bytes b = Valid(); b.resize(b.size() - 3); return b; }},
        {"DataSizePastRiff", [] { Bytes b = Valid(); Put32(b, DATA_SIZE, 21); return b; }},
        {"DataSizeHuge", [] { Bytes b = Valid(); Put32(b, DATA_SIZE, 0xFFFFFFFF); return b; }},
        {"FmtSizeHuge", [] { Bytes b = Valid(); Put32(b, FMT_SIZE, 0xFFFFFFF0); return b; }},
        {"FmtTooShort", [] { Bytes b = Valid(); Put32(b, FMT_SIZE, 14); b.erase(b.begin() + 34, b.begin() + 36); FixRiffSize(b); return b; }},
        {"ChunkHeaderCutShort", [] { Bytes b = Valid(); b.insert(b.end(), {'a', 'b', 'c', 'd'}); FixRiffSize(b); return b; }},
        {"NoFmt", [] { Bytes b = Valid(); std::memcpy(b.data() + 12, "junk", 4); return b; }},
        {"NoData", [] { Bytes b = Valid(); std::memcpy(b.data() + DATA_ID, "junk", 4); return b; }},
        {"TwoFmt", [] { Bytes b = Valid(); b.insert(b.begin() + DATA_ID, b.begin() + 12, b.begin() + DATA_ID); FixRiffSize(b); return b; }},
        {"TwoData", [] { Bytes b = Valid(); Bytes d(b.begin() + DATA_ID, b.end()); b.insert(b.end(), d.begin(), d.end()); FixRiffSize(b); return b; }},
        {"PartialFrame", [] { Bytes b = Valid(); Put32(b, DATA_SIZE, 18); b.resize(b.size() - 2); FixRiffSize(b); return b; }},
        {"Adpcm", [] { Bytes b = Valid(); Put16(b, FMT_TAG, 2); return b; }},
        {"Pcm8", [] { Bytes b = Valid(); Put16(b, FMT_BITS, 8); Put16(b, FMT_ALIGN, 2); return b; }},
        {"Pcm32", [] { Bytes b = Valid(); Put16(b, FMT_BITS, 32); Put16(b, FMT_ALIGN, 8); return b; }},
        {"Float16", [] { Bytes b = Valid(); Put16(b, FMT_TAG, 3); return b; }},
        {"NoChannels", [] { Bytes b = Valid(); Put16(b, FMT_CHANNELS, 0); Put16(b, FMT_ALIGN, 0); return b; }},
        {"RateZero", [] { Bytes b = Valid(); Put32(b, FMT_RATE, 0); return b; }},
        {"RateHuge", [] { Bytes b = Valid(); Put32(b, FMT_RATE, 0x80000000u); return b; }},
        {"BlockAlignWrong", [] { Bytes b = Valid(); Put16(b, FMT_ALIGN, 2); return b; }},
        {"BlockAlignZero", [] { Bytes b = Valid(); Put16(b, FMT_ALIGN, 0); return b; }},
        {"ExtensibleTagInShortFmt", [] { Bytes b = Valid(); Put16(b, FMT_TAG, 0xFFFE); return b; }},
        {"ExtensibleFewExtraBytes", [] { Bytes b = ValidExtensible(); Put16(b, 36, 21); return b; }},
        {"ExtensibleValidBitsAboveContainer", [] { Bytes b = ValidExtensible(); Put16(b, 38, 33); return b; }},
        {"ExtensibleForeignSubformat", [] { Bytes b = ValidExtensible(); b[47] ^= 1; return b; }},
        {"ExtensibleSubformatAdpcm", [] { Bytes b = ValidExtensible(); Put16(b, 44, 2); return b; }},
    };
}

class Damaged : public testing::TestWithParam<DamageCase> {};

TEST_P(Damaged, IsRefusedWithAMessage)
{
    const Bytes bytes = GetParam().make();
    WavAudio audio;
    // A marker value: if the decoder filled in the caller's audio before finding the damage, the
    // rate would no longer be 1234.
    audio.sampleRate = 1234;
    std::string error;
    EXPECT_FALSE(host::DecodeWav(bytes.data(), bytes.size(), &audio, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(audio.sampleRate, 1234) << "a refused file changed the audio";
}

INSTANTIATE_TEST_SUITE_P(Files, Damaged, testing::ValuesIn(Damages()),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// The control for the table: if the undamaged files were refused too, every damage case would pass
// without showing anything. The parameterised tests are registered as Files/Damaged, so this plain
// suite of the same name does not clash with them.
TEST(Damaged, ValidFilesOfTheTableAreRead)
{
    for (const Bytes& bytes : {Valid(), ValidExtensible()}) {
        WavAudio audio;
        std::string error;
        EXPECT_TRUE(host::DecodeWav(bytes.data(), bytes.size(), &audio, &error)) << error;
        EXPECT_EQ(audio.Frames(), 5u);
    }
}

// Every cut of a whole file is refused; a file whose last odd chunk lacks its pad byte is read.
TEST(Damaged, EveryTruncationIsRefused)
{
    // Seven mono frames of 3 bytes make 21 data bytes, an odd count, so the file ends in a pad
    // byte that the last part of the test can remove.
    WavAudio audio = Exact(SampleFormat::Pcm24, true, 1, 7, 4);
    const Bytes whole = Encode(audio);
    // The longest cut lacks only the pad byte. It is still refused, because the RIFF size in the
    // header counts that byte.
    for (size_t length = 0; length < whole.size(); ++length) {
        Bytes cut(whole.begin(), whole.begin() + length);
        WavAudio back;
        std::string error;
        EXPECT_FALSE(host::DecodeWav(cut.data(), cut.size(), &back, &error)) << length;
    }
    Bytes unpadded(whole.begin(), whole.end() - 1);
    // With the size lowered by one, the header agrees with the shorter file, and that is the only
    // difference from the longest cut refused above.
    FixRiffSize(unpadded);
    WavAudio back;
    std::string error;
    EXPECT_TRUE(host::DecodeWav(unpadded.data(), unpadded.size(), &back, &error)) << error;
}

// Random damage to the header never crashes the reader; what it accepts is self-consistent.
TEST(Damaged, RandomHeaderBytesNeverCrash)
{
    // A fixed seed makes the rounds repeatable, so a failing round can be reached again.
    std::mt19937 random(21);
    // The file is longer than the 64 bytes that the loop may overwrite: the RIFF header, the
    // 40-byte format chunk and 20 bytes of samples with their chunk headers already come to 88.
    const Bytes whole = ValidExtensible();
    for (int round = 0; round < 20000; ++round) {
        Bytes b = whole;
        // Rounds cycle through one to four overwritten bytes. A position may be drawn twice, or a
        // byte may get its old value, so some rounds leave the file valid and both outcomes below
        // are allowed.
        const int flips = 1 + round % 4;
        for (int f = 0; f < flips; ++f)
            b[random() % 64] = static_cast<uint8_t>(random());
        WavAudio audio;
        std::string error;
        // Acceptance is not a failure here; the decoder must then deliver at least one channel and
        // equal lengths, and otherwise it must give a reason.
        if (host::DecodeWav(b.data(), b.size(), &audio, &error)) {
            ASSERT_FALSE(audio.channels.empty());
            for (const auto& channel : audio.channels)
                ASSERT_EQ(channel.size(), audio.Frames());
        } else {
            ASSERT_FALSE(error.empty());
        }
    }
}

TEST(WavEncode, RefusesWhatAFileCannotHold)
{
    // No channels at all, which is how a default WavAudio starts.
    WavAudio none;
    WavAudio unequal;
    unequal.channels = {{0.0, 0.0}, {0.0}};
    WavAudio noRate;
    noRate.channels = {{0.0}};
    noRate.sampleRate = 0;
    WavAudio tooWide;
    tooWide.format = SampleFormat::Float64;
    // 8192 channels of 8 bytes make a frame of 65536 bytes, one more than the 16-bit block size
    // field can hold.
    tooWide.channels.assign(8192, std::vector<double>(1));
    for (const WavAudio* audio : {&none, &unequal, &noRate, &tooWide}) {
        Bytes bytes;
        std::string error;
        EXPECT_FALSE(host::EncodeWav(*audio, &bytes, &error));
        EXPECT_FALSE(error.empty());
    }
}

// ---- RF64. ----

// Audio that a RIFF chunk cannot hold goes to an RF64 file: the limit lies at 4 GiB of samples.
TEST(Rf64, ChosenWhenARiffChunkCannotHoldTheAudio)
{
    // Only the description is passed, so the test reaches gigabyte sizes without allocating any
    // samples. Two 16-bit channels take 4 bytes a frame: 4,000,000,000 bytes still fit a 32-bit
    // size, which ends at 4,294,967,295, and 4,400,000,000 do not.
    host::AudioFormat format;
    format.format = SampleFormat::Pcm16;
    format.channels = 2;
    format.frames = 1000000000;  // 4 GB of samples
    EXPECT_FALSE(host::NeedsRf64(format));
    format.frames = 1100000000;  // 4.4 GB
    EXPECT_TRUE(host::NeedsRf64(format));
    // The two channels set above still apply, so a frame now takes 16 bytes and far fewer frames
    // pass the limit.
    format.format = SampleFormat::Float64;
    format.frames = 300000000;  // 4.8 GB
    EXPECT_TRUE(host::NeedsRf64(format));
}

// A writer told of more frames than a RIFF chunk holds writes RF64; its samples read back, and
// the reader knows the file for RF64. Damage to its ds64 chunk is refused.
TEST(Rf64, WrittenAndReadBack)
{
    const WavAudio audio = Exact(SampleFormat::Pcm24, false, 2, 101, 8);
    host::AudioFormat format = host::FormatOf(audio);
    // The announced count decides the kind of file: 2,000,000,000 frames of 6 bytes are 12 GB.
    // Only 101 frames are written, so the test needs little memory.
    format.frames = 2000000000;
    Bytes bytes;
    std::string error;
    host::WavWriter writer;
    ASSERT_TRUE(writer.OpenBytes(&bytes, format, &error)) << error;
    // The writer takes samples frame by frame, so the separate channel vectors are woven together:
    // both channels of frame 0, then both of frame 1, 202 values in all.
    std::vector<double> interleaved;
    for (size_t k = 0; k < audio.Frames(); ++k)
        for (const auto& channel : audio.channels)
            interleaved.push_back(channel[k]);
    ASSERT_TRUE(writer.Write(interleaved.data(), audio.Frames(), &error)) << error;
    // The bytes are examined only after Close. The count given at opening was far too high, yet
    // the reader below must find the 101 frames really written.
    ASSERT_TRUE(writer.Close(&error)) << error;
    // This guards the direct accesses to fixed header offsets below.
    ASSERT_GT(bytes.size(), 40u);
    EXPECT_EQ(0, std::memcmp(bytes.data(), "RF64", 4));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 12, "ds64", 4));

    host::WavReader reader;
    ASSERT_TRUE(reader.OpenBytes(bytes.data(), bytes.size(), &error)) << error;
    EXPECT_TRUE(reader.Format().rf64);
    EXPECT_EQ(101u, reader.Format().frames);
    // The audio was made as not extensible, yet the RF64 file reads back as extensible. The test
    // therefore compares only the samples after decoding, not the whole description.
    EXPECT_EQ("24-bit PCM (RF64, extensible)", host::FormatName(reader.Format()));
    WavAudio back;
    ASSERT_TRUE(host::DecodeWav(bytes.data(), bytes.size(), &back, &error)) << error;
    EXPECT_EQ(audio.channels, back.channels);

    // Renaming the chunk leaves every size and position intact, so the refusal comes from the
    // missing ds64 chunk alone.
    Bytes noDs64 = bytes;
    std::memcpy(noDs64.data() + 12, "junk", 4);
    EXPECT_FALSE(host::DecodeWav(noDs64.data(), noDs64.size(), &back, &error));
    Bytes dataPastTheEnd = bytes;
    dataPastTheEnd[28] ^= 0x40;  // the ds64 data size, its second byte
    EXPECT_FALSE(host::DecodeWav(dataPastTheEnd.data(), dataPastTheEnd.size(), &back, &error));
}

// ---- Files. ----

TEST(WavFiles, WriteAndReadBack)
{
    const std::string path = TempPath("morv-test-wav-file.wav");
    const WavAudio audio = Exact(SampleFormat::Pcm24, false, 2, 1000, 5);
    std::string error;
    ASSERT_TRUE(host::WriteWavFile(path, audio, &error)) << error;
    WavAudio back;
    ASSERT_TRUE(host::ReadWavFile(path, &back, &error)) << error;
    // Plain equality is enough for PCM, which yields no NaN or negative zero.
    EXPECT_EQ(back.channels, audio.channels);
    DeleteFileA(path.c_str());
}

TEST(WavFiles, MissingAndUnwritablePathsAreErrors)
{
    WavAudio audio;
    std::string error;
    // The folder does not exist, so neither opening a file in it nor creating one can succeed.
    EXPECT_FALSE(host::ReadWavFile(TempPath("morv-no-such-folder\\none.wav"), &audio, &error));
    EXPECT_NE(error.find("none.wav"), std::string::npos);
    // One valid channel makes the audio something the encoder accepts, so that the failure below
    // comes from the path.
    audio.channels = {{0.0}};
    // Cleared so that the message left by the failed read cannot satisfy the next check.
    error.clear();
    EXPECT_FALSE(host::WriteWavFile(TempPath("morv-no-such-folder\\out.wav"), audio, &error));
    EXPECT_FALSE(error.empty());

    const std::string path = TempPath("morv-test-not-wave.wav");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The 30 bytes of text are more than the 12 of a RIFF header, so the file is refused for its
    // content and not for being too short.
    std::fputs("this is not a WAVE file at all", file);
    // Closing flushes the buffered text to disk; without it the reader could find an empty file.
    std::fclose(file);
    error.clear();
    EXPECT_FALSE(host::ReadWavFile(path, &audio, &error));
    // The message must name the file even though it was opened without trouble and only its
    // content was refused.
    EXPECT_NE(error.find("morv-test-not-wave.wav"), std::string::npos);
    DeleteFileA(path.c_str());
}

}  // namespace
