/*
 * Drives the music as a small state machine stepped once per frame by Update. PlayMusic only notes
 * the wanted track and aims the fade at silence; once the level reaches zero, SwitchToPending
 * swaps the files and the level climbs again. IsBlocked gathers every reason for silence and is
 * asked afresh each time, so a hold that ends is noticed by the next Update, which restarts the
 * track. Init must run first, as it supplies the player and the profile.
 */
#include "Game/Managers/GameMusicManager.h"

#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Platform/MusicManager.h"
#include "Utilities/DebugXml.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

C_GameMusicManager* C_GameMusicManager::GetInstance()
{
    static C_GameMusicManager instance;
    return &instance;
}

void C_GameMusicManager::Init(CGameSystemPointers* systemPointers)
{
    m_pSystemPointers = systemPointers;
    m_pMusicService = systemPointers->m_pMusicManager;
    m_pProfile = systemPointers->m_pPlayerProfile;
    const bool killed = systemPointers->m_pDebugXml && systemPointers->m_pDebugXml->GetValue("killMusic");
    // The debug value affects only this flag; the profile keeps the player's own choice.
    m_bEnabled = !killed && m_pProfile && m_pProfile->MusicOn;
    // Music pauses for the ads.
    if (systemPointers->m_pAdManager && GetAdManager() != systemPointers->m_pAdManager)
        SetAdManager(systemPointers->m_pAdManager);
}

bool C_GameMusicManager::IsBlocked() const
{
    return !m_bEnabled || m_SuspendCount > 0 || (m_pMusicService && m_pMusicService->IsOtherAudioPlaying());
}

void C_GameMusicManager::SetMusicEnabled(bool enabled)
{
    m_bEnabled = enabled;
    if (m_pProfile)
        m_pProfile->MusicOn = enabled;
    if (enabled && m_pMusicService && !IsBlocked() && !m_pMusicService->IsPlaying())
        StartCurrent();
}

void C_GameMusicManager::PlayMusic(const std::string& file)
{
    m_bSwitching = true;
    m_fEffectiveTarget = 0.0f;
    // A second request during a fade simply replaces the first, whose file is then never loaded.
    m_PendingTrack = file;
    // Unheard music need not fade.
    if (IsBlocked())
        SwitchToPending();
}

void C_GameMusicManager::SwitchToPending()
{
    if (m_pMusicService)
    {
        if (!m_CurrentTrack.empty())
            m_pMusicService->UnloadMusic(m_CurrentTrack);
        m_pMusicService->LoadMusic(m_PendingTrack, m_PendingTrack);
    }
    // A track the player cannot load stays silent but counts as current.
    m_CurrentTrack = std::move(m_PendingTrack);
    m_PendingTrack.clear();
    m_bLoaded = true;
    SKY_LOG("Music: '%s' is the current track", m_CurrentTrack);
    if (!IsBlocked())
        StartCurrent();
    // Cleared here so that the Update that made the switch already aims at the target volume
    // again.
    m_bSwitching = false;
}

void C_GameMusicManager::StartCurrent()
{
    if (!m_pMusicService)
        return;
    m_pMusicService->PlayMusic(m_CurrentTrack, true);
    m_pMusicService->SetMusicVolume(m_fVolume * VolumeScale);
}

void C_GameMusicManager::Update(float deltaSeconds)
{
    if (!m_pMusicService)
        return;
    // Tested before the fade below, so the old track's last step to zero is sent to the player one
    // frame before the swap.
    if (m_bSwitching && std::fabs(m_fVolume) < FLT_EPSILON)
        SwitchToPending();
    if (!m_bSwitching)
        m_fEffectiveTarget = m_fTargetVolume;

    const bool blocked = IsBlocked();
    // Overrides the target but leaves m_fTargetVolume alone, so the level returns to it when the
    // hold ends.
    if (blocked)
        m_fEffectiveTarget = 0.0f;
    else if (!m_pMusicService->IsPlaying() && m_bLoaded)
        StartCurrent();

    // The level moves by one per second, but a long frame is capped: a 0.5 s hitch moves it 0.05,
    // so a full fade takes at least 20 frames.
    const float step = std::min(deltaSeconds, MaxFadeStep);
    if (m_fVolume < m_fEffectiveTarget)
        m_fVolume = std::min(m_fVolume + step, m_fEffectiveTarget);
    else if (m_fVolume > m_fEffectiveTarget)
    {
        m_fVolume -= step;
        // Arriving exactly at silence stops a held track too.
        if (m_fVolume <= m_fEffectiveTarget)
        {
            // Snapped to the target, because an overshoot below zero would fail the near-zero test
            // that starts a switch.
            m_fVolume = m_fEffectiveTarget;
            if (blocked)
                m_pMusicService->StopMusic(m_CurrentTrack);
        }
    }
    m_pMusicService->SetMusicVolume(m_fVolume * VolumeScale);
}

void C_GameMusicManager::SuspendMusic()
{
    // Set rather than incremented, so the count is only ever 0 or 1.
    m_SuspendCount = 1;
}

void C_GameMusicManager::ResumeMusic()
{
    m_SuspendCount = std::max(m_SuspendCount - 1, 0);
}

void C_GameMusicManager::AdStarted()
{
    if (!std::exchange(m_bSuspendedForAd, true))
        SuspendMusic();
}

// An ad here plays inside the game, which never leaves the foreground for it: its end resumes.
void C_GameMusicManager::AdEnded(bool failed, eAdFormat format)
{
    // An end with no start before it must not release a hold that SuspendMusic set for another
    // reason.
    if (std::exchange(m_bSuspendedForAd, false))
        ResumeMusic();
}
