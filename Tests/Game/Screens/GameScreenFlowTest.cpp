/*
 * Drives a game screen through its frame and step logic: how frame time becomes fixed steps, how
 * rounds end and games are won, and what wins, achievements and awarded agents give. A test
 * usually changes the rules, hands them over with UseRules, sets the screen's fields directly, and
 * then runs either a whole Frame or a single ProcessGame step. Results are read from the profiles,
 * the popup queue and the events that ReceivedEvents collects. Cases in a loop share one screen
 * and one registry, so each must first reset whatever the case before it could have left behind.
 */
#include "Game/Screens/GameFlowFixture.h"
#include "Game/Screens/GameScreen.h"

#include "BaseApplication/GameTime.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Factories/GameRules.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Math/Transitions/Transitions.h"
#include "Support/ProfileFixtures.h"
#include "Support/ProfileRegistry.h"
#include "Support/SimulatedGame.h"
#include "Support/TestFileIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
TEST_F(GameFlowTest, FramesRunFixedStepsAtMostSixAndKeepTimeWhileHalted)
{
    ASSERT_TRUE(sim.Ready());
    struct SCase
    {
        const char* name;
        float speed;
        bool coop;
        bool halted;
        float frame;
        long steps;
        // Time still in the accumulator after the frame. A running game is expected to keep none,
        // whether the rest was cut by the cap or was a sliver shorter than a step.
        float left;
        // Then one free frame of no time.
        long stepsWhenFreed;
    };
    const SCase cases[] = {
        {"fast forward is capped at six steps", 3.0f, false, false, 0.1f, 6, 0.0f, 0},
        {"a round start's fast forward drops time on a slow frame too", 4.0f, false, false, 0.25f, 6, 0.0f,
         0},
        {"a halted game keeps six steps for its first free frame", 1.0f, false, true, 0.2f, 0, 6 * Tick, 6},
        {"a sliver left over is dropped", 1.0f, false, false, Tick + 0.0009f, 1, 0.0f, 0},
        {"a co-op game never halts", 1.0f, true, true, 3 * Tick + 0.0001f, 3, 0.0f, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Steps and time left from the case before must not count in this one.
        Game().m_TimePlayed = 0.0;
        screen->m_fTickAccumulator = 0.0f;
        screen->m_fGameSpeed = c.speed;
        screen->m_Packet.isCoop = c.coop;
        screen->m_bHalted = c.halted;
        Frame(c.frame);
        EXPECT_EQ(StepsRun(), c.steps);
        EXPECT_NEAR(screen->m_fTickAccumulator, c.left, 1e-6f);
        // The freed frame brings no time of its own, so steps it runs can come from the
        // accumulator alone. In the halted case 0.2 s was cut to six ticks, and exactly those six
        // run now.
        screen->m_bHalted = false;
        Frame(0.0f);
        EXPECT_EQ(StepsRun(), c.steps + c.stepsWhenFreed);
    }

    // An overlay over the game (the shop) halts it as the pause does, until it lets go.
    Game().m_TimePlayed = 0.0;
    screen->m_fTickAccumulator = 0.0f;
    screen->m_fGameSpeed = 1.0f;
    screen->m_Packet.isCoop = false;
    // The same 0.2 s as in the halted case, but stopped through the overlay's own call: no step
    // runs while it holds, then the six kept steps run on a frame of no time.
    screen->SetOverlayPause(true);
    Frame(0.2f);
    EXPECT_EQ(StepsRun(), 0);
    screen->SetOverlayPause(false);
    Frame(0.0f);
    EXPECT_EQ(StepsRun(), 6);
}

TEST_F(GameFlowTest, WithoutAPauseBetweenRoundsTheNextRoundStartsWhilePuffetsAreOut)
{
    ASSERT_TRUE(sim.Ready());
    rules.PauseBetweenRounds = false;
    UseRules();
    ReceivedEvents<CRoundEndedEvent> ended(*Registry().m_pEventManager);
    // The second argument says whether the track is left empty; here puffets stay out, so the end
    // of round 1 cannot be put down to a cleared track.
    PlayRound(1, false);
    screen->ProcessGame(Tick);
    ASSERT_EQ(ended.events.size(), 1u);
    EXPECT_EQ(ended.events[0].Round, 1);
    // A single step both ends round 1 and starts round 2, and the three puffets of the old round
    // stay on the track.
    EXPECT_EQ(Rounds().GetRoundNumber(), 2);
    EXPECT_TRUE(Rounds().IsRoundRunning());
    EXPECT_EQ(PuffetsOut(), 3u);
}

TEST_F(GameFlowTest, TheTargetRoundWinsOnlyWhereTheGameTypeAllows)
{
    ASSERT_TRUE(sim.Ready());
    struct SCase
    {
        const char* name;
        int32_t gameType;
        bool pauseBetweenRounds;
        bool emptyTrack;
        bool won;
    };
    const SCase cases[] = {
        {"a random game ends at its target with puffets left", RandomGame, false, false, true},
        {"a standard game ends at its target once the track is empty", StandardGame, true, true, true},
        {"a standard game waits for the track to empty", StandardGame, true, false, false},
        {"a boss game is never won by its round", BossGame, true, true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so a win in an earlier case is not counted again.
        ReceivedEvents<CWonGameEvent> won(*Registry().m_pEventManager);
        // Puffets left by the case before would keep a track occupied that this case needs empty.
        Registry().m_pPuffetManager->Clear();
        rules.TargetRound = 1;
        rules.PauseBetweenRounds = c.pauseBetweenRounds;
        UseRules();
        screen->m_Packet.gameType = c.gameType;
        // The screen holds the boss game as a flag beside the packet's type, so a change of type
        // has to set both.
        screen->m_bBossGame = c.gameType == BossGame;
        PlayRound(1, c.emptyTrack);
        screen->ProcessGame(Tick);
        EXPECT_EQ(won.events.size(), c.won ? 1u : 0u);
        EXPECT_EQ(Rounds().GetRoundNumber(), 1);
        // Of the four cases just the standard game with puffets left keeps its round running. The
        // boss game's round does end on its empty track, but without a win.
        EXPECT_EQ(Rounds().IsRoundRunning(), !c.won && !c.emptyTrack);
    }
}

TEST_F(GameFlowTest, AchievementsAreCheckedEveryFifthRoundAndAtTheTarget)
{
    ASSERT_TRUE(sim.Ready());
    rules.TargetRound = 7;
    UseRules();
    // One achievement is complete, so every check queues its popup.
    Player().TotalTokensEarned = 50;
    const struct
    {
        int32_t round;
        bool checked;
    } cases[] = {{4, false}, {5, true}, {6, false}, {7, true}, {10, true}, {12, false}};
    // With the target at 7, round 7 is checked as the target and 5 and 10 as fifth rounds. Round
    // 12 shows that being past the target is not enough.
    for (const auto& c : cases)
    {
        SCOPED_TRACE("round " + std::to_string(c.round));
        // The progress and the queued popup from the last case are dropped, or the count below
        // would not tell whether this round made a check.
        Player().Achievements.clear();
        screen->m_PopupQueue.clear();
        Rounds().SetRoundNumber(c.round);
        Rounds().SetRoundRunning(true);
        screen->ProcessGame(Tick);
        ASSERT_EQ(screen->m_PopupQueue.size(), c.checked ? 1u : 0u);
        if (c.checked)
        {
            const auto* unlocked = dynamic_cast<CAchievementUnlockedEvent*>(screen->m_PopupQueue[0].get());
            ASSERT_NE(unlocked, nullptr);
            EXPECT_EQ(unlocked->Id, "ZLT5_TokenAffection");
            EXPECT_GE(Player().GetAchievementProgress("ZLT5_TokenAffection"), 100.0f);
        }
    }
    // An achievement its popup has shown is not announced again.
    screen->m_PopupQueue.clear();
    Player().RecordAchievementProgress("ZLT5_TokenAffection", 100.0f);
    Player().SetAchievementViewed("ZLT5_TokenAffection", true);
    // 15 is a fifth round, so the check does run; the queue stays empty because of the viewed
    // mark.
    Rounds().SetRoundNumber(15);
    Rounds().SetRoundRunning(true);
    screen->ProcessGame(Tick);
    EXPECT_TRUE(screen->m_PopupQueue.empty());
}

TEST_F(GameFlowTest, AchievementIdsComeFromTheTablesAndCompletedOnesAreAnnouncedUntilViewed)
{
    ASSERT_TRUE(sim.Ready());
    const auto announced = [&](const std::string& id)
    {
        return std::any_of(screen->m_PopupQueue.begin(), screen->m_PopupQueue.end(),
                           [&](const std::unique_ptr<CPopupEvent>& popup)
                           {
                               const auto* unlocked =
                                   dynamic_cast<const CAchievementUnlockedEvent*>(popup.get());
                               // The cast gives null for other kinds of popup, so they are passed
                               // over.
                               return unlocked && unlocked->Id == id;
                           });
    };
    // The first special mission won: its own achievement and one tenth of all ten.
    screen->m_Packet.gameType = SpecialGame;
    screen->m_Packet.missionId = "short_lived";
    Player().AddSpecialMissionCompleted("short_lived");
    screen->CheckAchievements();
    EXPECT_FLOAT_EQ(Player().GetAchievementProgress("ZLT5_ShortLived"), 100.0f);
    EXPECT_FLOAT_EQ(Player().GetAchievementProgress("ZLT5_MissionAccomplished"), 10.0f);
    // Progress is kept under the table's id, never under the raw mission id.
    EXPECT_EQ(Player().Achievements.count("short_lived"), 0u);
    // A track without a row of its own reports nothing.
    EXPECT_EQ(Player().Achievements.count("TestMap"), 0u);
    EXPECT_TRUE(announced("ZLT5_ShortLived"));

    // Progress an older game saved under the map's name moves to the table's id once, the larger
    // value kept; completed but never shown, it is announced.
    screen->m_PopupQueue.clear();
    // One old key has no counterpart yet and one has: 100 moves over as it is, while 40 meets 60
    // and the 60 stays.
    Player().Achievements["zedezo_lane"] = 100.0f;
    Player().Achievements["fast_upgrades"] = 40.0f;
    Player().Achievements["ZLT5_FastTrack"] = 60.0f;
    screen->CheckAchievements();
    EXPECT_EQ(Player().Achievements.count("zedezo_lane"), 0u);
    EXPECT_FLOAT_EQ(Player().GetAchievementProgress("ZLT5_ZedezoLaneOlympian"), 100.0f);
    EXPECT_FLOAT_EQ(Player().GetAchievementProgress("ZLT5_FastTrack"), 60.0f);
    EXPECT_TRUE(announced("ZLT5_ZedezoLaneOlympian"));
    // Still in the queue: not queued twice; once viewed, no more.
    const size_t queued = screen->m_PopupQueue.size();
    screen->CheckAchievements();
    EXPECT_EQ(screen->m_PopupQueue.size(), queued);
    screen->m_PopupQueue.clear();
    Player().SetAchievementViewed("ZLT5_ZedezoLaneOlympian", true);
    Player().SetAchievementViewed("ZLT5_ShortLived", true);
    screen->CheckAchievements();
    EXPECT_FALSE(announced("ZLT5_ZedezoLaneOlympian"));
    EXPECT_FALSE(announced("ZLT5_ShortLived"));
}

TEST_F(GameFlowTest, LivesDrainOnlyWhilePuffetsAreOnTheTrack)
{
    ASSERT_TRUE(sim.Ready());
    rules.LoseLivesAmount = 2;
    rules.LoseLivesTimer = 1;
    UseRules();
    screen->m_bLivesDrain = true;
    screen->m_fLivesDrainTimer = 0.04f;
    for (int step = 0; step < 30; ++step)
        screen->ProcessGame(Tick);
    // With no puffets out the timer does not even count down: 30 steps would otherwise have used
    // up its 0.04 s.
    EXPECT_EQ(Game().m_Health, 10) << "an empty track";
    EXPECT_EQ(screen->m_fLivesDrainTimer, 0.04f);

    // The drain is off while the round is set up, so that no life or timer change happens before
    // the counted steps. The round is then stopped, which shows that puffets on the track are
    // enough for the drain.
    screen->m_bLivesDrain = false;
    PlayRound(1, false);
    Rounds().SetRoundRunning(false);
    screen->m_bLivesDrain = true;
    // Three steps take the timer below 0; it then starts again at the rules'
    // whole seconds.
    for (int step = 0; step < 30; ++step)
        screen->ProcessGame(Tick);
    EXPECT_EQ(Game().m_Health, 8);
    // Three of the 30 steps use up the 0.04 s and cost 2 of the 10 lives; the other 27 come off a
    // fresh full second. The overshoot below 0 is not carried over, and the second is too long for
    // another loss.
    EXPECT_NEAR(screen->m_fLivesDrainTimer, 1.0f - 27 * Tick, 1e-4f);
}

TEST_F(GameFlowTest, FastForwardTogglesBetweenNormalAndThreeTimes)
{
    ASSERT_TRUE(sim.Ready());
    ReceivedEvents<CFastForwardUpdated> updates(*Registry().m_pEventManager);
    const struct
    {
        float from;
        float to;
    } cases[] = {{1.0f, 3.0f}, {3.0f, 1.0f}, {4.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from));
        screen->m_fGameSpeed = c.from;
        screen->ToggleFastForward();
        EXPECT_EQ(screen->m_fGameSpeed, c.to);
        EXPECT_EQ(screen->m_bFastForward, c.to > 2.0f);
        ASSERT_FALSE(updates.events.empty());
        EXPECT_EQ(updates.events.back().On, c.to > 2.0f);
    }
    screen->SetFastForward(true, false);
    EXPECT_EQ(screen->m_fGameSpeed, 4.0f);
    screen->ToggleFastForward();
    EXPECT_EQ(screen->m_fGameSpeed, 1.0f);
}

TEST_F(GameFlowTest, ARepeatedMedalWinPaysLess)
{
    ASSERT_TRUE(sim.Ready());
    rules.XP = 100;
    rules.ZedezoMoney = 100;
    rules.TokensEasy = 5;
    UseRules();
    ReceivedEvents<CWonGameEvent> won(*Registry().m_pEventManager);
    // Both wins are on the same map and medal. The first earns the medal and pays in full; the
    // second finds it already held and pays 20 of 100 experience, 40 of 100 money and no tokens,
    // which makes 140 money in all.
    screen->WinGame();
    screen->WinGame();
    ASSERT_EQ(won.events.size(), 2u);
    EXPECT_EQ(won.events[0].Experience, 100u);
    EXPECT_EQ(won.events[0].ZedezoMoney, 100u);
    EXPECT_EQ(won.events[0].Tokens, 5u);
    EXPECT_EQ(won.events[0].MedalFlags, SMapProgress::EasyMedal);
    EXPECT_EQ(won.events[1].Experience, 20u);
    EXPECT_EQ(won.events[1].ZedezoMoney, 40u);
    EXPECT_EQ(won.events[1].Tokens, 0u);
    EXPECT_EQ(won.events[1].MedalFlags, 0u);
    EXPECT_EQ(Player().ZedezoMoney, 140u);
    EXPECT_EQ(Player().Tokens, 5u);
    EXPECT_TRUE(Player().GetMapProgress("TestMap")->HasBronze);
}

TEST_F(GameFlowTest, TheWinReportsTheZedezoMoneyTheProfileTook)
{
    ASSERT_TRUE(sim.Ready());
    rules.ZedezoMoney = 100;
    UseRules();
    SSpecial doubled;
    doubled.type = CSpecialsManager::ZedezoMoneyModify;
    doubled.modifier = 2.0f;
    CSpecialsManager::GetInstance()->AddSpecial(doubled, CSpecialsManager::ZedezoMoneyModify);
    CPreferredZedezoInfo preferred("pz", 1, "TestMap");
    preferred.nextRefreshTime = 1;
    preferred.towers = {{"TestTower", 1}};
    preferred.rewardMultiplier = 1.5f;
    *Game().GetPreferredZedezoInfo() = preferred;
    ReceivedEvents<CWonGameEvent> won(*Registry().m_pEventManager);
    screen->WinGame();
    ASSERT_EQ(won.events.size(), 1u);
    // The two bonuses multiply: 100 x 2 x 1.5 = 300, where adding them up would give 250. The
    // event must carry the same sum that the profile received, not the rules' 100.
    EXPECT_EQ(won.events[0].ZedezoMoney, 300u);
    EXPECT_EQ(Player().ZedezoMoney, 300u);
    EXPECT_TRUE(Player().IsPreferredZedezoCycleCompleted("pz", 1));
}
TEST_F(GameFlowTest, AnAwardedAgentFliesAlongItsCurveAndArrivesOnce)
{
    ASSERT_TRUE(sim.Ready());
    CTransitions transitions;
    Registry().m_pTransitions = &transitions;
    ReceivedEvents<CTowerPurchaseAgentEvent> arrivals(*Registry().m_pEventManager);
    // The flight's value runs from 0 to 1 over one second and serves as the position along the
    // curve. The pulse stays at 0.8 throughout, so the icon's scale can be checked at any moment
    // before the arrival.
    const int32_t flight = transitions.AddTransition(TRANSITION_LINEAR, 0, true, 0.0f, 1.0f, 1.0f);
    const int32_t pulse = transitions.AddTransition(TRANSITION_LINEAR, 0, true, 0.8f, 0.8f, 2.0f);
    screen->m_iAgentMoveTransition = flight;
    screen->m_iAgentScaleTransition = pulse;
    screen->m_AgentPath = {CVec2(100.0f, 200.0f), CVec2(100.0f, 170.0f), CVec2(100.0f, 190.0f),
                           CVec2(30.0f, 290.0f)};
    screen->m_AwardedAgent = 0x1000;
    screen->m_pAgentIcon = std::make_unique<CBasePositionableObject>();
    // The screen owns the icon and drops it on arrival, so this pointer must not be used after the
    // loop below.
    CBasePositionableObject* icon = screen->m_pAgentIcon.get();

    Frame(0.0f);
    EXPECT_EQ(icon->GetXY(), CVec2(100.0f, 200.0f));
    transitions.Process(0.5f);
    Frame(0.0f);
    // Half way: (P0 + 3 P1 + 3 P2 + P3) / 8.
    EXPECT_NEAR(icon->GetX(), 91.25f, 1e-3f);
    EXPECT_NEAR(icon->GetY(), 196.25f, 1e-3f);
    EXPECT_NEAR(icon->GetScale().x, 0.8f, 1e-6f);
    EXPECT_TRUE(arrivals.events.empty());
    // The first of these half seconds completes the flight; the other three would bring further
    // arrivals if the finished flight were handled again.
    for (int frame = 0; frame < 4; ++frame)
    {
        transitions.Process(0.5f);
        Frame(0.0f);
    }
    ASSERT_EQ(arrivals.events.size(), 1u);
    EXPECT_EQ(arrivals.events[0].Tower, nullptr);
    EXPECT_EQ(arrivals.events[0].AgentType, 0x1000u);
    EXPECT_TRUE(arrivals.events[0].Awarded);
    EXPECT_EQ(screen->m_pAgentIcon, nullptr);
    // The transitions are local to this test, so the registry must not keep pointing at them once
    // it returns.
    Registry().m_pTransitions = nullptr;
}
} // namespace
