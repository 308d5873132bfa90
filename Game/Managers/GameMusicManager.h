#pragma once

#include "AdServer/AdListener.h"

#include <cstdint>
#include <string>

class CGameSystemPointers;
class CMusicManager;
class CPlayerProfileV1;

// Plays one looping music track at a time over the platform music player. Tracks change by
// fading the old one out before the new one starts; the volume then rises to a target that the
// game screen lowers while its popups show. Music stays silent while switched off, while another
// application plays audio and while suspended. Main thread only; lives as long as the process.
class C_GameMusicManager : public IAdListener
{
public:
    // The player's volume is the fade level times this.
    static constexpr float VolumeScale = 0.75f;
    // The most the fade level moves in one frame.
    static constexpr float MaxFadeStep = 0.05f;
    static constexpr const char* MenuTrack = "main.mp3";

    // The process's player, made on first use. Tests make their own.
    static C_GameMusicManager* GetInstance();
    C_GameMusicManager() = default;

    // Takes the music player and the profile; music is wanted when the profile's switch is on
    // and the debug value "killMusic" is off.
    void Init(CGameSystemPointers* systemPointers);
    // The player's switch, stored in the profile. Switching on starts the current track;
    // switching off lets the fade silence it.
    void SetMusicEnabled(bool enabled);
    // Fades to the file (under "Assets/Audio/") and loops it; while music is held silent the
    // track changes at once.
    void PlayMusic(const std::string& file);
    // The per-frame fade, with the frame step in seconds.
    void Update(float deltaSeconds);
    // Holds music silent until ResumeMusic; a second suspend does not need a second resume.
    void SuspendMusic();
    void ResumeMusic();
    void AdStarted() override;
    void AdEnded(bool failed, eAdFormat format) override;

    // Music wanted; the pause and settings screens show it on their toggle.
    bool m_bEnabled = false;
    // The level the volume rises to when nothing holds it down: 0.25 while an in-game popup shows.
    float m_fTargetVolume = 1.0f;

    const std::string& GetCurrentTrack() const { return m_CurrentTrack; }
    float GetVolume() const { return m_fVolume; }
    int32_t GetSuspendCount() const { return m_SuspendCount; }

private:
    bool IsBlocked() const;
    void SwitchToPending();
    void StartCurrent();

    int32_t m_SuspendCount = 0;
    bool m_bSuspendedForAd = false;
    std::string m_CurrentTrack;
    bool m_bLoaded = false;
    std::string m_PendingTrack;
    bool m_bSwitching = false;
    float m_fEffectiveTarget = 1.0f;
    float m_fVolume = 0.5f;
    CMusicManager* m_pMusicService = nullptr;
    CPlayerProfileV1* m_pProfile = nullptr;
    CGameSystemPointers* m_pSystemPointers = nullptr;
};
