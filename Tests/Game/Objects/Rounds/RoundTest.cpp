/*
 * Checks when rounds release their waves' puffets, how long a round lasts, and which effects a
 * wave puts on what it spawns. Timing tests build a round from waves and step it through
 * SpawnTimes, which records the time of each step that released a puffet. The effect tests skip
 * the clock and call SpawnPuffet on a temporary wave, then inspect the puffet in the manager.
 * Those tables clear the manager before each row, so the single object found belongs to that row.
 */
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/StatusEffects/FreeplayStatusEffect.h"
#include "RoundWorld.h"

#include <gmock/gmock.h>

namespace
{
using RoundTest = RoundWorld;

// The two false flags make a wave without the Camo and Regen marks.
std::unique_ptr<CPuffetWave> MakeWave(CGameSystemPointers* registry, uint32_t type, uint32_t count,
                                      float start, float duration)
{
    return std::make_unique<CPuffetWave>(SWaveInfo{type, false, false, count, start, duration}, registry);
}

// Multiplies instead of adding up, so rounding errors do not build up over the list: 2.5, 0.5 and
// 10 give 2.5, 3.0 and so on to 7.0.
std::vector<float> Expected(float first, float interval, int count)
{
    std::vector<float> times;
    for (int k = 0; k < count; ++k)
        times.push_back(first + interval * static_cast<float>(k));
    return times;
}

// Pointwise hands over each pair as a tuple of actual and expected value, which is why the
// argument is unpacked here.
MATCHER_P(IsWithin, tolerance, "")
{
    const auto& [actual, expected] = arg;
    return std::abs(actual - expected) <= tolerance;
}
} // namespace

TEST_F(RoundTest, WavesReleaseTheirPuffetsEvenlyFromTheirStart)
{
    // Puffets come at the end of each interval of duration / count, not at its beginning. Ten over
    // 5 seconds from 2 come every 0.5 seconds from 2.5, and the last one comes at start plus
    // duration, here 7.
    const struct
    {
        uint32_t count;
        float start, duration;
        std::vector<float> expected;
    } cases[] = {
        {10, 2.0f, 5.0f, Expected(2.5f, 0.5f, 10)},
        {4, 2.0f, 8.0f, {4.0f, 6.0f, 8.0f, 10.0f}},
        {1, 0.0f, 3.0f, {3.0f}},
    };
    constexpr float step = 0.01f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.count << " over " << c.duration << " s from " << c.start << " s");
        CRound round;
        round.AddWave(MakeWave(registry.get(), PuffetType::Red, c.count, c.start, c.duration), 0);
        // Each puffet comes in the step that reaches its time.
        EXPECT_THAT(SpawnTimes(round, step, 20.0f), testing::Pointwise(IsWithin(step + 1e-3f), c.expected));
    }
}

// Five puffets in 0.1 seconds are due every 0.02 seconds, but each 0.1 second step releases just
// one, so the last comes at 0.5.
TEST_F(RoundTest, AWaveFasterThanTheStepReleasesOnePuffetPerStep)
{
    CRound round;
    round.AddWave(MakeWave(registry.get(), PuffetType::Red, 5, 0.0f, 0.1f), 0);
    EXPECT_THAT(SpawnTimes(round, 0.1f, 10.0f), testing::Pointwise(IsWithin(1e-4f), Expected(0.1f, 0.1f, 5)));
}

TEST_F(RoundTest, ARoundLastsUntilItsLatestWaveEndsAndIsCompleteWhenAllAreReleased)
{
    CRound empty;
    EXPECT_TRUE(empty.IsComplete());
    EXPECT_EQ(empty.GetDuration(), 0.0f);

    CRound round("First");
    round.AddWave(MakeWave(registry.get(), PuffetType::Red, 2, 0.0f, 5.0f), 2);
    round.AddWave(MakeWave(registry.get(), PuffetType::Blue, 1, 3.0f, 1.0f), 2);
    // The null wave is ignored together with its strength of 40, so the total stays 2 + 2. The
    // wave of no puffets is kept as the third wave, and its end at 9 + 1 sets the duration of 10.
    round.AddWave(nullptr, 40);
    round.AddWave(MakeWave(registry.get(), PuffetType::Red, 0, 9.0f, 1.0f), 0);
    EXPECT_EQ(round.GetDuration(), 10.0f);
    EXPECT_EQ(round.GetStrengthTotal(), 4);
    EXPECT_EQ(round.GetWaves().size(), 3u);
    EXPECT_TRUE(log.Contains("Wave has been told to spawn 0 puffets"));
    // The Reds come at 2.5 and 5, the Blue at 3 + 1. The round is complete after the last release,
    // well before its duration is over. Steps of 0.5 add up exactly in a float, so no tolerance is
    // needed.
    EXPECT_EQ(SpawnTimes(round, 0.5f, 20.0f), std::vector<float>({2.5f, 4.0f, 5.0f}));
    EXPECT_TRUE(round.IsComplete());
}

TEST_F(RoundTest, CamoAndRegrowWavesMarkTheirPuffetsUnlessTheTypeIsImmune)
{
    Define("Lead", 1, "", R"(, "StatusImmunity": ["Camo"])");
    const struct
    {
        uint32_t type;
        uint32_t expectedEffects;
    } cases[] = {
        {PuffetType::Red, StatusEffect::Camo | StatusEffect::Regen},
        {PuffetType::Lead, StatusEffect::Regen},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(NameOfBit(PuffetType::Names, c.type));
        manager.Clear();
        CPuffetWave(SWaveInfo{c.type, true, true, 1, 0.0f, 1.0f}, registry.get()).SpawnPuffet();
        ASSERT_EQ(manager.GetObjects().size(), 1u);
        // Comparing the whole mask also rules out any further effect.
        EXPECT_EQ(manager.GetObjects().front()->ActiveEffects, c.expectedEffects);
    }
}

TEST_F(RoundTest, PastTheTargetRoundCeramicsAreTougherAndWorthMoreAndPopIntoOneChild)
{
    rules.TargetRound = 40;
    Define("VAZI", 11, R"("Ceramic.puffet", "Ceramic.puffet")");
    Define("Rainbow", 3, R"("Blue.puffet")", R"(, "StatusImmunity": ["Freeplay"])");
    // Round 40 is the target itself and still plain; 41 is the first past it. The VAZI gets the
    // effect but keeps its own health and cash, and the immune Rainbow gets no effect.
    const struct
    {
        int32_t round;
        uint32_t type;
        bool freeplay;
        float health;
        int32_t cashPerPop;
    } cases[] = {
        {40, PuffetType::Ceramic, false, 1.0f, 1},
        {41, PuffetType::Ceramic, true, CFreeplayStatusEffect::CeramicHealth,
         CFreeplayStatusEffect::CeramicCashPerPop},
        {41, PuffetType::VAZI, true, 1.0f, 1},
        {41, PuffetType::Rainbow, false, 1.0f, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << NameOfBit(PuffetType::Names, c.type) << " in round " << c.round);
        manager.Clear();
        rounds.SetRoundNumber(c.round);
        CPuffetWave(SWaveInfo{c.type, false, false, 1, 0.0f, 1.0f}, registry.get()).SpawnPuffet();
        ASSERT_EQ(manager.GetObjects().size(), 1u);
        const CPuffet& puffet = *manager.GetObjects().front();
        EXPECT_EQ(puffet.HasStatusEffect(StatusEffect::Freeplay), c.freeplay);
        EXPECT_EQ(puffet.Health, c.health);
        EXPECT_EQ(puffet.BaseCashValue, c.cashPerPop);
        EXPECT_EQ(puffet.CashValue, static_cast<float>(c.cashPerPop));
    }

    // The round number is still 41 from the last row, so this VAZI carries the effect and passes
    // it to its children.
    manager.Clear();
    CPuffetWave(SWaveInfo{PuffetType::VAZI, false, false, 1, 0.0f, 1.0f}, registry.get()).SpawnPuffet();
    std::vector<CPuffet*> ceramics;
    manager.PopPuffet(manager.GetObjects().front(), ceramics, false);
    ASSERT_EQ(ceramics.size(), 2u);
    std::vector<CPuffet*> children;
    for (const CPuffet* ceramic : ceramics)
    {
        EXPECT_EQ(ceramic->Health, CFreeplayStatusEffect::CeramicHealth);
        EXPECT_EQ(ceramic->BaseCashValue, CFreeplayStatusEffect::CeramicCashPerPop);
    }
    // Ceramic is defined with two Blues, so a single child shows the effect at work.
    manager.PopPuffet(ceramics.front(), children, false);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_TRUE(children.front()->HasStatusEffect(StatusEffect::Freeplay));
    // Popped children are returned in the vectors and not added to the manager, so the test has to
    // delete them itself.
    for (CPuffet* puffet : ceramics)
        delete puffet;
    for (CPuffet* puffet : children)
        delete puffet;
}

// Type 0 names no puffet. The wave still counts off its three releases, as otherwise the round
// would never complete and SpawnTimes would run to its limit.
TEST_F(RoundTest, AWaveOfAnUnknownTypeCountsItsPuffetsWithoutMakingThem)
{
    CRound round;
    round.AddWave(MakeWave(registry.get(), 0, 3, 0.0f, 0.3f), 0);
    EXPECT_TRUE(SpawnTimes(round, 0.1f, 5.0f).empty());
    EXPECT_TRUE(round.IsComplete());
}
