/*
 * Plays waves on the shipped content, with no tower placed, to check that equal inputs end in
 * equal state and that escapes cost lives. Play builds a fresh simulation on each call, so two
 * runs share nothing, and hands back an SRun of figures taken after the last step.
 */
#include "Game/Simulation/GameSimulation.h"
#include "TestPaths.h"

#include "Game/Profile/GameProfile.h"
#include "Platform/Linux/LinuxFileIO.h"

#include <gtest/gtest.h>

namespace
{
struct SRun
{
    SSimulationTally tally;
    uint64_t hash = 0;
    int32_t lives = 0;
    double cash = 0.0;
};

// A game on the shipped loose content: the waves, hits on the first puffet every hitSteps steps.
SRun Play(const std::string& waves, uint32_t steps, uint32_t hitSteps)
{
    CLinuxFileIO files;
    files.SetAssetRoot(SKYRALLY_ASSET_ROOT);
    CGameSimulation game(&files);
    std::string error;
    SSimulationSetup setup;
    setup.Waves = *ParseWaves(waves, error);
    EXPECT_TRUE(game.Setup(setup));
    game.StartRound(game.GetStartRound());
    for (uint32_t step = 1; step <= steps; ++step)
    {
        // With hitSteps 7 the hits come just before steps 7, 14, 21 and so on; 0 means no hits,
        // and testing it first avoids a remainder by zero.
        if (hitSteps && step % hitSteps == 0)
            game.DamageFirst(1.0f);
        game.Step();
    }
    return {game.GetTally(), game.StateHash(), game.GetGame().m_Health, game.GetGame().m_Cash};
}
} // namespace

TEST(GameSimulationGameTest, RunsRepeatWithTheSameStateWhateverTheirIds)
{
    const SRun first = Play("6B@0/3; 2Y@1/1", 900, 7);
    const SRun second = Play("6B@0/3; 2Y@1/1", 900, 7); // new puffets, new ids and addresses
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(first.tally.Pops, second.tally.Pops);
    EXPECT_GT(first.tally.Pops, 0u);
    EXPECT_EQ(first.cash, 700.0 + first.tally.Pops) << "one cash per pop on Medium in round 1";
    // Without hits the hash must differ, or the equality above would prove little.
    EXPECT_NE(Play("6B@0/3; 2Y@1/1", 900, 0).hash, first.hash);
}

TEST(GameSimulationGameTest, EscapesCostTheirRPE)
{
    const SRun run = Play("2G/2", 60 * 30, 0); // greens are worth three lives each
    EXPECT_EQ(run.tally.Escaped, 2u);
    EXPECT_EQ(run.tally.LivesLost, 6);
    EXPECT_EQ(run.lives, 94);
    ASSERT_EQ(run.tally.EscapeTimes.size(), 2u);
    EXPECT_NEAR(run.tally.EscapeTimes[1] - run.tally.EscapeTimes[0], 1.0, 1.0 / 60.0);
}
