/*
 * Plays short sounds through OpenAL, each with its own buffer and source. OpenDevice has to
 * succeed before LoadSound can return anything; callers then control a sound by its source number.
 * m_context is the sign that audio works, and the methods that touch OpenAL check it first.
 * m_sounds owns the loaded sounds, while m_pausedSources remembers which ones PauseAllSounds
 * stopped so that ResumeAllSounds restarts just those.
 */
#include "Platform/Linux/LinuxSoundManager.h"

#include "Platform/Linux/AudioPaths.h"
#include "Platform/Linux/OpenALAudioData.h"
#include "Utilities/Logger.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <algorithm>
#include <cmath>

std::unique_ptr<CSoundManager> CreatePlatformSoundManager(CBaseFileIO* fileIO)
{
    return std::make_unique<CLinuxSoundManager>(fileIO);
}

CLinuxSoundManager::CLinuxSoundManager(CBaseFileIO* fileIO) : CSoundManager(fileIO) {}

CLinuxSoundManager::~CLinuxSoundManager()
{
    CloseDevice();
}

bool CLinuxSoundManager::OpenDevice()
{
    // A repeated call opens nothing new and reports whether a context exists.
    if (m_device)
        return m_context != nullptr;
    m_device = alcOpenDevice(nullptr);
    if (!m_device)
    {
        SKY_LOG("No audio device could be opened: sounds and music stay silent");
        return false;
    }
    m_context = alcCreateContext(m_device, nullptr);
    if (!m_context || !alcMakeContextCurrent(m_context))
    {
        // The error has to be read before CloseDevice, which closes the device it is asked of.
        // Closing also resets m_device, so a later OpenDevice tries afresh.
        SKY_LOG("The audio device gave no context, alc error 0x%X: sounds and music stay silent",
                alcGetError(m_device));
        CloseDevice();
        return false;
    }
    return true;
}

void CLinuxSoundManager::CloseDevice()
{
    // Sources and buffers belong to the context they were made in.
    if (m_context)
        alcMakeContextCurrent(m_context);
    // The sounds go while the context still exists, since DeleteSound makes no OpenAL calls
    // without one.
    for (const auto& [name, sound] : m_sounds)
        DeleteSound(*sound);
    m_sounds.clear();
    m_pausedSources.clear();
    if (m_context)
    {
        // A context should not be current when it is destroyed, but another one that is current is
        // left in place.
        if (alcGetCurrentContext() == m_context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
    }
    if (m_device)
        alcCloseDevice(m_device);
    // With both pointers null a second call does nothing, so the destructor can follow an explicit
    // close.
    m_context = nullptr;
    m_device = nullptr;
}

CSoundManager::s_Sound* CLinuxSoundManager::LoadSound(const std::string& name, const std::string& file)
{
    // A name already in use gives null, not the sound loaded earlier.
    if (!m_context || m_sounds.count(name))
        return nullptr;
    SOpenALAudioData data;
    const std::string path = GetAudioFilePath(m_fileIO, file);
    if (!MyGetOpenALAudioData(path, data))
        return nullptr;

    // OpenAL keeps the first error until it is read. Clearing it here means the check below covers
    // only this sound's calls.
    alGetError();
    auto sound = std::make_unique<s_Sound>();
    alGenBuffers(1, &sound->buffer);
    // alBufferData copies the samples, so data may go out of scope when the function returns.
    alBufferData(sound->buffer, data.format, data.samples.data(), static_cast<ALsizei>(data.size),
                 data.sampleRate);
    alGenSources(1, &sound->source);
    alSourcei(sound->source, AL_BUFFER, static_cast<ALint>(sound->buffer));
    alSourcef(sound->source, AL_PITCH, 1.0f);
    alSourcef(sound->source, AL_GAIN, 1.0f);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
    {
        SKY_LOG("Error Loading Sound: %s, al error: %x", file, error);
        DeleteSound(*sound);
        return nullptr;
    }
    // Taken before the move empties the unique_ptr. The map owns the sound, so the returned
    // pointer is valid until the sound is unloaded or the device closed.
    s_Sound* loaded = sound.get();
    m_sounds[name] = std::move(sound);
    return loaded;
}

bool CLinuxSoundManager::UnloadSoundByName(const std::string& name)
{
    const auto found = m_sounds.find(name);
    if (found == m_sounds.end())
        return false;
    DeleteSound(*found->second);
    m_sounds.erase(found);
    return true;
}

bool CLinuxSoundManager::UnloadSound(s_Sound* sound)
{
    // The pointer is only compared, not dereferenced, so one that matches no loaded sound simply
    // gives false.
    const auto found = std::find_if(m_sounds.begin(), m_sounds.end(),
                                    [sound](const auto& entry) { return entry.second.get() == sound; });
    if (found == m_sounds.end())
        return false;
    DeleteSound(*found->second);
    m_sounds.erase(found);
    return true;
}

void CLinuxSoundManager::DeleteSound(const s_Sound& sound)
{
    // OpenAL may hand out a deleted source number again, and a leftover entry would make
    // ResumeAllSounds start the wrong sound.
    std::erase(m_pausedSources, sound.source);
    if (!m_context)
        return;
    alGetError();
    // The source goes first because OpenAL refuses to delete a buffer that is still attached to
    // one.
    alDeleteSources(1, &sound.source);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        SKY_LOG("Error deleting source, code: 0x%X", error);
    alDeleteBuffers(1, &sound.buffer);
    if (alGetError() != AL_NO_ERROR)
        SKY_LOG("Error deleting buffer");
}

void CLinuxSoundManager::PlaySound(uint32_t source)
{
    if (m_context)
        alSourcePlay(source);
}

void CLinuxSoundManager::StopSound(uint32_t source)
{
    if (m_context)
        alSourceStop(source);
}

void CLinuxSoundManager::RewindSound(uint32_t source)
{
    if (m_context)
        alSourceRewind(source);
}

bool CLinuxSoundManager::IsSoundPlaying(uint32_t source)
{
    return IsSourcePlaying(source);
}

bool CLinuxSoundManager::IsSourcePlaying(uint32_t source) const
{
    if (!m_context)
        return false;
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void CLinuxSoundManager::SetSoundVolume(uint32_t source, float gain)
{
    // NaN and infinity leave the volume unchanged, and a negative gain such as -0.5, which OpenAL
    // rejects, becomes 0.
    if (m_context && std::isfinite(gain))
        alSourcef(source, AL_GAIN, std::max(gain, 0.0f));
}

void CLinuxSoundManager::PauseAllSounds()
{
    for (const auto& [name, sound] : m_sounds)
    {
        const uint32_t source = sound->source;
        // Only sources playing now are remembered, so resuming does not start sounds that had
        // ended or been stopped. Without a context nothing counts as playing, and the loop makes
        // no OpenAL calls.
        if (!IsSourcePlaying(source) ||
            std::find(m_pausedSources.begin(), m_pausedSources.end(), source) != m_pausedSources.end())
            continue;
        alSourcePause(source);
        m_pausedSources.push_back(source);
    }
}

void CLinuxSoundManager::ResumeAllSounds()
{
    if (m_context)
        for (const uint32_t source : m_pausedSources)
            alSourcePlay(source);
    // Emptied even without a context, so that a second resume does not restart anything.
    m_pausedSources.clear();
}

void CLinuxSoundManager::SuspendAudio()
{
    if (!m_context)
        return;
    alcMakeContextCurrent(nullptr);
    alcSuspendContext(m_context);
    // Suspending a context only holds its updates back; pausing the device is what silences
    // a desktop game while it sits minimised.
    if (alcIsExtensionPresent(m_device, "ALC_SOFT_pause_device"))
    {
        // The function belongs to an extension, so its address is asked of the device at run time
        // and may be null.
        auto pause =
            reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(m_device, "alcDevicePauseSOFT"));
        if (pause)
            pause(m_device);
    }
}

void CLinuxSoundManager::ResumeAudio()
{
    if (!m_context)
        return;
    // The device runs again before the context is made current and its processing resumed, undoing
    // SuspendAudio's steps in reverse order.
    if (alcIsExtensionPresent(m_device, "ALC_SOFT_pause_device"))
    {
        auto resume =
            reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(m_device, "alcDeviceResumeSOFT"));
        if (resume)
            resume(m_device);
    }
    alcMakeContextCurrent(m_context);
    alcProcessContext(m_context);
}
