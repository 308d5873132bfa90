#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSoundManager;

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

// Plays the game's sound effects: a cue is looked up by its name in the table of loaded
// sounds. Until sounds are attached every call is silent. Played cues can be recorded, so a
// headless run shows what it would have played. Main thread only.
class C_GameSFXManager
{
public:
    static C_GameSFXManager* GetInstance();

    // The loaded sound table, by name, played through the manager; null detaches.
    void AttachSounds(CSoundManager* soundManager, std::vector<std::string> soundNames);

    // Plays the sound of a cue number; -1 is no cue.
    void PlayCue(int32_t cue);
    // Plays a sound of the loaded table by its index.
    void Play(int32_t soundIndex);
    // The index of a sound in the loaded table; -1 when absent.
    int32_t GetSoundIndex(const std::string& name) const;

    // Keeps every cue played from now on, in order, until TakeRecordedCues.
    void StartRecording();
    // The cues kept so far; recording stops.
    std::vector<int32_t> TakeRecordedCues();

private:
    C_GameSFXManager() = default;

    CSoundManager* m_pSoundManager = nullptr;
    std::vector<std::string> m_SoundNames;
    std::vector<int32_t> m_CueSounds; // by cue: sound index or -1
    bool m_Recording = false;
    std::vector<int32_t> m_RecordedCues;
};
