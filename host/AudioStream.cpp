/*
 * In-memory ends of an audio run: the source interleaves per-channel samples from a moving
 * position, and the sink splits interleaved frames and appends them to its channels.
 */
#include "AudioStream.h"

#include <algorithm>
#include <utility>

namespace host {

// The format is taken from the member, not from the moved-from argument; this relies on audio
// being declared before format.
MemorySource::MemorySource(WavAudio given) : audio(std::move(given)), format(FormatOf(audio)) {}

bool MemorySource::Read(double* samples, size_t frames, size_t* got, std::string*)
{
    const size_t channels = audio.channels.size();
    // The position never passes the length, so the subtraction cannot wrap; at the end n is 0,
    // which tells the caller to stop.
    const size_t n = std::min(frames, audio.Frames() - at);
    for (size_t frame = 0; frame < n; ++frame)
        for (size_t c = 0; c < channels; ++c)
            samples[frame * channels + c] = audio.channels[c][at + frame];
    at += n;
    *got = n;
    return true;
}

MemorySink::MemorySink(const AudioFormat& format)
{
    audio.format = format.format;
    audio.extensible = format.extensible;
    audio.channelMask = format.channelMask;
    audio.sampleRate = format.sampleRate;
    // A negative channel count becomes zero instead of a huge size.
    audio.channels.resize(static_cast<size_t>(std::max(format.channels, 0)));
}

bool MemorySink::Write(const double* samples, size_t frames, std::string*)
{
    const size_t channels = audio.channels.size();
    for (size_t c = 0; c < channels; ++c)
        for (size_t frame = 0; frame < frames; ++frame)
            audio.channels[c].push_back(samples[frame * channels + c]);
    return true;
}

}  // namespace host
