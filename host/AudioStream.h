// Where a run's audio comes from and where it goes, a block of frames at a time. Samples are
// doubles, interleaved (frames x channels).
#pragma once

#include "WaveHeader.h"
#include "WavFile.h"

#include <cstddef>
#include <string>

namespace host {

class AudioSource {
public:
    virtual ~AudioSource() = default;
    // The audio's format; frames is its length.
    virtual const AudioFormat& Format() const = 0;
    // Up to `frames` frames into `samples`; *got is 0 at the end. False, with a line in *error,
    // when reading fails.
    virtual bool Read(double* samples, size_t frames, size_t* got, std::string* error) = 0;
};

class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual bool Write(const double* samples, size_t frames, std::string* error) = 0;
};

// A WAVE file read through WavReader.
class WavFileSource : public AudioSource {
public:
    WavReader reader;
    const AudioFormat& Format() const override { return reader.Format(); }
    bool Read(double* samples, size_t frames, size_t* got, std::string* error) override
    {
        return reader.Read(samples, frames, got, error);
    }
};

// A WAVE file written through WavWriter.
class WavFileSink : public AudioSink {
public:
    WavWriter writer;
    bool Write(const double* samples, size_t frames, std::string* error) override
    {
        return writer.Write(samples, frames, error);
    }
};

// Audio held in memory (a copy of its own), read from its start.
class MemorySource : public AudioSource {
public:
    explicit MemorySource(WavAudio audio);
    const AudioFormat& Format() const override { return format; }
    bool Read(double* samples, size_t frames, size_t* got, std::string* error) override;

private:
    WavAudio audio;
    AudioFormat format;
    size_t at = 0;
};

// Collects the audio written in memory, in the format given.
class MemorySink : public AudioSink {
public:
    explicit MemorySink(const AudioFormat& format);
    bool Write(const double* samples, size_t frames, std::string* error) override;
    WavAudio audio;
};

}  // namespace host
