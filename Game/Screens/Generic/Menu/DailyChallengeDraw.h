#pragma once

#include "Math/RGBA.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGameRules;
struct SGameScreenPacket;
class CGameSystemPointers;
class CTrackList;
struct STowerInfo;

// The daily challenge's draws, apart from the screen that shows them: the map pools of the track
// list, the map and the four towers one seed gives, and the prizes and respin prices. Main thread.
namespace DailyChallenge
{
inline constexpr size_t PoolCount = 5;
inline constexpr size_t TowerSlots = 4; // cheap, camo, lead, other
inline constexpr float CheapTowerLimit = 650.0f;
// Besides the four drawn towers a challenge game admits the road items and every type from 24 on.
inline constexpr uint64_t AlwaysAllowedTowers = 0xFFFFFF180000;
inline constexpr const char* FallbackMap = "zedezo_lane";
// The maps that need "VuduzuVod" unlocked.
inline constexpr const char* VuduzuVodMaps[] = {"ice_flow", "challenger_deep"};

// The minimal-standard generator: state = state x 48271 mod 2147483647.
class CMinStdGenerator
{
public:
    // The seed modulo 2147483647, with 1 in place of 0.
    void Seed(int32_t seed);
    uint32_t Next();
    // One step, then the entry state mod count; 0 for an empty list (no step).
    size_t Pick(size_t count);
    uint32_t State() const { return m_State; }

private:
    uint32_t m_State = 1;
};

struct STrackPoolEntry
{
    std::string mapId;
    bool hasWater = false;
};

struct STrackPools
{
    std::array<std::vector<STrackPoolEntry>, PoolCount> pools; // by track difficulty
    std::vector<CRGBA> colours;                                  // by track difficulty
    float thumbnailWidth = 0.0f;
    float thumbnailHeight = 0.0f;
};

// The track list's maps by track difficulty in file order; "ice_flow" and "challenger_deep" only
// when the player has unlocked "VuduzuVod".
STrackPools LoadTrackPools(const CTrackList& tracks, bool vuduzuVodUnlocked);

struct SMapDraw
{
    std::string mapName;
    bool hasWater = false;
    CRGBA colour{0, 0, 0, 255};
};

// The map of one generator step from the difficulty's pools (Easy pool 0, Medium 1, Hard 1 and 2,
// Zarodazeze 2 and 3, any other value 0), coloured by the pool it fell in. Empty pools fall back
// to pool 0, then to "zedezo_lane", logged.
SMapDraw PickMap(const STrackPools& pools, int32_t difficulty, CMinStdGenerator& generator);

// "Easy", "Medium", "Hard", "Zarodazeze"; "Medium" for a value outside 0-3.
const char* ModeDifficultyName(int32_t difficulty);
// The layouts' word: "easy", "medium", "hard", "zarodazeze"; "hard" for a value outside 0-3.
const char* LayoutWord(int32_t difficulty);
// The files of a challenge game in the order every game reads them, the challenge's last (the
// difficulty's is Medium's for a value outside 0-3).
std::vector<std::string> ChallengeModeFiles(int32_t difficulty, const std::string& mapName);

// The challenge game of a draw: its mode files, a type 3 game of the difficulty on the map, and
// only the four towers and those always allowed to build.
std::unique_ptr<SGameScreenPacket> MakeChallengeGamePacket(int32_t difficulty, const std::string& mapName,
                                                           const std::array<uint64_t, TowerSlots>& towers);

bool IsCamoTower(uint64_t tower);
bool IsLeadTower(uint64_t tower);
// Never "IceTower" or "GlueGunner"; otherwise the base cost at the rules' price factor is at most 650.
bool IsCheapTower(uint64_t tower, const STowerInfo* info, const CGameRules& rules);

// The four towers (cheap, camo, lead, other) of the generator's next steps, pairwise different,
// with a support tower as the fourth only when neither camo nor lead is one. A slot whose list
// holds no tower that satisfies it takes its list's first entry (logged); an empty list leaves 0.
std::array<uint64_t, TowerSlots> PickTowers(CGameSystemPointers* pointers, int32_t difficulty,
                                            const std::string& mapName, bool mapHasWater,
                                            CMinStdGenerator& generator);

// The prize base of a difficulty: 100, 250, 500, 750, or 40, 100, 200, 300 once won today; 0
// outside 0-3.
uint32_t PrizeBase(int32_t difficulty, bool completedToday);
// The prize at the zedezo-money modifier, truncated.
uint32_t PrizeAt(uint32_t prizeBase, float modifier);
// A fifth of the prize at the modifier, in 32-bit floats as the shop prices.
uint32_t RespinPrice(uint32_t prizeBase, float modifier);
} // namespace DailyChallenge
