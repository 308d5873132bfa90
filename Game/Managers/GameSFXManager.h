#pragma once

#include "Math/RandomNumberGenerator.h"
#include "Platform/SoundManager.h"

#include <cstdint>
#include <string>
#include <vector>

class CGameSystemPointers;

// The game's sound cues, by number: effect tasks and definitions name a cue by its index.
#define SKY_SOUND_CUES(X)                                                                                    \
    X(POPS)                                                                                                  \
    X(EXPLOSION)                                                                                             \
    X(FROZEN_HIT) X(CERAMIC_HIT) X(METAL_HIT) X(VAZI_HIT) X(VAZI_DESTROY) X(TOWER_PLACE) X(TOWER_SELL)       \
        X(TOWER_UPGRADE) X(TOWER_UNLOCK) X(TOWER_LEVEL_UP) X(GAME_OVER) X(GAME_WIN) X(ANGRY_SQUIRREL) X(BUY) \
            X(TAP) X(CHEST) X(SCHWING) X(PUFFET_SCRAMBLER) X(BOSS_DEATH) X(SWAMP_DEATH) X(SWAMP_SPAWN)       \
                X(VORTEX_SPAWN) X(RARUZERIZEV_SPAWN) X(RARUZERIZEV_RECHARGE) X(RARUZERIZEV_RECHARGE_SHORT)   \
                    X(RARUZERIZEV_ROCK_SHATTER) X(VURIZODIVUZIDO_ATTACK) X(VURIZODIVUZIDO_IMPACT)            \
                        X(VURIZODIVUZIDO_INTRO)

namespace SoundCue
{
#define SKY_SOUND_CUE_INDEX(name) name,
#define SKY_SOUND_CUE_NAME(name) #name,
enum : int32_t
{
    None = -1,
    SKY_SOUND_CUES(SKY_SOUND_CUE_INDEX) Count
};
inline constexpr const char* Names[Count] = {SKY_SOUND_CUES(SKY_SOUND_CUE_NAME)};
#undef SKY_SOUND_CUE_INDEX
#undef SKY_SOUND_CUE_NAME
} // namespace SoundCue

// The sound set files under "Assets/JSON/Audio/". The global set stays loaded; the menu and the
// game sets take turns after it.
enum class eSoundSet : int32_t
{
    Global = 0,
    Menu = 1,
    Game = 2,
};

// One named effect: a random one of its variants plays, at most once per minimum interval.
struct SSoundGroup
{
    // One per file, in file order; null where the sound manager gave no sound.
    std::vector<CSoundManager::s_Sound*> variants;
    std::string name;
    float minInterval = 0.0f;
    double lastPlayed = 0.0; // the frame clock's total seconds at the last play
    bool global = false;     // read from the global set, never unloaded
};

// The game's one sound-effect player: named groups read from the sound set files, played by
// index, by name looked up once, or by cue number, while the player's switch is on. Played cues
// can be recorded, so that a headless run shows what it would have played. Main thread only.
class C_GameSFXManager
{
public:
    static constexpr const char* SoundSetFolder = "Assets/JSON/Audio/";
    static constexpr const char* SoundSetFiles[] = {"global.json", "menu_sfx.json", "game_sfx.json"};

    // The process's player, made on first use. Tests make their own.
    static C_GameSFXManager* GetInstance();
    C_GameSFXManager();

    // Takes the sound player and the profile's switch; null lets go of a registry that goes.
    void Init(CGameSystemPointers* systemPointers);
    // The game's generator seeds the variant choice.
    void SeedVariantChoice(uint32_t seed) { m_VariantChoice.seed(seed); }
    // The player's switch, stored in the profile; switching off stops what plays.
    void SetSFXEnabled(bool enabled);
    // Reads a set after the groups already loaded; unloadFirst drops every group not global.
    // A broken file keeps the groups read before the fault.
    void LoadSounds(eSoundSet set, bool unloadFirst);

    // Plays the group at the index; silent for -1, past the groups, while off or too soon. A
    // group that is a cue's is recorded as that cue.
    void Play(int32_t index);
    // Plays the group of a cue number; -1 is no cue.
    void PlayCue(int32_t cue);
    // The index of the first group of the name; -1 when none is loaded.
    int32_t GetSoundIndex(const std::string& name) const;

    const std::vector<SSoundGroup>& GetGroups() const { return m_Groups; }
    int32_t GetCueIndex(int32_t cue) const { return m_CueIndices[static_cast<size_t>(cue)]; }

    // Keeps every cue played from now on, in order, until TakeRecordedCues.
    void StartRecording();
    // The cues kept so far; recording stops.
    std::vector<int32_t> TakeRecordedCues();

    // Effects play only while this is on; the pause and settings screens show it.
    bool m_bEnabled = false;

private:
    void PlayGroup(int32_t index);
    // The cue whose group is at the index; None for a group no cue names.
    int32_t CueOfGroup(int32_t index) const;
    void UnloadSetGroups();
    void ReadSoundSet(eSoundSet set);
    void ResolveCues();

    CGameSystemPointers* m_pSystemPointers = nullptr;
    CSoundManager* m_pSoundManager = nullptr;
    std::vector<SSoundGroup> m_Groups;
    int32_t m_CueIndices[SoundCue::Count] = {};
    MinStd m_VariantChoice;
    bool m_Recording = false;
    std::vector<int32_t> m_RecordedCues;
};
