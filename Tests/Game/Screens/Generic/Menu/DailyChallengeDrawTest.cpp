/*
 * Checks the daily challenge's draw from the seeded generator up to the prize paid. A seed fixes a
 * sequence of numbers; PickMap uses it to choose a map from the pools of the difficulty, and
 * PickTowers goes on with the same generator to fill four slots under their rules. Hand-made pools
 * pin down exact results, while the shipped content is sampled over many seeds. The price tests
 * tie the prize tables to the mode files that the game composes.
 */
#include "Game/Screens/Generic/Menu/DailyChallengeDraw.h"

#include "Game/Factories/GameRuleFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/TrackList.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/SpecialsManager.h"
#include "Support/ContentRegistryWorld.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace DailyChallenge;

namespace
{
// The difficulty is the seed modulo 4, so 300 seeds give each of the four difficulties 75 spins.
constexpr int32_t SpinSamples = 300;

std::string TowerNameOf(uint64_t tower)
{
    // A value that is no named tower yields null, which must not be turned into a std::string.
    const char* name = NameOfBit(TowerType::Names, tower);
    return name ? name : "none";
}

// The shipped content with a player profile, whose VuduzuVod unlock decides which maps the pools
// take in.
struct ChallengeContentWorld : ContentRegistryWorld
{
    CGameSystemPointers* Pointers() { return registry.get(); }
    STrackPools Pools() { return LoadTrackPools(*registry->m_pTrackList, VuduzuVodUnlocked()); }
    bool VuduzuVodUnlocked() { return registry->m_pPlayerProfile->IsTowerUnlocked(TowerType::VuduzuVod); }
    // The draw of one spin: the map, then the towers, from the seed.
    std::pair<SMapDraw, std::array<uint64_t, TowerSlots>> Spin(int32_t difficulty, int32_t seed)
    {
        // One generator serves both picks, so the towers depend on how many numbers the map pick
        // used up; swapping the picks or adding a draw changes the result of a given seed.
        CMinStdGenerator generator;
        generator.Seed(seed);
        SMapDraw map = PickMap(Pools(), difficulty, generator);
        return {map, PickTowers(Pointers(), difficulty, map.mapName, map.hasWater, generator)};
    }
};

STrackPools HandMadePools()
{
    // The red channel is 10 plus the pool's index, so a drawn colour tells which pool it came
    // from. The alpha of 7 is there to be replaced: the draw must come out opaque.
    STrackPools pools;
    pools.colours = {CRGBA(10, 0, 0, 7), CRGBA(11, 0, 0, 7), CRGBA(12, 0, 0, 7), CRGBA(13, 0, 0, 7),
                     CRGBA(14, 0, 0, 7)};
    pools.pools[0] = {{"p0", false}};
    pools.pools[1] = {{"p1a", false}, {"p1b", true}};
    pools.pools[2] = {{"p2", true}};
    pools.pools[3] = {{"p3a", false}, {"p3b", false}, {"p3c", false}};
    pools.pools[4] = {{"p4", true}};
    return pools;
}
} // namespace

TEST(DailyChallengeDraw, GeneratorIsTheMinimalStandardOne)
{
    CMinStdGenerator generator;
    generator.Seed(1);
    // From state 1 the next value is the multiplier itself, 48,271.
    EXPECT_EQ(generator.Next(), 48'271u);
    generator.Seed(0);
    // A state of zero would stay zero under multiplication, so a seed that is zero modulo
    // 2,147,483,647 becomes 1; the modulus itself is such a seed.
    EXPECT_EQ(generator.State(), 1u);
    generator.Seed(2'147'483'647);
    EXPECT_EQ(generator.State(), 1u);
    // A clock past 2038 truncates to a negative seed, read as its unsigned bits.
    generator.Seed(-1);
    // 4,294,967,295 less twice 2,147,483,647 leaves 1, so seed -1 runs the same sequence as seed
    // 1.
    EXPECT_EQ(generator.State(), 4'294'967'295u % 2'147'483'647u);
    generator.Seed(1);
    // The loop takes 9,999 values, which makes the one checked below the 10,000th, the usual check
    // value for this generator.
    for (int32_t k = 1; k < 10'000; ++k)
        generator.Next();
    EXPECT_EQ(generator.Next(), 399'268'537u);
}

TEST(DailyChallengeDraw, MapPoolsAndColoursByDifficulty)
{
    const STrackPools pools = HandMadePools();
    // The maps a difficulty may draw, with the red channel expected for each. Difficulties 2 and 3
    // mix their own pool with the one below, and a map keeps its pool's colour: p1a is 11 at
    // difficulty 2 as well. Difficulty 7 has no pool of its own and gets p0 with red 0, not the 10
    // of pool 0.
    struct SCase
    {
        int32_t difficulty;
        std::map<std::string, int32_t> colourOfMap; // red channel = 10 + colour index
    } cases[] = {
        {0, {{"p0", 10}}},
        {1, {{"p1a", 11}, {"p1b", 11}}},
        {2, {{"p1a", 11}, {"p1b", 11}, {"p2", 12}}},
        {3, {{"p2", 12}, {"p3a", 13}, {"p3b", 13}, {"p3c", 13}}},
        {7, {{"p0", 0}}},
    };
    for (const SCase& c : cases)
    {
        std::set<std::string> seen;
        for (int32_t seed = 1; seed <= 200; ++seed)
        {
            CMinStdGenerator generator;
            generator.Seed(seed);
            const SMapDraw draw = PickMap(pools, c.difficulty, generator);
            ASSERT_TRUE(c.colourOfMap.contains(draw.mapName)) << c.difficulty << " drew " << draw.mapName;
            EXPECT_EQ(draw.colour.r, c.colourOfMap.at(draw.mapName)) << draw.mapName;
            EXPECT_EQ(draw.colour.a, 255);
            seen.insert(draw.mapName);
        }
        // Each drawn map was in the table, so equal sizes mean that every listed map came up
        // within the 200 seeds.
        EXPECT_EQ(seen.size(), c.colourOfMap.size()) << "difficulty " << c.difficulty;
    }
}

TEST(DailyChallengeDraw, EmptyPoolsFallBackToPoolZeroThenTheFirstMap)
{
    STrackPools pools = HandMadePools();
    // Difficulty 3 draws from pools 2 and 3, so both must be empty to reach the fallback. The
    // generator needs no seed, since p0 is then the one candidate.
    pools.pools[2].clear();
    pools.pools[3].clear();
    LogCapture log;
    CMinStdGenerator generator;
    EXPECT_EQ(PickMap(pools, 3, generator).mapName, "p0");
    EXPECT_EQ(log.Count("no map in the pools of difficulty 3"), 1u);
    EXPECT_EQ(PickMap(STrackPools{}, 0, generator).mapName, FallbackMap);
}

TEST(DailyChallengeDraw, PoolsLeaveOutTheVuduzuVodMapsUntilItIsUnlocked)
{
    ChallengeContentWorld world;
    const auto hasDeep = [](const STrackPools& pools)
    {
        for (const auto& pool : pools.pools)
            for (const STrackPoolEntry& entry : pool)
                if (entry.mapId == "challenger_deep")
                    return true;
        return false;
    };
    EXPECT_FALSE(hasDeep(LoadTrackPools(*world.registry->m_pTrackList, false)));
    const STrackPools unlocked = LoadTrackPools(*world.registry->m_pTrackList, true);
    EXPECT_TRUE(hasDeep(unlocked));
    EXPECT_EQ(unlocked.pools[0].front().mapId, "zedezo_lane");
    EXPECT_EQ(unlocked.thumbnailWidth, 150.0f);
}

TEST(DailyChallengeDraw, SameSeedGivesTheSameDraw)
{
    ChallengeContentWorld world;
    for (int32_t difficulty = 0; difficulty < 4; ++difficulty)
    {
        // Each spin seeds a generator of its own, so nothing carries over from the first to the
        // second.
        const auto first = world.Spin(difficulty, 1'772'442'000);
        const auto again = world.Spin(difficulty, 1'772'442'000);
        EXPECT_EQ(first.first.mapName, again.first.mapName);
        EXPECT_EQ(first.second, again.second);
    }
}

TEST(DailyChallengeDraw, TowersFollowTheSlotRules)
{
    for (const bool vuduzuVod : {false, true})
    {
        // Unlocking changes the profile, so each pass gets a fresh world.
        ChallengeContentWorld world;
        if (vuduzuVod)
            world.registry->m_pPlayerProfile->UnlockTower(TowerType::VuduzuVod);
        const STowerInfo* ice = world.registry->m_pTowerFactory->GetTowerInfo(TowerType::IceTower);
        ASSERT_NE(ice, nullptr);
        std::set<uint64_t> cheapSeen;
        bool vuduzuDrawn = false;
        for (int32_t seed = 1; seed <= SpinSamples; ++seed)
        {
            const int32_t difficulty = seed % 4;
            // The multiplier spreads the seeds apart; the largest, 300 times 7,919, is 2,375,700
            // and fits an int32_t.
            const auto [map, towers] = world.Spin(difficulty, seed * 7919);
            const std::string drawn = TowerNameOf(towers[0]) + " " + TowerNameOf(towers[1]) + " " +
                                      TowerNameOf(towers[2]) + " " + TowerNameOf(towers[3]) + " on " + map.mapName;
            // A set drops duplicates, so a size of four means four different towers.
            EXPECT_EQ(std::set<uint64_t>(towers.begin(), towers.end()).size(), 4u) << drawn;
            EXPECT_TRUE(IsCamoTower(towers[1])) << drawn;
            EXPECT_TRUE(IsLeadTower(towers[2])) << drawn;
            EXPECT_FALSE(towers[0] & (TowerType::IceTower | TowerType::GlueGunner)) << drawn;
            // Towers are single bits, so one mask tests for either support tower. If the last slot
            // holds one, the camo and lead slots may not.
            constexpr uint64_t support = TowerType::ZedezoVillage | TowerType::BananaFarm;
            if (towers[3] & support)
            {
                EXPECT_FALSE((towers[1] | towers[2]) & support) << drawn;
            }
            if (!map.hasWater)
            {
                for (uint64_t tower : towers)
                    EXPECT_FALSE(tower & (TowerType::ZedezoBuccaneer | TowerType::VuduzuVod)) << drawn;
            }
            for (uint64_t tower : towers)
                EXPECT_FALSE(tower & (TowerType::RoadSpikes | TowerType::ExplodingPineapple)) << drawn;
            if (!vuduzuVod)
            {
                EXPECT_NE(map.mapName, "challenger_deep");
                for (uint64_t tower : towers)
                    EXPECT_NE(tower, TowerType::VuduzuVod) << drawn;
            }
            // The checks above would also pass if the tower were never drawn, so its appearance is
            // recorded for the unlocked pass.
            vuduzuDrawn = vuduzuDrawn || std::find(towers.begin(), towers.end(), TowerType::VuduzuVod) != towers.end();
            cheapSeen.insert(towers[0]);
        }
        // Guards against a first slot stuck on a few towers: at least four different ones must
        // turn up.
        EXPECT_GT(cheapSeen.size(), 3u);
        if (vuduzuVod)
        {
            EXPECT_TRUE(vuduzuDrawn) << "VuduzuVod never drawn once unlocked";
        }
    }
}

TEST(DailyChallengeDraw, CheapTowersCostAtMost650AtTheRulesPriceFactor)
{
    ChallengeContentWorld world;
    // Medium prices at factor 1.0, Hard at 1.1.
    const std::unique_ptr<CGameRules> medium =
        ComposeGameRules(world.Pointers(), ChallengeModeFiles(1, "zedezo_lane"), nullptr, SLabLoadout{});
    const std::unique_ptr<CGameRules> hard =
        ComposeGameRules(world.Pointers(), ChallengeModeFiles(2, "zedezo_lane"), nullptr, SLabLoadout{});
    ASSERT_TRUE(medium && hard);
    // The limit is checked on both sides: at factor 1.1 a base cost of 590 gives 649 and is cheap,
    // while 591 gives 650.1 and is not. The ice tower and the glue gunner stay out even at a cost
    // of 10.
    struct SCase
    {
        uint64_t tower;
        uint32_t baseCost;
        const CGameRules* rules;
        bool cheap;
    } cases[] = {
        {TowerType::TackTower, 650, medium.get(), true},    {TowerType::TackTower, 651, medium.get(), false},
        {TowerType::TackTower, 590, hard.get(), true},      {TowerType::TackTower, 591, hard.get(), false},
        {TowerType::IceTower, 10, medium.get(), false},     {TowerType::GlueGunner, 10, medium.get(), false},
        {TowerType::SuperZedezo, 2400, medium.get(), false},
    };
    for (const SCase& c : cases)
    {
        STowerInfo info;
        info.BaseCost = c.baseCost;
        EXPECT_EQ(IsCheapTower(c.tower, &info, *c.rules), c.cheap) << TowerNameOf(c.tower) << " at " << c.baseCost;
    }
    // A tower without info counts as not cheap.
    EXPECT_FALSE(IsCheapTower(TowerType::TackTower, nullptr, *medium));
}

TEST(DailyChallengeDraw, PrizesAndRespinPrices)
{
    // A repeat win has 0.4 of the base, the modifier scales the prize, and a respin costs a fifth
    // of it: difficulty 3 at 1.5 gives 750 times 1.5, or 1125, and a respin at 225. An unknown
    // difficulty gives zero for both.
    struct SCase
    {
        int32_t difficulty;
        bool completed;
        float modifier;
        uint32_t prize;
        uint32_t respin;
    } cases[] = {
        {0, false, 1.0f, 100, 20}, {1, false, 1.0f, 250, 50}, {2, false, 1.0f, 500, 100},
        {3, false, 1.0f, 750, 150}, {0, true, 1.0f, 40, 8},    {1, true, 1.0f, 100, 20},
        {2, true, 1.0f, 200, 40},  {3, true, 1.0f, 300, 60},  {0, false, 2.0f, 200, 40},
        {0, true, 2.0f, 80, 16},   {3, false, 1.5f, 1125, 225}, {9, false, 1.0f, 0, 0},
    };
    for (const SCase& c : cases)
    {
        const uint32_t base = PrizeBase(c.difficulty, c.completed);
        EXPECT_EQ(PrizeAt(base, c.modifier), c.prize) << c.difficulty << c.completed << c.modifier;
        EXPECT_EQ(RespinPrice(base, c.modifier), c.respin) << c.difficulty << c.completed << c.modifier;
    }
}

TEST(DailyChallengeDraw, ModeFilesPayThePrizeOnEveryMap)
{
    ChallengeContentWorld world;
    // The specials manager is a singleton, so specials set by an earlier test would still be
    // there.
    CSpecialsManager::GetInstance()->ClearSpecials();
    for (int32_t difficulty = 0; difficulty < 4; ++difficulty)
        for (const auto& [id, track] : world.registry->m_pTrackList->Tracks)
        {
            const std::vector<std::string> files = ChallengeModeFiles(difficulty, id);
            const uint32_t paid = GetZedezoMoneyRewardForMode(world.Pointers(), files);
            EXPECT_EQ(paid, PrizeBase(difficulty, false)) << files.back() << " on " << id;
            // The game screen pays a repeat win 0.4 of it.
            EXPECT_EQ(static_cast<uint32_t>(std::trunc(paid * 0.4)), PrizeBase(difficulty, true));
        }
    // An unknown difficulty takes the Medium files here, whereas its prize base is zero. The list
    // runs from the default file to the challenge's own.
    EXPECT_EQ(ChallengeModeFiles(7, "z_factor"),
              (std::vector<std::string>{"Default/Default.mode", "Difficulty/Medium.mode", "Maps/z_factor.mode",
                                        "Modes/ChallengeMedium.mode"}));
}
