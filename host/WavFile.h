// WAVE files as morv-host reads and writes them, through libsndfile, a block of frames at a
// time: PCM 16 and 24 bit, IEEE float 32 and 64 bit, plain or WAVE_FORMAT_EXTENSIBLE, RF64
// for 4 GiB and more. Samples are doubles, interleaved: PCM in full scale (-1 to just below 1),
// float as stored. A file is checked whole (CheckWaveHeader) before it is read.
#pragma once

#include "WaveHeader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

// Reads a WAVE file from its start.
class WavReader {
public:
    WavReader();
    ~WavReader();
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;

    // False, with a line in *error naming the file, when it cannot be opened or is not a whole
    // WAVE file of a supported format.
    bool Open(const std::string& path, std::string* error);
    // The same for a file held in memory; `bytes` must outlive the reader.
    bool OpenBytes(const uint8_t* bytes, size_t size, std::string* error);
    const AudioFormat& Format() const { return format; }

    // Reads up to `frames` frames into `samples` (frames x channels); *got is 0 at the end.
    bool Read(double* samples, size_t frames, size_t* got, std::string* error);
    void Close();

private:
    struct Source;
    bool OpenChecked(std::string* error);
    std::unique_ptr<Source> source;
    AudioFormat format;
    std::string name;
    std::vector<int32_t> pcm;
};

// Writes a WAVE file; it holds the samples written so far and is complete after Close.
class WavWriter {
public:
    WavWriter();
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Opens `path` (created or emptied) for audio of `format`; format.frames, when known, makes
    // it an RF64 file if a RIFF chunk cannot hold it. `name` is the file as messages call it.
    bool Open(const std::string& path, const std::string& name, const AudioFormat& format, std::string* error);
    // The same into memory.
    bool OpenBytes(std::vector<uint8_t>* bytes, const AudioFormat& format, std::string* error);

    // PCM samples are rounded and clipped to the format's range, a NaN as 0.
    bool Write(const double* samples, size_t frames, std::string* error);
    // PCM samples so far whose nearest step lay outside the format's range.
    size_t Clipped() const { return clipped; }
    bool Close(std::string* error);

private:
    struct Sink;
    bool OpenSink(const AudioFormat& format, std::string* error);
    std::unique_ptr<Sink> sink;
    AudioFormat format;
    std::string name;
    std::vector<int32_t> pcm;
    size_t clipped = 0;
};

// True when audio of `format` with its frames does not fit a RIFF chunk.
bool NeedsRf64(const AudioFormat& format);

// A whole file's audio in memory, one vector of samples per channel, equal lengths.
struct WavAudio {
    SampleFormat format = SampleFormat::Float32;
    bool extensible = false;
    uint32_t channelMask = 0;
    int sampleRate = 48000;
    std::vector<std::vector<double>> channels;

    size_t Frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// The format of `audio` as a file holds it.
AudioFormat FormatOf(const WavAudio& audio);

bool DecodeWav(const uint8_t* bytes, size_t size, WavAudio* audio, std::string* error);
// *clipped, when given, counts the PCM samples clipped. False, with a line in *error, when the
// audio cannot be written (no channels, channels of unequal lengths, too many channels, a
// sample rate below 1).
bool EncodeWav(const WavAudio& audio, std::vector<uint8_t>* bytes, std::string* error, size_t* clipped = nullptr);
bool ReadWavFile(const std::string& path, WavAudio* audio, std::string* error);
// Writes through a temporary file beside `path`: a failure leaves an existing file as it was.
bool WriteWavFile(const std::string& path, const WavAudio& audio, std::string* error, size_t* clipped = nullptr);

}  // namespace host
