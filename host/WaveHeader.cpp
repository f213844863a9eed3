/*
 * Walks the chunks of a RIFF or RF64 file through the caller's read function and turns the fmt and
 * data chunks into an AudioFormat, or refuses the file with a message. CheckWaveHeader settles
 * where the outer chunk ends, then steps from chunk to chunk within that limit and hands the fmt
 * bytes to ParseFormat. The samples themselves are not read. The fmt and data chunks may come in
 * either order, since frames are counted after the walk. The caller's AudioFormat is written only
 * on success.
 */
#include "WaveHeader.h"

#include "Failure.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace host {

namespace {

constexpr uint16_t TAG_PCM = 0x0001;
constexpr uint16_t TAG_FLOAT = 0x0003;
constexpr uint16_t TAG_EXTENSIBLE = 0xFFFE;
constexpr uint32_t PLAIN_FMT_BYTES = 16;
constexpr uint32_t EXTENSIBLE_FMT_BYTES = 40;
constexpr uint16_t EXTENSIBLE_EXTRA_BYTES = 22;
// In a 32-bit size field of an RF64 file, this value means that the size is in ds64; a different
// value is taken as it stands.
constexpr uint32_t RF64_SIZE_IN_DS64 = 0xFFFFFFFF;
constexpr uint32_t DS64_BYTES = 24;  // RIFF size, data size, sample count; a table may follow
// KSDATAFORMAT_SUBTYPE_* after its first two bytes, which hold the format tag.
const uint8_t SUBFORMAT_TAIL[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Little-endian whatever the host's byte order: bytes 44 AC give 0xAC44, which is 44100.
uint16_t Get16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

// Each byte is widened before its shift: 0x80 or more shifted left by 24 would not fit a plain
// int.
uint32_t Get32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

uint64_t Get64(const uint8_t* at)
{
    return Get32(at) | static_cast<uint64_t>(Get32(at + 4)) << 32;
}

// Passes all three numbers whatever the format uses, as printf ignores surplus arguments. Each
// conversion in `format` must take an unsigned long long (%llu, %llx). Text beyond 199 characters
// is cut.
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

struct Fmt {
    AudioFormat audio;
    int blockAlign = 0;
};

// `size` is the chunk's own size, while `chunk` holds at most its first 40 bytes, so each length
// check must come before the fields it covers are read. On failure *out may be partly filled.
bool ParseFormat(const uint8_t* chunk, uint32_t size, Fmt* out, std::string* error)
{
    if (size < PLAIN_FMT_BYTES)
        return Fail(error, Printed("the fmt chunk holds %llu bytes, fewer than 16", size));
    uint16_t tag = Get16(chunk);
    const uint16_t channels = Get16(chunk + 2);
    const uint32_t rate = Get32(chunk + 4);
    const uint16_t blockAlign = Get16(chunk + 12);
    const uint16_t bits = Get16(chunk + 14);
    AudioFormat& audio = out->audio;
    audio.extensible = tag == TAG_EXTENSIBLE;
    audio.channelMask = 0;
    if (audio.extensible) {
        if (size < EXTENSIBLE_FMT_BYTES)
            return Fail(error, Printed("the extensible fmt chunk holds %llu bytes, fewer than 40", size));
        if (Get16(chunk + 16) < EXTENSIBLE_EXTRA_BYTES)
            return Fail(error, Printed("the extensible fmt chunk has %llu extra bytes, fewer than 22", Get16(chunk + 16)));
        const uint16_t validBits = Get16(chunk + 18);
        // The valid bits are only compared with the container, then dropped: 20 valid bits in a
        // 24-bit container come out as Pcm24.
        if (validBits > bits)
            return Fail(error, Printed("%llu valid bits in a %llu-bit container", validBits, bits));
        audio.channelMask = Get32(chunk + 20);
        if (std::memcmp(chunk + 26, SUBFORMAT_TAIL, sizeof SUBFORMAT_TAIL) != 0)
            return Fail(error, "the extensible fmt chunk names a subformat that is not a format tag");
        // The subformat's first two bytes replace the extensible tag, so from here plain and
        // extensible files take the same path.
        tag = Get16(chunk + 24);
    }
    if (tag == TAG_PCM && bits == 16)
        audio.format = SampleFormat::Pcm16;
    else if (tag == TAG_PCM && bits == 24)
        audio.format = SampleFormat::Pcm24;
    else if (tag == TAG_FLOAT && bits == 32)
        audio.format = SampleFormat::Float32;
    else if (tag == TAG_FLOAT && bits == 64)
        audio.format = SampleFormat::Float64;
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
    // Stereo at 24 bits needs 2 * 24 / 8 = 6. As channels is at least 1 and bits at least 16 here,
    // a match also means blockAlign is not zero, and the caller divides by it.
    if (blockAlign != static_cast<uint32_t>(channels) * bits / 8)
        return Fail(error, Printed("block align %llu does not match %llu channels of %llu bits", blockAlign, channels, bits));
    audio.channels = channels;
    audio.sampleRate = static_cast<int>(rate);
    out->blockAlign = blockAlign;
    return true;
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

std::string FormatName(const AudioFormat& format)
{
    std::string name;
    switch (format.format) {
    case SampleFormat::Pcm16: name = "16-bit PCM"; break;
    case SampleFormat::Pcm24: name = "24-bit PCM"; break;
    case SampleFormat::Float32: name = "32-bit float"; break;
    case SampleFormat::Float64: name = "64-bit float"; break;
    }
    // RF64 is tested first because its branch covers extensible too: both flags on Pcm24 give
    // "24-bit PCM (RF64, extensible)".
    if (format.rf64)
        name += format.extensible ? " (RF64, extensible)" : " (RF64)";
    else if (format.extensible)
        name += " (extensible)";
    return name;
}

bool CheckWaveHeader(const ByteReader& read, uint64_t size, AudioFormat* audio, std::string* error)
{
    uint8_t head[12];
    if (size < sizeof head)
        return Fail(error, Printed("%llu bytes are too few for a WAVE file", size));
    if (!read(0, head, sizeof head))
        return Fail(error, "cannot read its header");
    const bool rf64 = std::memcmp(head, "RF64", 4) == 0;
    if (!rf64 && std::memcmp(head, "RIFF", 4) != 0)
        return Fail(error, "not a RIFF file (nor an RF64 file)");
    if (std::memcmp(head + 8, "WAVE", 4) != 0)
        return Fail(error, "a RIFF file but not a WAVE file");
    uint64_t riffSize = Get32(head + 4);
    uint64_t ds64Data = 0;
    uint64_t at = 12;
    if (rf64) {
        uint8_t ds64[8 + DS64_BYTES];
        // `at` is not advanced past ds64, so the walk below meets that chunk again and skips it by
        // its own size, with any table it carries.
        if (size < at + sizeof ds64 || !read(at, ds64, sizeof ds64) || std::memcmp(ds64, "ds64", 4) != 0 ||
            Get32(ds64 + 4) < DS64_BYTES)
            return Fail(error, "an RF64 file without its ds64 chunk");
        if (riffSize == RF64_SIZE_IN_DS64)
            riffSize = Get64(ds64 + 8);
        ds64Data = Get64(ds64 + 16);
    }
    if (riffSize < 4)
        return Fail(error, Printed("the RIFF chunk claims %llu bytes, fewer than its form type", riffSize));
    // size is at least 12 here, so size - 8 cannot wrap. Bytes after the RIFF chunk are allowed
    // and not looked at.
    if (riffSize > size - 8)
        return Fail(error, Printed("truncated: the RIFF chunk claims %llu bytes, the file holds %llu after its header",
                                   riffSize, size - 8));
    const uint64_t end = 8 + riffSize;

    Fmt fmt;
    bool haveFormat = false;
    uint64_t dataSize = 0;
    bool haveData = false;
    // For 1000 bytes of 16-bit mono, riffSize is 1036 and end 1044: fmt at 12 takes 8 + 16 bytes,
    // data at 36 takes 8 + 1000 and lands on 1044.
    while (at < end) {
        uint8_t header[8];
        if (end - at < sizeof header)
            return Fail(error, Printed("a chunk header at offset %llu is cut short", at));
        if (!read(at, header, sizeof header))
            return Fail(error, Printed("cannot read the chunk header at offset %llu", at));
        uint64_t chunkSize = Get32(header + 4);
        const bool data = std::memcmp(header, "data", 4) == 0;
        if (rf64 && data && chunkSize == RF64_SIZE_IN_DS64)
            chunkSize = ds64Data;
        // Compared by subtraction because a 64-bit size from ds64 could make at + 8 + chunkSize
        // wrap; end - at is at least 8 after the test above. The id is joined on outside Printed,
        // where a '%' in it would be read as a conversion.
        if (chunkSize > end - at - 8)
            return Fail(error, "chunk " + IdText(header) +
                                   Printed(" at offset %llu claims %llu bytes, past the end of the RIFF chunk", at,
                                           chunkSize));
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (haveFormat)
                return Fail(error, "two fmt chunks");
            uint8_t chunk[EXTENSIBLE_FMT_BYTES] = {};
            const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(chunkSize, sizeof chunk));
            if (!read(at + 8, chunk, length))
                return Fail(error, "cannot read the fmt chunk");
            if (!ParseFormat(chunk, static_cast<uint32_t>(chunkSize), &fmt, error))
                return false;
            haveFormat = true;
        } else if (data) {
            if (haveData)
                return Fail(error, "two data chunks");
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
    // With a blockAlign of 6, 600 bytes are 100 frames and 601 are refused. An empty data chunk
    // passes, with 0 frames.
    if (dataSize % fmt.blockAlign != 0)
        return Fail(error, Printed("the data chunk of %llu bytes is not a whole number of %llu-byte frames", dataSize,
                                   fmt.blockAlign));
    *audio = fmt.audio;
    audio->rf64 = rf64;
    audio->frames = dataSize / fmt.blockAlign;
    return true;
}

}  // namespace host
