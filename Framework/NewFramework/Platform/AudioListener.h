#pragma once

#include <cstdint>

enum eAudioMemoryEvent : int32_t
{
    AUDIO_MEMORY_LOADED = 0,
    AUDIO_MEMORY_RELEASED = 1,
};

// Told of the bytes that decoded sound effects and music take as the sound and music managers
// load and release them (kind: eAudioMemoryEvent).
class IAudioListener
{
public:
    virtual ~IAudioListener() = default;
    virtual void SoundMemoryEvent(int32_t kind, uint32_t byteCount) = 0;
    virtual void MusicMemoryEvent(int32_t kind, uint32_t byteCount) = 0;
};
