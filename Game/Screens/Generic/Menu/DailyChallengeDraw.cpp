/*
 * Draws a challenge from a seeded generator: a map, then four towers to play it with, and composes
 * the game packet and prize figures for it. LoadTrackPools sorts the maps by difficulty, PickMap
 * takes one, and its name and water flag feed PickTowers, whose result MakeChallengeGamePacket
 * turns into the allowed-tower mask. The generator's state is shared by all draws, so the same
 * seed gives the same challenge only if the calls keep their order and the track and tower lists
 * are unchanged.
 */
#include "Game/Screens/Generic/Menu/DailyChallengeDraw.h"

#include "Game/Factories/GameRuleFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/TrackList.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/NewGamePacket.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace DailyChallenge
{
namespace
{
constexpr uint64_t DrawMinStdMultiplier = 48'271;
constexpr uint32_t DrawMinStdModulus = 2'147'483'647;
// Both ends of this index range are included in the draw.
constexpr uint32_t DrawFirstDrawnTower = TowerType::Index::ZodaZuzeve;
constexpr uint32_t DrawLastDrawnTower = TowerType::Index::VuduzuVod;
// These masks hold one bit per tower, and a tower may be in several of them: SniperZedezo, for
// example, can fill either the camo or the lead slot.
constexpr uint64_t DrawRoadItems = TowerType::RoadSpikes | TowerType::ExplodingPineapple;
constexpr uint64_t DrawWaterOnlyTowers = TowerType::ZedezoBuccaneer | TowerType::VuduzuVod;
constexpr uint64_t DrawSupportTowers = TowerType::ZedezoVillage | TowerType::BananaFarm;
constexpr uint64_t DrawNeverCheapTowers = TowerType::IceTower | TowerType::GlueGunner;
constexpr uint64_t DrawCamoTowers = TowerType::ZodaZuzeve | TowerType::SniperZedezo | TowerType::ZodizZedezo |
                                TowerType::ZedezoBuccaneer | TowerType::ZedezoAce | TowerType::ZedezoApprentice |
                                TowerType::ZedezoVillage | TowerType::MortarTower | TowerType::DartlingGun |
                                TowerType::SpikeFactory | TowerType::HeliPilot | TowerType::ZedezoEngineer |
                                TowerType::VuduzuVod;
constexpr uint64_t DrawLeadTowers = TowerType::SniperZedezo | TowerType::BoomerangThrower | TowerType::BombTower |
                                TowerType::IceTower | TowerType::GlueGunner | TowerType::ZedezoBuccaneer |
                                TowerType::ZedezoAce | TowerType::SuperZedezo | TowerType::ZedezoApprentice |
                                TowerType::ZedezoVillage | TowerType::MortarTower | TowerType::DartlingGun |
                                TowerType::SpikeFactory | TowerType::HeliPilot | TowerType::ZedezoEngineer |
                                TowerType::Puffetchipper | TowerType::VuduzuVod;
constexpr const char* DrawDifficultyWords[] = {"easy", "medium", "hard", "zarodazeze"};
// Rows follow the difficulty; the first column applies until the challenge has been completed
// today, the second afterwards. Row 2 pays 500, then 200.
constexpr uint32_t PrizeBases[][2] = {{100, 40}, {250, 100}, {500, 200}, {750, 300}};
constexpr float DrawRespinShare = 0.2f;

bool DrawIsVuduzuVodMap(const std::string& id)
{
    return std::find(std::begin(VuduzuVodMaps), std::end(VuduzuVodMaps), id) != std::end(VuduzuVodMaps);
}

// The pools a difficulty draws from, with the colour each stands for.
struct SDrawPoolChoice
{
    size_t pool;
    size_t colour;
};
// PickMap walks the choices in this order, so reordering them changes which map a given seed
// yields.
std::vector<SDrawPoolChoice> DrawPoolsOfDifficulty(int32_t difficulty)
{
    switch (difficulty)
    {
    case EasyDifficulty:
        return {{0, 0}};
    case MediumDifficulty:
        return {{1, 1}};
    case HardDifficulty:
        return {{1, 1}, {2, 2}};
    case ZarodazezeDifficulty:
        return {{2, 2}, {3, 3}};
    default:
        // An unknown difficulty uses pool 0 with a colour index past the last pool, which gives
        // black when there is no colour at that index.
        return {{0, PoolCount}};
    }
}

// The lists overlap: each holds single-bit masks, and other contains every candidate, which lets
// it stand in for an empty list.
struct SDrawTowerLists
{
    std::vector<uint64_t> cheap;
    std::vector<uint64_t> camo;
    std::vector<uint64_t> lead;
    std::vector<uint64_t> other;
};

SDrawTowerLists DrawCandidateTowers(CGameSystemPointers* pointers, const CGameRules* rules, bool vuduzuVodUnlocked,
                            bool mapHasWater)
{
    SDrawTowerLists lists;
    CTowerFactory* factory = pointers ? pointers->m_pTowerFactory : nullptr;
    for (uint32_t index = DrawFirstDrawnTower; index <= DrawLastDrawnTower; ++index)
    {
        const uint64_t tower = uint64_t(1) << index;
        if ((tower & DrawRoadItems) || (tower == TowerType::VuduzuVod && !vuduzuVodUnlocked) ||
            ((tower & DrawWaterOnlyTowers) && !mapHasWater))
            continue;
        // Without rules or a factory no price can be worked out, so the cheap list stays empty and
        // DrawTower falls back to other.
        if (rules && factory && IsCheapTower(tower, factory->GetTowerInfo(tower), *rules))
            lists.cheap.push_back(tower);
        if (IsCamoTower(tower))
            lists.camo.push_back(tower);
        if (IsLeadTower(tower))
            lists.lead.push_back(tower);
        lists.other.push_back(tower);
    }
    return lists;
}

// Draws from the list until the tower is acceptable; a list without an acceptable tower gives its
// first entry (the other list's when it is empty), logged, so the draw never loops without end.
uint64_t DrawTower(const char* slot, const std::vector<uint64_t>& list, const std::vector<uint64_t>& fallback,
                   const std::function<bool(uint64_t)>& acceptable, CMinStdGenerator& generator)
{
    // none_of is also true for an empty list, so that case lands here. No number is taken from the
    // generator, which shifts the numbers later slots receive.
    if (std::none_of(list.begin(), list.end(), acceptable))
    {
        const std::vector<uint64_t>& source = list.empty() ? fallback : list;
        // Zero means no tower; it adds no bit when the allowed mask is built.
        const uint64_t tower = source.empty() ? 0 : source.front();
        SKY_LOG("Daily challenge: no %s tower fits the draw; it takes %s", slot,
                NameOfBit(TowerType::Names, tower) ? NameOfBit(TowerType::Names, tower) : "none");
        return tower;
    }
    uint64_t tower = 0;
    // Each refused pick uses up a number too, so changing the acceptance rule also changes the
    // draws that follow.
    do
        tower = list[generator.Pick(list.size())];
    while (!acceptable(tower));
    return tower;
}
} // namespace

void CMinStdGenerator::Seed(int32_t seed)
{
    // The state must stay between 1 and the modulus minus 1, since zero would multiply to zero
    // forever. A negative seed wraps as unsigned first: -1 becomes 4294967295, which leaves 1.
    // Seed 2147483647 leaves 0 and is raised to 1.
    m_State = static_cast<uint32_t>(seed) % DrawMinStdModulus;
    if (m_State == 0)
        m_State = 1;
}

uint32_t CMinStdGenerator::Next()
{
    // The product needs 64 bits before the modulus is taken. From state 1 the sequence runs 48271,
    // then 182605794.
    m_State = static_cast<uint32_t>(static_cast<uint64_t>(m_State) * DrawMinStdMultiplier % DrawMinStdModulus);
    return m_State;
}

size_t CMinStdGenerator::Pick(size_t count)
{
    // A zero count returns 0 without advancing the generator, so callers must check for an empty
    // list before indexing. With state 1 and a count of 10, the result is 48271 % 10 = 1.
    return count == 0 ? 0 : Next() % count;
}

STrackPools LoadTrackPools(const CTrackList& tracks, bool vuduzuVodUnlocked)
{
    STrackPools pools;
    pools.thumbnailWidth = tracks.Size.first;
    pools.thumbnailHeight = tracks.Size.second;
    pools.colours = tracks.DifficultyColours;
    // Pool order follows the track list's order, and PickMap turns a number into a position, so a
    // reordered list gives other maps for the same seed.
    for (const auto& [id, track] : tracks.Tracks)
    {
        // The negative test comes first because the cast would turn a negative difficulty into a
        // huge index.
        if (track.Difficulty < 0 || static_cast<size_t>(track.Difficulty) >= PoolCount)
            continue;
        if (DrawIsVuduzuVodMap(id) && !vuduzuVodUnlocked)
            continue;
        pools.pools[static_cast<size_t>(track.Difficulty)].push_back({id, track.HasWater});
    }
    return pools;
}

SMapDraw PickMap(const STrackPools& pools, int32_t difficulty, CMinStdGenerator& generator)
{
    std::vector<SDrawPoolChoice> choices = DrawPoolsOfDifficulty(difficulty);
    size_t count = 0;
    for (const SDrawPoolChoice& choice : choices)
        count += pools.pools[choice.pool].size();
    if (count == 0)
    {
        SKY_LOG("Daily challenge: no map in the pools of difficulty %d; pool 0 stands in", difficulty);
        // Only the pool is replaced; the colour of the difficulty's first choice is kept.
        choices = {{0, choices.front().colour}};
        count = pools.pools[0].size();
    }
    if (count == 0)
    {
        SKY_LOG("Daily challenge: the track list has no map to draw; %s stands in", FallbackMap);
        return {FallbackMap, false, CRGBA(0, 0, 0, 255)};
    }
    // One draw covers the chosen pools as if joined end to end, so every map in them has its own
    // position. With pools of 5 and 4 maps, index 6 passes the first pool, becomes 1 and selects
    // the second map of the next.
    size_t index = generator.Pick(count);
    for (const SDrawPoolChoice& choice : choices)
    {
        const std::vector<STrackPoolEntry>& pool = pools.pools[choice.pool];
        if (index >= pool.size())
        {
            index -= pool.size();
            continue;
        }
        CRGBA colour(0, 0, 0, 255);
        // The colour list may be shorter than the index, in which case opaque black stays; a
        // listed colour is forced opaque as well.
        if (choice.colour < pools.colours.size())
        {
            colour = pools.colours[choice.colour];
            colour.a = 255;
        }
        return {pool[index].mapId, pool[index].hasWater, colour};
    }
    // Not reached in practice, because index is below the sum of the pool sizes.
    return {FallbackMap, false, CRGBA(0, 0, 0, 255)};
}

const char* ModeDifficultyName(int32_t difficulty)
{
    const char* name = GameKindName(GameDifficultyNames, difficulty);
    return name ? name : GameDifficultyNames[MediumDifficulty];
}

// An unknown difficulty falls back to the hard word here, whereas ModeDifficultyName falls back to
// medium.
const char* LayoutWord(int32_t difficulty)
{
    const char* word = GameKindName(DrawDifficultyWords, difficulty);
    return word ? word : DrawDifficultyWords[HardDifficulty];
}

// PickTowers prices towers with these files and MakeChallengeGamePacket starts the game with them,
// so both work from the same rules. The local packet only carries inputs to ComposeModeFiles; an
// unknown difficulty becomes medium there, matching the mode file's name.
std::vector<std::string> ChallengeModeFiles(int32_t difficulty, const std::string& mapName)
{
    SGameScreenPacket packet;
    packet.difficulty = GameKindName(GameDifficultyNames, difficulty) ? difficulty : MediumDifficulty;
    packet.mapName = mapName;
    packet.gameType = ChallengeGame;
    return ComposeModeFiles(packet, std::string("Modes/Challenge") + ModeDifficultyName(difficulty) + ".mode");
}

std::unique_ptr<SGameScreenPacket> MakeChallengeGamePacket(int32_t difficulty, const std::string& mapName,
                                                           const std::array<uint64_t, TowerSlots>& towers)
{
    auto packet = std::make_unique<SGameScreenPacket>();
    packet->modeFiles = ChallengeModeFiles(difficulty, mapName);
    packet->difficulty = difficulty;
    packet->gameMode = CGameProfile::Standard;
    packet->mapName = mapName;
    packet->gameType = ChallengeGame;
    // The always allowed towers are the starting mask; an empty or repeated slot changes nothing
    // in it.
    uint64_t allowed = AlwaysAllowedTowers;
    for (uint64_t tower : towers)
        allowed |= tower;
    packet->allowedTowers = allowed;
    return packet;
}

bool IsCamoTower(uint64_t tower)
{
    return (tower & DrawCamoTowers) != 0;
}

bool IsLeadTower(uint64_t tower)
{
    return (tower & DrawLeadTowers) != 0;
}

bool IsCheapTower(uint64_t tower, const STowerInfo* info, const CGameRules& rules)
{
    if ((tower & DrawNeverCheapTowers) || !info)
        return false;
    // The limit itself still counts as cheap. A base cost of 400 under a modifier of 1.25 is
    // compared as 500.
    return static_cast<float>(info->BaseCost) * rules.PriceModifier <= CheapTowerLimit;
}

std::array<uint64_t, TowerSlots> PickTowers(CGameSystemPointers* pointers, int32_t difficulty,
                                            const std::string& mapName, bool mapHasWater,
                                            CMinStdGenerator& generator)
{
    const CPlayerProfileV1* profile = pointers ? pointers->m_pPlayerProfile : nullptr;
    // Without a profile the tower counts as locked and stays out of every list.
    const bool vuduzuVod = profile && profile->IsTowerUnlocked(TowerType::VuduzuVod);
    // The rules of the challenge's mode files price every candidate: built once for the spin.
    const std::unique_ptr<CGameRules> rules =
        ComposeGameRules(pointers, ChallengeModeFiles(difficulty, mapName), nullptr, SLabLoadout{});
    const SDrawTowerLists lists = DrawCandidateTowers(pointers, rules.get(), vuduzuVod, mapHasWater);

    std::array<uint64_t, TowerSlots> towers{};
    // The names refer to the slots themselves, so each later condition reads what was already
    // drawn. The slots must therefore be filled in this order.
    uint64_t& cheap = towers[0];
    uint64_t& camo = towers[1];
    uint64_t& lead = towers[2];
    uint64_t& other = towers[3];
    cheap = DrawTower("cheap", lists.cheap, lists.other, [](uint64_t) { return true; }, generator);
    camo = DrawTower("camo", lists.camo, lists.other, [&](uint64_t t) { return t != cheap; }, generator);
    lead = DrawTower("lead", lists.lead, lists.other, [&](uint64_t t) { return t != cheap && t != camo; },
                     generator);
    // If ZedezoVillage filled the camo or lead slot, the last slot refuses BananaFarm as well.
    const bool supportDrawn = ((camo | lead) & DrawSupportTowers) != 0;
    other = DrawTower(
        "other", lists.other, lists.other,
        [&](uint64_t t)
        { return t != cheap && t != camo && t != lead && (!(t & DrawSupportTowers) || !supportDrawn); },
        generator);
    return towers;
}

uint32_t PrizeBase(int32_t difficulty, bool completedToday)
{
    // A difficulty outside the table earns nothing, and the check keeps the index in bounds.
    if (difficulty < 0 || static_cast<size_t>(difficulty) >= std::size(PrizeBases))
        return 0;
    return PrizeBases[difficulty][completedToday ? 1 : 0];
}

uint32_t PrizeAt(uint32_t prizeBase, float modifier)
{
    // The fraction is dropped, not rounded: 250 at 1.25 is 312.5 and pays 312. Going through a
    // signed integer keeps a small negative product defined, which a direct conversion to unsigned
    // would not.
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>(prizeBase) * modifier));
}

uint32_t RespinPrice(uint32_t prizeBase, float modifier)
{
    // The prize is cut to a whole number first, as in PrizeAt, so the price is a share of the
    // amount actually paid: 312 gives 62.4, charged as 62.
    const auto prize = static_cast<float>(static_cast<int32_t>(static_cast<float>(prizeBase) * modifier));
    return static_cast<uint32_t>(prize * DrawRespinShare);
}
} // namespace DailyChallenge
