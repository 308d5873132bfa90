#pragma once

#include <cstdint>
#include <string>

struct sf_private_tag;

// A sound file read as interleaved 16-bit frames (WAV, OGG and whatever else libsndfile
// knows). Only mono and stereo files open, since OpenAL plays no other layout as it stands.
class CSoundFile
{
public:
    CSoundFile() = default;
    ~CSoundFile();
    CSoundFile(const CSoundFile&) = delete;
    CSoundFile& operator=(const CSoundFile&) = delete;

    // Logs why a file cannot be played.
    bool Open(const std::string& path);
    // Frames read into frames × channels samples; 0 at the end or on a read error.
    int64_t ReadFrames(int16_t* samples, int64_t frames);
    bool Rewind();

    uint32_t GetChannels() const { return m_channels; }
    uint32_t GetSampleRate() const { return m_sampleRate; }
    int64_t GetFrameCount() const { return m_frames; }
    uint32_t GetBytesPerFrame() const { return m_channels * sizeof(int16_t); }
    // AL_FORMAT_MONO16 or AL_FORMAT_STEREO16.
    int32_t GetALFormat() const;

private:
    sf_private_tag* m_file = nullptr;
    uint32_t m_channels = 0;
    uint32_t m_sampleRate = 0;
    int64_t m_frames = 0;
};
