#include "Game/Managers/PuffetAbilityManager.h"
#include "Game/Objects/Puffets/Abilities/PuffetAbility.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Simulation/SimulatedBoss.h"
#include "Support/SimulatedGame.h"
#include "Support/SkySimRun.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> BossLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> boss;
    for (const std::string& line : lines)
        if (line.rfind("BOSS ", 0) == 0)
            boss.push_back(line);
    return boss;
}

// The number after " name=" in a line; -1 when absent.
long FigureOf(const std::string& line, const std::string& name)
{
    const size_t at = line.find(" " + name + "=");
    return at == std::string::npos ? -1 : std::stol(line.substr(at + name.size() + 2));
}

// Per second (from 1), each tower's shots so far, by its label.
std::vector<std::map<std::string, long>> ShotsPerSecond(const std::vector<std::string>& lines)
{
    std::vector<std::map<std::string, long>> seconds;
    for (const std::string& line : lines)
    {
        if (line.rfind("t=", 0) == 0)
            seconds.emplace_back();
        else if (line.rfind("  tower ", 0) == 0 && !seconds.empty())
        {
            std::istringstream words(line);
            std::string tower, number, label;
            words >> tower >> number >> label;
            seconds.back()[label] = FigureOf(line, "shots");
        }
    }
    return seconds;
}
// The runs of consecutive seconds whose line has the figure above 0: (first second from 1, length).
std::vector<std::pair<size_t, size_t>> RunsAboveZero(const std::vector<std::string>& lines,
                                                     const std::string& name)
{
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t i = 0; i < lines.size(); ++i)
        if (FigureOf(lines[i], name) > 0)
        {
            if (runs.empty() || runs.back().first + runs.back().second != i + 1)
                runs.emplace_back(i + 1, 0);
            ++runs.back().second;
        }
    return runs;
}
} // namespace

// Four sections at level 2: the first boundary releases nothing, the next three the level's list;
// each new section rebuilds the shield, and the popping boss rebuilds nothing.
TEST(BossSimGameTest, VedezidozavReleasesItsLevelsListAndRebuildsThrice)
{
    const std::vector<std::string> boss = BossLines(
        RunSkySim("--boss Vedezidozav --boss-level 2 --boss-health 1000 --pop-every 0.02 --seconds 120"));
    ASSERT_EQ(boss.size(), 120u);
    EXPECT_EQ(boss.front().rfind("BOSS health=1000 section=0 ", 0), 0u) << boss.front();
    EXPECT_EQ(boss.back().rfind("BOSS gone rebuilds=3 releases=Rainbow,Ceramic,Ceramic ", 0), 0u)
        << boss.back();
    long sections = 0;
    for (const std::string& line : boss)
        sections = std::max(sections, FigureOf(line, "section"));
    EXPECT_EQ(sections, 3);
}

// Level 7 throws at the two dearest towers; each is silent from one to six seconds after a volley,
// while the cheap spikes are never stunned.
TEST(BossSimGameTest, VurizodivuzidoStunsTheTwoDearestTowers)
{
    const std::vector<std::string> lines =
        RunSkySim("--boss Vurizodivuzido --boss-level 7 --boss-health 2500 --place ZodaZuzeve@80,140:1/0 "
                  "--place ZodaZuzeve@80,180 --place RoadSpikes@110,200 --seconds 40");
    const std::vector<std::string> boss = BossLines(lines);
    const std::vector<std::map<std::string, long>> shots = ShotsPerSecond(lines);
    ASSERT_EQ(boss.size(), 40u);
    ASSERT_EQ(shots.size(), 40u);
    std::vector<size_t> volleySeconds; // index of the first line after each volley
    for (size_t i = 1; i < boss.size(); ++i)
        if (FigureOf(boss[i], "volleys") > FigureOf(boss[i - 1], "volleys"))
            volleySeconds.push_back(i);
    ASSERT_EQ(volleySeconds.size(), 3u) << "a volley every 12 s";
    for (size_t after : volleySeconds)
    {
        SCOPED_TRACE(after + 1);
        EXPECT_EQ(FigureOf(boss[after], "flying"), 2);
        if (after + 5 >= shots.size())
            continue;
        EXPECT_EQ(FigureOf(boss[after + 1], "stunned"), 2);
        for (const char* tower : {"ZodaZuzeve@80,140", "ZodaZuzeve@80,180"})
            EXPECT_EQ(shots[after + 1].at(tower), shots[after + 5].at(tower))
                << tower << " fired while stunned";
    }
    EXPECT_GT(shots[volleySeconds[0] - 1].at("ZodaZuzeve@80,140"), 0) << "it fired before the stun";
    EXPECT_GT(shots[volleySeconds[0] + 8].at("ZodaZuzeve@80,140"),
              shots[volleySeconds[0] + 5].at("ZodaZuzeve@80,140"))
        << "and fires again after it";
}

// The Vortex pulses every 7 s: the tower beside the lane when a pulse comes is slowed for the 6 s
// after it, the boss goes on taking its shots, and its first section ends with the health below
// three quarters.
TEST(BossSimGameTest, VortexSlowsTheTowerItPassesForSixSeconds)
{
    const std::vector<std::string> boss = BossLines(
        RunSkySim("--boss Vortex --boss-level 3 --boss-health 2500 --place ZodaZuzeve@136,160 "
                  "--place ZodaZuzeve@136,195 --place ZodaZuzeve@84,140 --pop-every 0.1 --seconds 90"));
    ASSERT_EQ(boss.size(), 90u);
    EXPECT_EQ(boss.front().rfind("BOSS health=", 0), 0u) << boss.front();
    const std::vector<std::pair<size_t, size_t>> slowed = RunsAboveZero(boss, "slowed");
    ASSERT_FALSE(slowed.empty()) << "no pulse reached a tower";
    for (const auto& [first, length] : slowed)
    {
        SCOPED_TRACE(first);
        EXPECT_EQ((first - 1) % 7, 0u) << "a slow starts at a pulse";
        EXPECT_EQ(length, 6u);
    }
    EXPECT_LT(FigureOf(boss.back(), "health"), 2500);
    EXPECT_EQ(FigureOf(boss.back(), "section"), 1);
    EXPECT_EQ(FigureOf(boss.back(), "volleys"), 0);
}

// Raruzerizev comes shielded and raises its shield again at each of its three section
// boundaries; it releases nothing and throws nothing, and falls to the steady popping.
TEST(BossSimGameTest, RaruzerizevRaisesItsShieldAtEachSection)
{
    const std::vector<std::string> boss = BossLines(
        RunSkySim("--boss Raruzerizev --boss-level 2 --boss-health 1800 --pop-every 0.02 --seconds 120"));
    ASSERT_EQ(boss.size(), 120u);
    EXPECT_EQ(boss.front().rfind("BOSS health=1800 section=0 ", 0), 0u) << boss.front();
    EXPECT_GT(FigureOf(boss.front(), "shield"), 0);
    EXPECT_EQ(RunsAboveZero(boss, "shield").size(), 4u) << "the first shield and three rebuilds";
    EXPECT_EQ(boss.back().rfind("BOSS gone rebuilds=3 releases= volleys=0 ", 0), 0u) << boss.back();
}

// The test pack's boss carries all four abilities, read from the pack's four ability files.
TEST(BossSimGameTest, TheTestPacksBossCarriesEveryAbility)
{
    CSimulatedGame pack = CSimulatedGame::OnTestMap("1R@0/0");
    ASSERT_TRUE(pack.Ready());
    CSimulatedBoss boss(pack.Game());
    std::string error;
    ASSERT_TRUE(boss.Spawn("Raruzerizev", 2, 0.0f, 1, error)) << error;
    std::vector<int32_t> types;
    for (const CPuffetAbility* ability : pack.Game().Registry().m_pPuffetAbilities->GetAbilities())
        types.push_back(ability->GetType());
    EXPECT_EQ(types, (std::vector<int32_t>{1, 2, 4, 8}));
    for (int step = 0; step < 60; ++step)
    {
        pack.Game().Step();
        boss.Step();
    }
    const SBossReport report = boss.Report();
    EXPECT_TRUE(report.Present);
    EXPECT_EQ(report.Health, 1800.0f) << "no attack health: the type's default";
    EXPECT_EQ(report.Shield, 200.0f) << "level 2";
    EXPECT_FALSE(boss.Spawn("Red", 1, 0.0f, 1, error));
    EXPECT_EQ(error, "not a boss type: Red");
}
