#include "Game/Managers/GameSFXManager.h"

#include "Platform/SoundManager.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <utility>

C_GameSFXManager* C_GameSFXManager::GetInstance()
{
    static C_GameSFXManager instance;
    return &instance;
}

void C_GameSFXManager::AttachSounds(CSoundManager* soundManager, std::vector<std::string> soundNames)
{
    m_pSoundManager = soundManager;
    m_SoundNames = std::move(soundNames);
    m_CueSounds.assign(SoundCue::Count, -1);
    for (int32_t cue = 0; cue < SoundCue::Count; ++cue)
        m_CueSounds[static_cast<size_t>(cue)] = GetSoundIndex(SoundCue::Names[cue]);
}

void C_GameSFXManager::PlayCue(int32_t cue)
{
    if (cue == SoundCue::None)
        return;
    if (cue < 0 || cue >= SoundCue::Count)
    {
        SKY_LOG("C_GameSFXManager::PlayCue: no cue %d", cue);
        return;
    }
    if (m_Recording)
        m_RecordedCues.push_back(cue);
    if (!m_CueSounds.empty())
        Play(m_CueSounds[static_cast<size_t>(cue)]);
}

void C_GameSFXManager::Play(int32_t soundIndex)
{
    if (!m_pSoundManager || soundIndex < 0 || static_cast<size_t>(soundIndex) >= m_SoundNames.size())
        return;
    if (CSoundManager::s_Sound* sound =
            m_pSoundManager->GetSound(m_SoundNames[static_cast<size_t>(soundIndex)]))
        m_pSoundManager->PlaySound(sound->source);
}

int32_t C_GameSFXManager::GetSoundIndex(const std::string& name) const
{
    const auto found = std::find(m_SoundNames.begin(), m_SoundNames.end(), name);
    return found == m_SoundNames.end() ? -1 : static_cast<int32_t>(found - m_SoundNames.begin());
}

void C_GameSFXManager::StartRecording()
{
    m_Recording = true;
    m_RecordedCues.clear();
}

std::vector<int32_t> C_GameSFXManager::TakeRecordedCues()
{
    m_Recording = false;
    return std::exchange(m_RecordedCues, {});
}
