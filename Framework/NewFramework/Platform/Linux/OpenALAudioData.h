#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A whole sound decoded to 16-bit PCM, ready for one OpenAL buffer.
struct SOpenALAudioData
{
    std::vector<int16_t> samples; // interleaved
    uint32_t size = 0;            // bytes
    int32_t format = 0;           // AL_FORMAT_MONO16 or AL_FORMAT_STEREO16
    int32_t sampleRate = 0;
};

// Decodes a mono or stereo sound file; logs and returns false when it cannot.
bool MyGetOpenALAudioData(const std::string& path, SOpenALAudioData& data);
