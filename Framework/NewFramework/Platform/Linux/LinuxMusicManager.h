#pragma once

#include "Platform/MusicManager.h"

#include <map>
#include <memory>

class CMusicStream;

// Music streamed through the sound manager's OpenAL context, one stream per loaded track.
// Without an audio device, tracks are still entered by name but play nothing.
class CLinuxMusicManager : public CMusicManager
{
public:
    explicit CLinuxMusicManager(CBaseFileIO* fileIO);
    ~CLinuxMusicManager() override;

    void Init(bool audioDeviceOpened) override;
    void Update() override;
    void LoadMusic(const std::string& name, const std::string& file) override;
    void UnloadMusic(const std::string& name) override;
    void PlayMusic(const std::string& name, bool loop) override;
    void PauseMusic(const std::string& name) override;
    void StopMusic(const std::string& name) override;
    void SetMusicVolume(float volume) override;
    // The answer is asked of the system once in every 60 calls and remembered in between.
    bool IsOtherAudioPlaying() override;
    void ResumeMusic() override;

    // The track played last, or null; its stream, whose file may have failed to open.
    const CMusicStream* GetCurrentTrack() const { return m_current; }
    const CMusicStream* GetTrack(const std::string& name) const;

protected:
    // The desktop has no shared audio session to ask, so other applications never silence
    // the game's music.
    virtual bool QueryOtherAudioPlaying() { return false; }

private:
    CMusicStream* FindTrack(const std::string& name) const;

    bool m_audioAvailable = false;
    std::map<std::string, std::unique_ptr<CMusicStream>> m_tracks;
    CMusicStream* m_current = nullptr;
};
