// WAVE files written and read by the tests, failing the test when that does not work.
#pragma once

#include "WavFile.h"

#include <string>

void WriteAudio(const std::string& path, const host::WavAudio& audio);
host::WavAudio ReadAudio(const std::string& path);
