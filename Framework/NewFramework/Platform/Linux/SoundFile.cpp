/*
 * Opens a sound file through libsndfile, checks its layout, and hands out 16-bit samples frame by
 * frame. Open must succeed before the format getters mean anything; the handle is closed by the
 * destructor.
 */
#include "Platform/Linux/SoundFile.h"

#include "Utilities/Logger.h"

#include <AL/al.h>
#include <sndfile.h>

namespace
{
// Rates OpenAL Soft resamples from; anything else is a damaged header.
constexpr int MinSampleRate = 1000;
constexpr int MaxSampleRate = 384000;
} // namespace

CSoundFile::~CSoundFile()
{
    if (m_file)
        sf_close(m_file);
}

bool CSoundFile::Open(const std::string& path)
{
    SF_INFO info{};
    m_file = sf_open(path.c_str(), SFM_READ, &info);
    if (!m_file)
    {
        // No handle exists after a failed open, so the library is asked for its general last
        // error.
        SKY_LOG("Cannot open the sound file %s: %s", path, std::string(sf_strerror(nullptr)));
        return false;
    }
    if (info.channels > 2)
    {
        SKY_LOG("MyGetOpenALAudioData - Unsupported Format, channel count is greater than stereo");
        return false;
    }
    if (info.channels < 1 || info.frames <= 0 || info.samplerate < MinSampleRate ||
        info.samplerate > MaxSampleRate)
    {
        SKY_LOG("The sound file %s holds no playable audio", path);
        return false;
    }
    // Set after all checks, so a refused file leaves the counts at 0.
    m_channels = static_cast<uint32_t>(info.channels);
    m_sampleRate = static_cast<uint32_t>(info.samplerate);
    m_frames = info.frames;
    return true;
}

int64_t CSoundFile::ReadFrames(int16_t* samples, int64_t frames)
{
    if (!m_file || frames <= 0)
        return 0;
    const sf_count_t read = sf_readf_short(m_file, samples, frames);
    // A negative count becomes 0, which callers treat like the end.
    return read > 0 ? read : 0;
}

bool CSoundFile::Rewind()
{
    // sf_seek returns the new position, or -1 on failure.
    return m_file && sf_seek(m_file, 0, SEEK_SET) == 0;
}

int32_t CSoundFile::GetALFormat() const
{
    return m_channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}
