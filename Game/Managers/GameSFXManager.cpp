/*
 * Loads named groups of sound files and plays a random variant of one on request, subject to the
 * player's switch and each group's minimum interval. LoadSounds drops the old set if asked,
 * appends the new one and then looks up each cue's group again, because a group is known by its
 * position in the list. Play and PlayCue both end in PlayGroup, which makes the checks; they
 * differ in how the cue is found and recorded. Init should come before LoadSounds, which needs the
 * file access and the sound player.
 */
#include "Game/Managers/GameSFXManager.h"

#include "BaseApplication/App.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "IO/File/BaseFileIO.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <utility>

C_GameSFXManager* C_GameSFXManager::GetInstance()
{
    static C_GameSFXManager instance;
    return &instance;
}

C_GameSFXManager::C_GameSFXManager()
{
    // The member's own initialiser gives zeros, which would point every cue at the first group; -1
    // keeps cues silent until sounds are loaded.
    std::fill(std::begin(m_CueIndices), std::end(m_CueIndices), -1);
}

void C_GameSFXManager::Init(CGameSystemPointers* systemPointers)
{
    m_pSystemPointers = systemPointers;
    m_pSoundManager = systemPointers ? systemPointers->m_pSoundManager : nullptr;
    m_bEnabled =
        systemPointers && systemPointers->m_pPlayerProfile && systemPointers->m_pPlayerProfile->SFXOn;
}

void C_GameSFXManager::SetSFXEnabled(bool enabled)
{
    m_bEnabled = enabled;
    if (m_pSystemPointers && m_pSystemPointers->m_pPlayerProfile)
        m_pSystemPointers->m_pPlayerProfile->SFXOn = enabled;
    // Switching on needs nothing more, as effects are short requests that start with the next
    // Play.
    if (enabled || !m_pSoundManager)
        return;
    for (const SSoundGroup& group : m_Groups)
        for (const CSoundManager::s_Sound* sound : group.variants)
            if (sound)
                m_pSoundManager->StopSound(sound->source);
}

void C_GameSFXManager::LoadSounds(eSoundSet set, bool unloadFirst)
{
    if (unloadFirst)
        UnloadSetGroups();
    ReadSoundSet(set);
    // Must follow both steps above: erasing and appending change which group sits at an index. An
    // index a caller got from GetSoundIndex needs looking up again for the same reason.
    ResolveCues();
}

void C_GameSFXManager::UnloadSetGroups()
{
    // The sounds are unloaded before the groups are erased, since the groups hold the pointers
    // needed to do it.
    for (SSoundGroup& group : m_Groups)
        if (!group.global && m_pSoundManager)
            for (CSoundManager::s_Sound* sound : group.variants)
                if (sound)
                    m_pSoundManager->UnloadSound(sound);
    std::erase_if(m_Groups, [](const SSoundGroup& group) { return !group.global; });
}

// An entry is [name, minimum interval, [files]].
void C_GameSFXManager::ReadSoundSet(eSoundSet set)
{
    if (!m_pSystemPointers || !m_pSystemPointers->m_pFileIO)
        return;
    CBaseFileIO* fileIO = m_pSystemPointers->m_pFileIO;
    const std::string path = std::string(SoundSetFolder) + SoundSetFiles[static_cast<size_t>(set)];
    // Stays in scope for the whole reading, because the reader below only points to it.
    const json_spirit::mObject file = CJSONWrapper(fileIO).ReadObject(path, fileIO->AssetPolicy);
    try
    {
        JSON_PropertyReader reader;
        reader.PropertyObject = &file;
        json_spirit::mArray entries;
        reader.Read(entries, "SFX");
        for (const json_spirit::mValue& entry : entries)
        {
            if (entry.type() != json_spirit::array_type)
                throw JSON_PropertyException("SFX", "an entry is not [name, interval, [files]]");
            JSON_PropertyReader parts;
            parts.PropertyArray = &entry.get_array();
            SSoundGroup group;
            std::vector<std::string> files;
            parts.ReadAt(group.name, 0);
            parts.ReadAt(group.minInterval, 1);
            parts.ReadAt(files, 2);
            // A null is stored too, so that variant positions keep matching the file list.
            for (const std::string& soundFile : files)
                group.variants.push_back(m_pSoundManager ? m_pSoundManager->LoadSound(soundFile, soundFile)
                                                         : nullptr);
            group.global = set == eSoundSet::Global;
            // Appended only once all three parts have been read, so a fault never leaves a
            // half-filled group in the list.
            m_Groups.push_back(std::move(group));
        }
    }
    catch (const JSON_PropertyException& error)
    {
        SKY_LOG("%s: %s; the groups read before it stay", path, error.what());
    }
}

void C_GameSFXManager::ResolveCues()
{
    // A name that no loaded group carries gives -1, which PlayGroup passes over in silence.
    for (int32_t cue = 0; cue < SoundCue::Count; ++cue)
        m_CueIndices[cue] = GetSoundIndex(SoundCue::Names[cue]);
}

void C_GameSFXManager::Play(int32_t index)
{
    // Recorded before the checks in PlayGroup, so a cue is kept even when the switch is off or the
    // interval has not passed.
    if (m_Recording)
        if (const int32_t cue = CueOfGroup(index); cue != SoundCue::None)
            m_RecordedCues.push_back(cue);
    PlayGroup(index);
}

void C_GameSFXManager::PlayGroup(int32_t index)
{
    if (index < 0 || !m_bEnabled || static_cast<size_t>(index) >= m_Groups.size())
        return;
    SSoundGroup& group = m_Groups[static_cast<size_t>(index)];
    const double now = CApp::GetGameTime().totalSeconds;
    // With an interval of 0.1 s and a last play at 5.00, a call at 5.06 is dropped and one at 5.12
    // plays. The empty check also protects the modulo below from a zero divisor.
    if (now - group.lastPlayed < group.minInterval || group.variants.empty())
        return;
    // With three variants, a draw of 7 picks index 1.
    const CSoundManager::s_Sound* sound = group.variants[m_VariantChoice() % group.variants.size()];
    if (!sound)
    {
        SKY_LOG("Playing SFX that should exist");
        return;
    }
    if (m_pSoundManager)
        m_pSoundManager->PlaySound(sound->source);
    // Reached only past the null check, so a missing variant does not start the interval and the
    // next call may draw another.
    group.lastPlayed = now;
}

void C_GameSFXManager::PlayCue(int32_t cue)
{
    if (cue == SoundCue::None)
        return;
    // Cue numbers come from data such as definitions, so the range is checked before one indexes
    // the table.
    if (cue < 0 || cue >= SoundCue::Count)
    {
        SKY_LOG("C_GameSFXManager::PlayCue: no cue %d", cue);
        return;
    }
    if (m_Recording)
        m_RecordedCues.push_back(cue);
    // Goes to PlayGroup rather than Play, which would record the cue a second time.
    PlayGroup(m_CueIndices[cue]);
}

int32_t C_GameSFXManager::CueOfGroup(int32_t index) const
{
    // Cues without a group hold -1 in the table, so searching for -1 would wrongly find one of
    // them.
    if (index < 0)
        return SoundCue::None;
    const auto found = std::find(std::begin(m_CueIndices), std::end(m_CueIndices), index);
    return found == std::end(m_CueIndices) ? SoundCue::None
                                           : static_cast<int32_t>(found - std::begin(m_CueIndices));
}

int32_t C_GameSFXManager::GetSoundIndex(const std::string& name) const
{
    // A linear search where the first match wins: of two groups with the same name, the one loaded
    // earlier is played.
    const auto found = std::find_if(m_Groups.begin(), m_Groups.end(),
                                    [&name](const SSoundGroup& group) { return group.name == name; });
    return found == m_Groups.end() ? -1 : static_cast<int32_t>(found - m_Groups.begin());
}

void C_GameSFXManager::StartRecording()
{
    m_Recording = true;
    m_RecordedCues.clear();
}

std::vector<int32_t> C_GameSFXManager::TakeRecordedCues()
{
    m_Recording = false;
    // Hands the list over and leaves an empty one behind, so a second call returns nothing.
    return std::exchange(m_RecordedCues, {});
}
