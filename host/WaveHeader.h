// The strict check of a WAVE file's structure that morv-host makes before it reads the audio
// with libsndfile, which repairs damaged files silently: every chunk inside the RIFF (or RF64)
// chunk and the file, one fmt and one data chunk, a whole number of frames, and a format the
// host runs (PCM 16 and 24 bit, IEEE float 32 and 64 bit, plain or WAVE_FORMAT_EXTENSIBLE).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace host {

enum class SampleFormat { Pcm16, Pcm24, Float32, Float64 };

// Bits per sample of a format.
int BitsPerSample(SampleFormat format);

// A WAVE file's audio as its header describes it.
struct AudioFormat {
    SampleFormat format = SampleFormat::Float32;
    bool extensible = false;   // the fmt chunk is WAVE_FORMAT_EXTENSIBLE
    bool rf64 = false;         // an RF64 file (64-bit sizes, for 4 GiB and more)
    uint32_t channelMask = 0;  // extensible only: the speaker positions
    int channels = 0;
    int sampleRate = 48000;
    uint64_t frames = 0;
};

// "16-bit PCM", "32-bit float (extensible)", ...
std::string FormatName(const AudioFormat& format);

// Reads `size` bytes at `offset` of the file; false when it cannot.
using ByteReader = std::function<bool(uint64_t offset, void* bytes, size_t size)>;

// False, with a line in *error, for a file of `fileSize` bytes that is not a whole WAVE file of
// a supported format. Chunks other than "ds64", "fmt " and "data" are skipped.
bool CheckWaveHeader(const ByteReader& read, uint64_t fileSize, AudioFormat* format, std::string* error);

}  // namespace host
