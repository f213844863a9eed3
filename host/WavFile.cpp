#include "WavFile.h"

#include "WholeFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace host {

namespace {

constexpr uint16_t TAG_PCM = 0x0001;
constexpr uint16_t TAG_FLOAT = 0x0003;
constexpr uint16_t TAG_EXTENSIBLE = 0xFFFE;
constexpr uint32_t PLAIN_FMT_BYTES = 16;
constexpr uint32_t FLOAT_FMT_BYTES = 18;  // with a cbSize of 0
constexpr uint32_t EXTENSIBLE_FMT_BYTES = 40;
constexpr uint16_t EXTENSIBLE_EXTRA_BYTES = 22;
// KSDATAFORMAT_SUBTYPE_* after its first two bytes, which hold the format tag.
const uint8_t SUBFORMAT_TAIL[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t Get16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

uint32_t Get32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutId(std::vector<uint8_t>& out, const char* id)
{
    out.insert(out.end(), id, id + 4);
}

bool Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

std::string Printed(const char* format, unsigned long long a, unsigned long long b = 0, unsigned long long c = 0)
{
    char line[200];
    std::snprintf(line, sizeof line, format, a, b, c);
    return line;
}

// A chunk id for messages, with anything unprintable as '?'.
std::string IdText(const uint8_t* id)
{
    std::string text(reinterpret_cast<const char*>(id), 4);
    for (char& c : text)
        if (c < 0x20 || c > 0x7E)
            c = '?';
    return "'" + text + "'";
}

struct Format {
    SampleFormat format;
    bool extensible;
    uint32_t channelMask;
    int channels;
    int sampleRate;
    int blockAlign;
};

bool ParseFormat(const uint8_t* chunk, uint32_t size, Format* out, std::string* error)
{
    if (size < PLAIN_FMT_BYTES)
        return Fail(error, Printed("the fmt chunk holds %llu bytes, fewer than 16", size));
    uint16_t tag = Get16(chunk);
    const uint16_t channels = Get16(chunk + 2);
    const uint32_t rate = Get32(chunk + 4);
    const uint16_t blockAlign = Get16(chunk + 12);
    const uint16_t bits = Get16(chunk + 14);
    out->extensible = tag == TAG_EXTENSIBLE;
    out->channelMask = 0;
    if (out->extensible) {
        if (size < EXTENSIBLE_FMT_BYTES)
            return Fail(error, Printed("the extensible fmt chunk holds %llu bytes, fewer than 40", size));
        if (Get16(chunk + 16) < EXTENSIBLE_EXTRA_BYTES)
            return Fail(error, Printed("the extensible fmt chunk has %llu extra bytes, fewer than 22", Get16(chunk + 16)));
        const uint16_t validBits = Get16(chunk + 18);
        if (validBits > bits)
            return Fail(error, Printed("%llu valid bits in a %llu-bit container", validBits, bits));
        out->channelMask = Get32(chunk + 20);
        if (std::memcmp(chunk + 26, SUBFORMAT_TAIL, sizeof SUBFORMAT_TAIL) != 0)
            return Fail(error, "the extensible fmt chunk names a subformat that is not a format tag");
        tag = Get16(chunk + 24);
    }
    if (tag == TAG_PCM && bits == 16)
        out->format = SampleFormat::Pcm16;
    else if (tag == TAG_PCM && bits == 24)
        out->format = SampleFormat::Pcm24;
    else if (tag == TAG_FLOAT && bits == 32)
        out->format = SampleFormat::Float32;
    else if (tag == TAG_FLOAT && bits == 64)
        out->format = SampleFormat::Float64;
    else if (tag == TAG_PCM || tag == TAG_FLOAT)
        return Fail(error, Printed(tag == TAG_PCM ? "unsupported PCM sample size of %llu bits (16 or 24 are read)"
                                                  : "unsupported float sample size of %llu bits (32 or 64 are read)",
                                   bits));
    else
        return Fail(error, Printed("unsupported format tag 0x%04llx (PCM and IEEE float are read)", tag));
    if (channels == 0)
        return Fail(error, "the fmt chunk gives no channels");
    if (rate == 0 || rate > static_cast<uint32_t>(std::numeric_limits<int>::max()))
        return Fail(error, Printed("unusable sample rate %llu", rate));
    if (blockAlign != static_cast<uint32_t>(channels) * bits / 8)
        return Fail(error, Printed("block align %llu does not match %llu channels of %llu bits", blockAlign, channels, bits));
    out->channels = channels;
    out->sampleRate = static_cast<int>(rate);
    out->blockAlign = blockAlign;
    return true;
}

double ReadSample(const uint8_t* at, SampleFormat format)
{
    switch (format) {
    case SampleFormat::Pcm16:
        return static_cast<int16_t>(Get16(at)) / 32768.0;
    case SampleFormat::Pcm24: {
        int32_t value = static_cast<int32_t>(static_cast<uint32_t>(at[0]) << 8 | static_cast<uint32_t>(at[1]) << 16 |
                                             static_cast<uint32_t>(at[2]) << 24);
        return (value >> 8) / 8388608.0;
    }
    case SampleFormat::Float32: {
        float value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    case SampleFormat::Float64: {
        double value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    }
    return 0.0;
}

// Full-scale PCM: rounded to the nearest step and clipped; a NaN gives 0. A sample whose
// nearest step lies outside the format's range counts in *clipped.
int32_t ToPcm(double sample, double scale, size_t* clipped)
{
    if (!(sample == sample))
        return 0;
    const double scaled = sample * scale;
    if (scaled >= scale - 0.5 || scaled <= -scale - 0.5)
        ++*clipped;
    const double value = std::min(std::max(scaled, -scale), scale - 1.0);
    return static_cast<int32_t>(std::lround(value));
}

void WriteSample(std::vector<uint8_t>& out, double sample, SampleFormat format, size_t* clipped)
{
    switch (format) {
    case SampleFormat::Pcm16:
        Put16(out, static_cast<uint16_t>(ToPcm(sample, 32768.0, clipped)));
        break;
    case SampleFormat::Pcm24: {
        const uint32_t value = static_cast<uint32_t>(ToPcm(sample, 8388608.0, clipped));
        out.push_back(static_cast<uint8_t>(value));
        out.push_back(static_cast<uint8_t>(value >> 8));
        out.push_back(static_cast<uint8_t>(value >> 16));
        break;
    }
    case SampleFormat::Float32: {
        const float value = static_cast<float>(sample);
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Put32(out, bits);
        break;
    }
    case SampleFormat::Float64: {
        uint64_t bits;
        std::memcpy(&bits, &sample, sizeof bits);
        Put32(out, static_cast<uint32_t>(bits));
        Put32(out, static_cast<uint32_t>(bits >> 32));
        break;
    }
    }
}

bool IsFloat(SampleFormat format)
{
    return format == SampleFormat::Float32 || format == SampleFormat::Float64;
}

}  // namespace

int BitsPerSample(SampleFormat format)
{
    switch (format) {
    case SampleFormat::Pcm16: return 16;
    case SampleFormat::Pcm24: return 24;
    case SampleFormat::Float32: return 32;
    case SampleFormat::Float64: return 64;
    }
    return 0;
}

bool DecodeWav(const uint8_t* bytes, size_t size, WavAudio* audio, std::string* error)
{
    if (size < 12)
        return Fail(error, Printed("%llu bytes are too few for a WAVE file", size));
    if (std::memcmp(bytes, "RIFF", 4) != 0)
        return Fail(error, "not a RIFF file (RIFX, RF64 and others are not read)");
    if (std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return Fail(error, "a RIFF file but not a WAVE file");
    const uint64_t riffSize = Get32(bytes + 4);
    if (riffSize < 4)
        return Fail(error, Printed("the RIFF chunk claims %llu bytes, fewer than its form type", riffSize));
    if (riffSize + 8 > size)
        return Fail(error, Printed("truncated: the RIFF chunk claims %llu bytes, the file holds %llu after its header",
                                   riffSize, size - 8));
    const uint64_t end = 8 + riffSize;

    Format format{};
    bool haveFormat = false;
    uint64_t dataAt = 0, dataSize = 0;
    bool haveData = false;
    for (uint64_t at = 12; at < end;) {
        if (end - at < 8)
            return Fail(error, Printed("a chunk header at offset %llu is cut short", at));
        const uint8_t* header = bytes + at;
        const uint64_t chunkSize = Get32(header + 4);
        if (chunkSize > end - at - 8)
            return Fail(error, "chunk " + IdText(header) +
                                   Printed(" at offset %llu claims %llu bytes, past the end of the RIFF chunk", at,
                                           chunkSize));
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (haveFormat)
                return Fail(error, "two fmt chunks");
            if (!ParseFormat(header + 8, static_cast<uint32_t>(chunkSize), &format, error))
                return false;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (haveData)
                return Fail(error, "two data chunks");
            dataAt = at + 8;
            dataSize = chunkSize;
            haveData = true;
        }
        // A pad byte follows a chunk of odd size; the last chunk may lack it.
        at = std::min(end, at + 8 + chunkSize + (chunkSize & 1));
    }
    if (!haveFormat)
        return Fail(error, "no fmt chunk");
    if (!haveData)
        return Fail(error, "no data chunk");
    if (dataSize % format.blockAlign != 0)
        return Fail(error, Printed("the data chunk of %llu bytes is not a whole number of %llu-byte frames", dataSize,
                                   format.blockAlign));

    const size_t frames = static_cast<size_t>(dataSize / format.blockAlign);
    const size_t sampleBytes = static_cast<size_t>(BitsPerSample(format.format) / 8);
    WavAudio result;
    result.format = format.format;
    result.extensible = format.extensible;
    result.channelMask = format.channelMask;
    result.sampleRate = format.sampleRate;
    try {
        result.channels.assign(format.channels, std::vector<double>(frames));
    } catch (const std::bad_alloc&) {
        return Fail(error, Printed("%llu frames of %llu channels do not fit in memory", frames, format.channels));
    }
    const uint8_t* data = bytes + dataAt;
    for (size_t frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < format.channels; ++channel)
            result.channels[channel][frame] =
                ReadSample(data + frame * format.blockAlign + channel * sampleBytes, format.format);
    *audio = std::move(result);
    return true;
}

bool EncodeWav(const WavAudio& audio, std::vector<uint8_t>* bytes, std::string* error, size_t* clipped)
{
    const size_t channels = audio.channels.size();
    if (channels == 0)
        return Fail(error, "no channels to write");
    if (channels > 0xFFFF)
        return Fail(error, Printed("%llu channels, more than a WAVE file holds", channels));
    const size_t frames = audio.Frames();
    for (const auto& channel : audio.channels)
        if (channel.size() != frames)
            return Fail(error, "channels of unequal lengths");
    if (audio.sampleRate < 1)
        return Fail(error, "unusable sample rate " + std::to_string(audio.sampleRate));
    const int bits = BitsPerSample(audio.format);
    const uint64_t blockAlign = channels * static_cast<uint64_t>(bits / 8);
    if (blockAlign > 0xFFFF)
        return Fail(error, Printed("%llu channels of %llu bits make frames too wide for a WAVE file", channels, bits));
    const uint64_t dataBytes = frames * blockAlign;
    const bool fact = IsFloat(audio.format);
    const uint32_t fmtBytes = audio.extensible ? EXTENSIBLE_FMT_BYTES : fact ? FLOAT_FMT_BYTES : PLAIN_FMT_BYTES;
    const uint64_t riffSize = 4 + (8 + fmtBytes) + (fact ? 12 : 0) + 8 + dataBytes + (dataBytes & 1);
    if (riffSize > 0xFFFFFFFFull)
        return Fail(error, Printed("%llu bytes of samples are more than a WAVE file holds", dataBytes));

    std::vector<uint8_t> out;
    try {
        out.reserve(static_cast<size_t>(riffSize + 8));
    } catch (const std::bad_alloc&) {
        return Fail(error, "the file does not fit in memory");
    }
    const uint16_t tag = IsFloat(audio.format) ? TAG_FLOAT : TAG_PCM;
    PutId(out, "RIFF");
    Put32(out, static_cast<uint32_t>(riffSize));
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    Put32(out, fmtBytes);
    Put16(out, audio.extensible ? TAG_EXTENSIBLE : tag);
    Put16(out, static_cast<uint16_t>(channels));
    Put32(out, static_cast<uint32_t>(audio.sampleRate));
    Put32(out, static_cast<uint32_t>(audio.sampleRate * blockAlign));
    Put16(out, static_cast<uint16_t>(blockAlign));
    Put16(out, static_cast<uint16_t>(bits));
    if (audio.extensible) {
        Put16(out, EXTENSIBLE_EXTRA_BYTES);
        Put16(out, static_cast<uint16_t>(bits));
        Put32(out, audio.channelMask);
        Put16(out, tag);
        out.insert(out.end(), SUBFORMAT_TAIL, SUBFORMAT_TAIL + sizeof SUBFORMAT_TAIL);
    } else if (fact) {
        Put16(out, 0);
    }
    if (fact) {
        PutId(out, "fact");
        Put32(out, 4);
        Put32(out, static_cast<uint32_t>(frames));
    }
    PutId(out, "data");
    Put32(out, static_cast<uint32_t>(dataBytes));
    size_t clips = 0;
    for (size_t frame = 0; frame < frames; ++frame)
        for (const auto& channel : audio.channels)
            WriteSample(out, channel[frame], audio.format, &clips);
    if (dataBytes & 1)
        out.push_back(0);
    *bytes = std::move(out);
    if (clipped)
        *clipped = clips;
    return true;
}

bool ReadWavFile(const std::string& path, WavAudio* audio, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes, error))
        return false;
    std::string why;
    if (!DecodeWav(bytes.data(), bytes.size(), audio, &why))
        return Fail(error, path + ": " + why);
    return true;
}

bool WriteWavFile(const std::string& path, const WavAudio& audio, std::string* error, size_t* clipped)
{
    std::vector<uint8_t> bytes;
    if (!EncodeWav(audio, &bytes, error, clipped))
        return false;
    return WriteBytesReplacing(path, bytes, error);
}

}  // namespace host
