#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CBaseFileIO;

// Short sounds, each decoded whole into one buffer and played through one source of its own,
// so a sound plays at most once at a time and playing it again restarts it. Files are looked
// up under "Assets/Audio/" of the asset root. Main thread only.
class CSoundManager
{
public:
    struct s_Sound
    {
        uint32_t buffer = 0;
        uint32_t source = 0;
    };

    explicit CSoundManager(CBaseFileIO* fileIO) : m_fileIO(fileIO) {}
    virtual ~CSoundManager() = default;
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // Called every frame, between two EndFrame calls.
    virtual void Update() {}
    // Returns whether an audio device was opened; without one every call is silent.
    virtual bool OpenDevice() = 0;
    virtual void CloseDevice() = 0;
    // Null when the name is already loaded or the file cannot be played.
    virtual s_Sound* LoadSound(const std::string& name, const std::string& file) = 0;
    virtual bool UnloadSoundByName(const std::string& name) = 0;
    virtual bool UnloadSound(s_Sound* sound) = 0;
    virtual void PlaySound(uint32_t source) = 0;
    virtual void StopSound(uint32_t source) = 0;
    virtual void RewindSound(uint32_t source) = 0;
    virtual bool IsSoundPlaying(uint32_t source) = 0;
    virtual void SetSoundVolume(uint32_t source, float gain) = 0;
    // Pauses what plays and remembers it, so that ResumeAllSounds restarts exactly that.
    virtual void PauseAllSounds() = 0;
    virtual void ResumeAllSounds() = 0;
    // Around the application going to the background and coming back.
    virtual void ResumeAudio() = 0;
    virtual void SuspendAudio() = 0;
    virtual void EndFrame() {}

    s_Sound* GetSound(const std::string& name) const;
    const std::vector<uint32_t>& GetPausedSources() const { return m_pausedSources; }

protected:
    std::map<std::string, std::unique_ptr<s_Sound>> m_sounds;
    CBaseFileIO* m_fileIO;
    std::vector<uint32_t> m_pausedSources;
};

// The sound manager of the platform the engine runs on.
std::unique_ptr<CSoundManager> CreatePlatformSoundManager(CBaseFileIO* fileIO);
