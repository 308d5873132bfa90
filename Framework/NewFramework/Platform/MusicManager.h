#pragma once

#include <memory>
#include <string>

class CBaseFileIO;

// Background music: tracks loaded by name from "Assets/Audio/" of the asset root, one of them
// current at a time. Names that are not loaded are ignored. Main thread only.
class CMusicManager
{
public:
    explicit CMusicManager(CBaseFileIO* fileIO) : m_fileIO(fileIO) {}
    virtual ~CMusicManager() = default;
    CMusicManager(const CMusicManager&) = delete;
    CMusicManager& operator=(const CMusicManager&) = delete;

    // Told whether the sound manager opened an audio device.
    virtual void Init(bool audioDeviceOpened) {}
    // Called every frame.
    virtual void Update() {}
    virtual void LoadMusic(const std::string& name, const std::string& file) = 0;
    virtual void UnloadMusic(const std::string& name) = 0;
    // Makes the track current and plays it, forever when loop is set, else once.
    virtual void PlayMusic(const std::string& name, bool loop) = 0;
    virtual void PauseMusic(const std::string& name) = 0;
    virtual void StopMusic(const std::string& name) = 0;
    // Volume of the current track, from 0 to 1.
    virtual void SetMusicVolume(float volume) = 0;
    // Whether another application plays audio, which the game's music gives way to.
    virtual bool IsOtherAudioPlaying() = 0;
    virtual void SuspendMusic() {}
    // Plays the current track again after the application comes back.
    virtual void ResumeMusic() = 0;

    // Set by PlayMusic, cleared by StopMusic and UnloadMusic.
    bool IsPlaying() const { return m_playing; }

protected:
    CBaseFileIO* m_fileIO;
    bool m_playing = false;
};

// The music manager of the platform the engine runs on.
std::unique_ptr<CMusicManager> CreatePlatformMusicManager(CBaseFileIO* fileIO);
