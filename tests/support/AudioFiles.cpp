#include "AudioFiles.h"

#include <gtest/gtest.h>

void WriteAudio(const std::string& path, const host::WavAudio& audio)
{
    std::string error;
    ASSERT_TRUE(host::WriteWavFile(path, audio, &error)) << error;
}

host::WavAudio ReadAudio(const std::string& path)
{
    host::WavAudio audio;
    std::string error;
    EXPECT_TRUE(host::ReadWavFile(path, &audio, &error)) << error;
    return audio;
}
