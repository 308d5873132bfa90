#pragma once

#include "Platform/Linux/SoundFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One music track streamed through an OpenAL source: a few buffers of decoded audio queued
// ahead and refilled by Update, so that a long track never sits in memory whole. Plays once
// or loops without a gap. Needs a current OpenAL context; a stream whose file did not open
// does nothing.
class CMusicStream
{
public:
    static constexpr int32_t LoopForever = -1;

    CMusicStream() = default;
    ~CMusicStream();
    CMusicStream(const CMusicStream&) = delete;
    CMusicStream& operator=(const CMusicStream&) = delete;

    // Logs and returns false when the file cannot be played.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_source != 0; }

    // Playing continues where a pause left it; after Stop it starts from the beginning.
    void Play();
    void Pause();
    void Stop();
    // Loops after the first play: LoopForever, or a count (0 plays once).
    void SetLoops(int32_t loops) { m_loops = m_loopsLeft = loops; }
    void SetVolume(float volume);
    float GetVolume() const { return m_volume; }
    bool IsPlaying() const { return m_state == eState::Playing; }
    bool IsPaused() const { return m_state == eState::Paused; }
    // Tops up the queue; a source that ran dry (a long frame) starts again, and a track that
    // played to its end stops.
    void Update();

    uint32_t GetSource() const { return m_source; }

private:
    enum class eState
    {
        Stopped,
        Playing,
        Paused,
    };
    static constexpr size_t BufferCount = 4;

    // Reads the next stretch into the buffer and queues it; false at the end of the track.
    bool QueueNext(uint32_t buffer);
    void Rewind();
    void UnqueueAll();

    CSoundFile m_file;
    uint32_t m_source = 0;
    std::array<uint32_t, BufferCount> m_buffers{};
    std::vector<int16_t> m_chunk;
    int64_t m_chunkFrames = 0;
    int32_t m_loops = LoopForever;
    int32_t m_loopsLeft = LoopForever;
    float m_volume = 1.0f;
    eState m_state = eState::Stopped;
};
