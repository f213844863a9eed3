// RIFF WAVE files as morv-host reads and writes them: PCM 16 and 24 bit, IEEE float 32 and 64
// bit, plain or WAVE_FORMAT_EXTENSIBLE with those subformats, any number of channels.
// Samples are doubles: PCM in full scale (-1 to just below 1), float as stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

enum class SampleFormat { Pcm16, Pcm24, Float32, Float64 };

struct WavAudio {
    SampleFormat format = SampleFormat::Float32;
    bool extensible = false;   // the fmt chunk is WAVE_FORMAT_EXTENSIBLE
    uint32_t channelMask = 0;  // extensible only: the speaker positions
    int sampleRate = 48000;
    std::vector<std::vector<double>> channels;  // one vector of samples per channel, equal lengths

    size_t Frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// Bits per sample of a format.
int BitsPerSample(SampleFormat format);

// False, with a line in *error, for bytes that are not a whole WAVE file of a supported format.
// Chunks other than "fmt " and "data" are skipped.
bool DecodeWav(const uint8_t* bytes, size_t size, WavAudio* audio, std::string* error);

// The file's bytes; PCM samples are rounded and clipped to the format's range, a NaN as 0.
// *clipped, when given, counts the PCM samples whose nearest step lay outside that range.
// False, with a line in *error, when the audio cannot be written (no channels, channels of
// unequal lengths, more than 65535 channels, a data chunk over 4 GiB, a sample rate below 1).
bool EncodeWav(const WavAudio& audio, std::vector<uint8_t>* bytes, std::string* error, size_t* clipped = nullptr);

// Reads the whole file before it decodes it.
bool ReadWavFile(const std::string& path, WavAudio* audio, std::string* error);
// Writes through a temporary file beside `path`: a failure leaves an existing file as it was.
bool WriteWavFile(const std::string& path, const WavAudio& audio, std::string* error, size_t* clipped = nullptr);

}  // namespace host
