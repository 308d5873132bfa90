/*
 * Plays a sound file through one OpenAL source with a small ring of buffers. Play fills the
 * buffers and starts the source; Update must then be called regularly to take back the played
 * ones, which QueueNext refills with decoded audio and queues again. Looping happens inside
 * QueueNext while a buffer is being filled. A nonzero m_source marks the stream as open, and the
 * other methods rely on that.
 */
#include "Platform/Linux/MusicStream.h"

#include "Utilities/Logger.h"

#include <AL/al.h>
#include <algorithm>
#include <cmath>

namespace
{
// Four quarter-second buffers: a second of music ahead covers any frame the game takes.
constexpr int64_t BuffersPerSecond = 4;
} // namespace

CMusicStream::~CMusicStream()
{
    if (!IsOpen())
        return;
    alSourceStop(m_source);
    // OpenAL refuses to delete a buffer still attached to a source, so the queue is detached and
    // the source deleted before the buffers.
    alSourcei(m_source, AL_BUFFER, 0);
    alDeleteSources(1, &m_source);
    alDeleteBuffers(static_cast<ALsizei>(m_buffers.size()), m_buffers.data());
}

bool CMusicStream::Open(const std::string& path)
{
    if (!m_file.Open(path))
        return false;
    // OpenAL keeps the first error until it is read, so an older one is cleared here; otherwise it
    // would be blamed on alGenBuffers.
    alGetError();
    alGenBuffers(static_cast<ALsizei>(m_buffers.size()), m_buffers.data());
    if (alGetError() != AL_NO_ERROR)
    {
        SKY_LOG("No audio buffers for the music %s", path);
        m_buffers = {};
        return false;
    }
    alGenSources(1, &m_source);
    if (alGetError() != AL_NO_ERROR)
    {
        SKY_LOG("No audio source for the music %s", path);
        alDeleteBuffers(static_cast<ALsizei>(m_buffers.size()), m_buffers.data());
        m_buffers = {};
        // Zero keeps IsOpen() false, so the destructor does not delete the buffers a second time.
        m_source = 0;
        return false;
    }
    // Music plays as it is, not placed in the scene.
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(m_source, AL_GAIN, m_volume);
    // At 44100 Hz a chunk is 11025 frames, or 22050 samples in stereo. The minimum of 1 covers
    // rates below 4, where the division gives 0 and QueueNext would queue nothing.
    m_chunkFrames = std::max<int64_t>(1, m_file.GetSampleRate() / BuffersPerSecond);
    m_chunk.resize(static_cast<size_t>(m_chunkFrames) * m_file.GetChannels());
    return true;
}

void CMusicStream::Play()
{
    if (!IsOpen() || m_state == eState::Playing)
        return;
    // After a pause the queue is still in place and alSourcePlay resumes it; refilling is for a
    // stopped stream, whose queue was emptied.
    if (m_state == eState::Stopped)
    {
        Rewind();
        // A short track may run out before all buffers are filled; those left over are simply not
        // queued.
        for (const uint32_t buffer : m_buffers)
            if (!QueueNext(buffer))
                break;
    }
    alSourcePlay(m_source);
    m_state = eState::Playing;
}

void CMusicStream::Pause()
{
    if (!IsOpen() || m_state != eState::Playing)
        return;
    alSourcePause(m_source);
    m_state = eState::Paused;
}

void CMusicStream::Stop()
{
    if (!IsOpen())
        return;
    alSourceStop(m_source);
    UnqueueAll();
    m_state = eState::Stopped;
}

void CMusicStream::SetVolume(float volume)
{
    // std::clamp would let a NaN through to the source, so such values are ignored and the old
    // volume stays.
    if (!std::isfinite(volume))
        return;
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    if (IsOpen())
        alSourcef(m_source, AL_GAIN, m_volume);
}

void CMusicStream::Update()
{
    if (!IsOpen() || m_state != eState::Playing)
        return;
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i)
    {
        // OpenAL hands buffers back in the order they were queued, so refilling them one by one
        // keeps the audio in sequence.
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        if (!QueueNext(buffer))
            break;
    }

    ALint state = AL_PLAYING;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING)
        return;
    ALint queued = 0;
    alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
    if (queued > 0)
        alSourcePlay(m_source);
    else
        Stop();
}

bool CMusicStream::QueueNext(uint32_t buffer)
{
    // Fills one chunk, across the loop point if need be. With 11025 frames wanted, 5000 left in
    // the file and one loop left, it reads 5000, rewinds, and reads 6025 from the start into the
    // same buffer, which is why no gap is heard.
    int64_t filled = 0;
    bool justRewound = false;
    while (filled < m_chunkFrames)
    {
        const int64_t read =
            m_file.ReadFrames(m_chunk.data() + filled * m_file.GetChannels(), m_chunkFrames - filled);
        if (read > 0)
        {
            filled += read;
            justRewound = false;
            continue;
        }
        // The end of the file: round again while loops are left. A file that gives nothing
        // even from its start ends the track rather than spinning here.
        if (justRewound || m_loopsLeft == 0 || !m_file.Rewind())
            break;
        justRewound = true;
        // LoopForever is -1, neither 0 nor above it, so it is not counted down and does not run
        // out.
        if (m_loopsLeft > 0)
            --m_loopsLeft;
    }
    // A partly filled chunk is still queued, with its real size; false means there was nothing
    // left to play.
    if (filled == 0)
        return false;
    alBufferData(buffer, m_file.GetALFormat(), m_chunk.data(),
                 static_cast<ALsizei>(filled * m_file.GetBytesPerFrame()),
                 static_cast<ALsizei>(m_file.GetSampleRate()));
    alSourceQueueBuffers(m_source, 1, &buffer);
    return true;
}

void CMusicStream::Rewind()
{
    m_file.Rewind();
    m_loopsLeft = m_loops;
}

// Setting the buffer to 0 releases the whole queue at once, which OpenAL allows on a source that
// is not playing or paused, so Stop halts it first. The buffers stay allocated for the next Play.
void CMusicStream::UnqueueAll()
{
    // A stopped source has processed everything it held.
    alSourcei(m_source, AL_BUFFER, 0);
}
