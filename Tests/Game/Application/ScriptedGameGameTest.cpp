#include "Support/PngImage.h"
#include "Support/ProfileRegistry.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The cores this process may run on (taskset, a container's share), which may be fewer than the
// machine's.
int UsableCores()
{
    cpu_set_t cores;
    return sched_getaffinity(0, sizeof(cores), &cores) == 0 ? std::max(1, CPU_COUNT(&cores)) : 1;
}

// Keeps every core this process may use busy with spinning threads while it lives.
class CBusyMachine
{
public:
    CBusyMachine()
    {
        const int cores = UsableCores();
        for (int i = 0; i < cores; ++i)
            m_Spinners.emplace_back(
                [this]
                {
                    while (!m_Stop.load(std::memory_order_relaxed))
                    {
                    }
                });
    }
    ~CBusyMachine() { m_Stop = true; }
    CBusyMachine(const CBusyMachine&) = delete;
    CBusyMachine& operator=(const CBusyMachine&) = delete;

private:
    std::atomic<bool> m_Stop{false};
    std::vector<std::jthread> m_Spinners;
};

// The launch's profile in the folder: a new player's with this much zedezo money.
void WriteProfileWithZedezoMoney(const TempFolder& folder, uint32_t money)
{
    ProfileRegistry player;
    player.Profile().ZedezoMoney = money;
    ASSERT_TRUE(player.Profile().InternalSave(player.t.io.get(), true, true));
    folder.Write("data/skyrally/Documents/Profile.save",
                 player.t.folder.Read(TestFileIO::DocumentFolder() + "Profile.save"));
}
} // namespace

// The test pack's towers placed by the mode file hold all three rounds: the game is won at the
// target round, with the result of its earlier runs, hash included.
TEST(ScriptedGameGameTest, PrePlacedTowersHoldToTheTargetRound)
{
    TempFolder folder;
    const SCommandRun run = RunScriptedGame(folder, SKYRALLY_TEST_PACK_DIR, "TestMap:Easy:Test/Hold.mode",
                                            ScriptPath("rounds_to_target.json"));
    EXPECT_EQ(run.status, 0);
    for (const char* round : {"1", "2", "3"})
    {
        SCOPED_TRACE(round);
        EXPECT_EQ(LinesStartingWith(run.lines, std::string("ROUND ") + round + " started").size(), 1u);
        EXPECT_EQ(LinesStartingWith(run.lines, std::string("ROUND ") + round + " ended").size(), 1u);
    }
    EXPECT_EQ(ResultLine(run).rfind("RESULT won round=3 ", 0), 0u) << ResultLine(run);
    EXPECT_TRUE(MatchesKeptResult(run, "rounds_to_target"));
}

// Two rounds on the shipped map end neither won nor lost, as they did before, and the game's save
// holds round 2.
TEST(ScriptedGameGameTest, TwoRoundsLeaveTheirSave)
{
    TempFolder folder;
    const SCommandRun run =
        RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy", ScriptPath("two_rounds.json"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ResultLine(run).rfind("RESULT none round=2 ", 0), 0u) << ResultLine(run);
    EXPECT_TRUE(MatchesKeptResult(run, "two_rounds"));

    ProfileRegistry registry;
    registry.t.folder.Write(
        TestFileIO::DocumentFolder() + CGameProfile::GetSaveFileName(StandardGame),
        folder.Read("data/skyrally/Documents/" + CGameProfile::GetSaveFileName(StandardGame)));
    CGameProfile saved(&registry.registry);
    ASSERT_TRUE(saved.Load(StandardGame, false));
    EXPECT_EQ(saved.m_CurrentRound, 2);
}

// A map that is not there ends the script with nothing played; a script that cannot be read
// stops the launch before the game starts.
TEST(ScriptedGameGameTest, FailuresEndWithANonZeroStatus)
{
    TempFolder folder;
    const SCommandRun missingMap =
        RunScriptedGame(folder, SKYRALLY_TEST_PACK_DIR, "NoSuchMap:Easy", ScriptPath("two_rounds.json"));
    EXPECT_EQ(missingMap.status, 1);
    EXPECT_EQ(ResultLine(missingMap), "RESULT none round=0 lives=0 cash=0 hash=0000000000000000");

    folder.Write("bad.json", R"(["start_round", {"wait": "soon"}])");
    const SCommandRun badScript =
        RunScriptedGame(folder, SKYRALLY_TEST_PACK_DIR, "TestMap:Easy", folder / "bad.json");
    EXPECT_EQ(badScript.status, 2);
    EXPECT_TRUE(badScript.lines.empty());
}

// With no towers and the rounds starting themselves, the escapes end the game on the shipped map;
// the seed loses the same way as before.
TEST(ScriptedGameGameTest, AnIdlePlayerLosesEveryLife)
{
    TempFolder folder;
    const SCommandRun run =
        RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy", ScriptPath("idle_loss.json"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ResultLine(run).rfind("RESULT lost ", 0), 0u) << ResultLine(run);
    EXPECT_NE(ResultLine(run).find(" lives=0 "), std::string::npos) << ResultLine(run);
    EXPECT_TRUE(MatchesKeptResult(run, "idle_loss"));
}

// Two ZodaZuzeve bought before round 1 pop all of its 18 Reds: the script's expectation after the
// round holds 800 - 2 x 160 + 18 pops + the round bonus of 100, and every life.
TEST(ScriptedGameGameTest, TwoPlacedTowersPayForThemselves)
{
    TempFolder folder;
    const SCommandRun run =
        RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy", ScriptPath("two_pins.json"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(LinesStartingWith(run.lines, "PLACED ZodaZuzeve ").size(), 2u);
    EXPECT_EQ(LinesStartingWith(run.lines, "EXPECT step 12 held").size(), 1u);
    EXPECT_EQ(ResultLine(run).rfind("RESULT none round=1 lives=150 cash=598 ", 0), 0u) << ResultLine(run);
}

// A bomb and road spikes bought as the cash comes win the test pack's three rounds on Easy. The
// player gains the Easy medal of TestMap and the mode's reward of 50 zedezo money and 2 tokens; a
// second win of the same track pays 0.4 of the money and no tokens.
TEST(ScriptedGameGameTest, BoughtTowersWinTheTestTrackAndItsReward)
{
    TempFolder folder;
    const auto playerAfterWin = [&](ProfileRegistry& player)
    {
        const SCommandRun run =
            RunScriptedGame(folder, SKYRALLY_TEST_PACK_DIR, "TestMap:Easy", ScriptPath("place_and_win.json"));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(ResultLine(run).rfind("RESULT won round=3 ", 0), 0u) << ResultLine(run);
        const std::string saved = "data/skyrally/Documents/Profile.save";
        player.t.folder.Write(TestFileIO::DocumentFolder() + "Profile.save", folder.Read(saved));
        EXPECT_TRUE(player.Profile().Load(player.t.io.get(), false));
    };
    const SPlayerProfileData fresh;
    ProfileRegistry first;
    playerAfterWin(first);
    const SMapProgress* track = first.Profile().GetMapProgress("TestMap");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetMedals(), SMapProgress::EasyMedal);
    EXPECT_EQ(first.Profile().ZedezoMoney, fresh.ZedezoMoney + 50);
    EXPECT_EQ(first.Profile().Tokens, fresh.Tokens + 2);

    ProfileRegistry second;
    playerAfterWin(second);
    EXPECT_EQ(second.Profile().ZedezoMoney, first.Profile().ZedezoMoney + 20);
    EXPECT_EQ(second.Profile().Tokens, first.Profile().Tokens);
}

// On the default window (568 x 320 points, the tower column open) a ZodaZuzeve dragged from the
// column beside the first bend is paid for, the HUD's StartRound starts round 1 and fast-forwards
// it, and the tower pops all 18 Reds: 800 - 160 + 18 + the round bonus of 100, every life kept.
// The captures come at their steps: the HUD standing, and the tower halfway through the drag.
TEST(ScriptedGameGameTest, ATowerDraggedFromTheHudColumnPlaysTheFirstRound)
{
    TempFolder folder;
    const SCommandRun run = RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy",
                                            ScriptPath("hud_drag_place.json"), " --fixed-dt 0.05");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(LinesStartingWith(run.lines, "ROUND 1 started lives=150 cash=640").size(), 1u);
    EXPECT_EQ(ResultLine(run).rfind("RESULT none round=1 lives=150 cash=758 ", 0), 0u) << ResultLine(run);
    EXPECT_TRUE(MatchesKeptResult(run, "hud_drag_place"));
    PngImage hud, dragging;
    ASSERT_TRUE(hud.Load(folder / "hud.png"));
    ASSERT_TRUE(dragging.Load(folder / "dragging.png"));
    EXPECT_EQ(hud.width, 1136u);
    EXPECT_EQ(hud.height, 640u);
    // The range circle darkens the grass beside the tower halfway (326, 115 points) in the drag.
    const CRGBA grass = hud.At(580, 230), shaded = dragging.At(580, 230);
    EXPECT_LT(shaded.r + shaded.g + shaded.b + 60, grass.r + grass.g + grass.b);
    EXPECT_GT(dragging.CountDark(560, 150, 740, 330, 120), 500) << "the tower's own ink";
    EXPECT_EQ(hud.CountDark(560, 150, 740, 330, 120), 0);
}

// A ZodaZuzeve bought A1 for its Easy price of 110, plays four rounds (18 + 27 + 32 + 50 pops give
// its type 127 experience, past A2's gateway of 100) and buys A2 for 205; set to Strong and sold,
// it pays trunc((160 + 110 + 205) x 0.8) = 380. The menu is captured open at levels (2, 0).
TEST(ScriptedGameGameTest, AnUpgradedTowerSellsForItsShareOfTheMoneySpent)
{
    TempFolder folder;
    const SCommandRun run = RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy",
                                            ScriptPath("upgrade_sell.json"), " --fixed-dt 0.05");
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> rounds = LinesStartingWith(run.lines, "ROUND ");
    const std::vector<std::string> expected = {
        "ROUND 1 started lives=150 cash=530", "ROUND 1 ended lives=150 cash=548",
        "ROUND 2 started lives=150 cash=648", "ROUND 2 ended lives=150 cash=675",
        "ROUND 3 started lives=150 cash=776", "ROUND 3 ended lives=150 cash=808",
        "ROUND 4 started lives=150 cash=910", "ROUND 4 ended lives=150 cash=960"};
    EXPECT_EQ(rounds, expected);
    EXPECT_EQ(
        LinesStartingWith(run.lines, "EXPECT"),
        (std::vector<std::string>{"EXPECT step 12 held", "EXPECT step 28 held", "EXPECT step 33 held"}));
    EXPECT_EQ(ResultLine(run).rfind("RESULT none round=4 lives=150 ", 0), 0u) << ResultLine(run);
    PngImage menu;
    ASSERT_TRUE(menu.Load(folder / "menu.png"));
    EXPECT_EQ(menu.width, 1136u);
}

// A co-op host with no connection: the partner's "loaded" ends the loading screen's wait, and the
// partner's tower on a free spot is confirmed and built at the time the host gave.
TEST(ScriptedGameGameTest, TheHostConfirmsAPartnerTowerOnAFreeSpot)
{
    TempFolder folder;
    const SCommandRun run = RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy:coop=0",
                                            ScriptPath("partner_tower.json"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(LinesStartingWith(run.lines, "PARTNER"), (std::vector<std::string>{"PARTNER 8", "PARTNER 18"}));
    EXPECT_EQ(LinesStartingWith(run.lines, "SENT"), (std::vector<std::string>{"SENT 19"}));
    EXPECT_EQ(LinesStartingWith(run.lines, "BUILT"), (std::vector<std::string>{"BUILT 90001"}));
    // The last expectation is the other side's.
    EXPECT_EQ(LinesStartingWith(run.lines, "SKIPPED"), (std::vector<std::string>{"SKIPPED step 7: side 1"}));
}

// From the launch a script sees the splash, then the main menu; back there asks whether to
// quit, and its yes ends the game with the script's result. A screen that never comes fails its
// step by name within the step's frames.
TEST(ScriptedGameGameTest, FromTheLaunchTheSplashOpensTheMenuWhoseYesQuits)
{
    TempFolder folder;
    const std::string launch = "--headless --seed 1 --fixed-dt 0.05 --script ";
    const SCommandRun quit = RunLauncher(folder, launch + ScriptPath("launch_menu_quit.json"));
    EXPECT_EQ(quit.status, 0);
    for (const char* screen : {"JZSplashScreen", "MainMenuScreen", "GenericConfirmationScreen"})
        EXPECT_EQ(LinesStartingWith(quit.lines, std::string("SCREEN ") + screen).size(), 1u) << screen;
    EXPECT_EQ(ResultLine(quit), "RESULT none round=0 lives=0 cash=0 hash=0000000000000000");

    folder.Write("missing.json",
                 R"([{"wait_screen": "JZSplashScreen"}, {"wait_screen": "NoSuchScreen", "max_frames": 5}])");
    const SCommandRun missing = RunLauncher(folder, launch + (folder / "missing.json"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(
        LinesStartingWith(missing.lines, "FAILED step 2: no screen NoSuchScreen within 5 frames").size(), 1u);
    EXPECT_EQ(ResultLine(missing), "RESULT none round=0 lives=0 cash=0 hash=0000000000000000");
}

// In a window (SDL's offscreen driver) the same drag script plays through the mouse, its touches
// and keys put into SDL's event queue, and ends as it does without one.
TEST(ScriptedGameGameTest, TheDragScriptPlaysTheSameThroughTheMouseInAWindow)
{
    TempFolder window;
    const SCommandRun clicked = RunLauncher(window,
                                            " --seed 1 --fixed-dt 0.05 --game zedezo_lane:Easy --script " +
                                                ScriptPath("hud_drag_place.json"),
                                            "SDL_VIDEODRIVER=offscreen");
    EXPECT_EQ(clicked.status, 0);
    EXPECT_EQ(ResultLine(clicked).rfind("RESULT none round=1 lives=150 cash=758 ", 0), 0u)
        << ResultLine(clicked);
    EXPECT_TRUE(MatchesKeptResult(clicked, "hud_drag_place"));
}

// A game lost on the shipped map: the game-over popup stands 20 frames after the loss, Retry
// restarts it from round 1 with the setup's 150 lives and 800 cash, and the second loss ends it.
TEST(ScriptedGameGameTest, RetryAfterALossStartsTheGameAgain)
{
    TempFolder folder;
    const SCommandRun run = RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy",
                                            ScriptPath("lose_then_retry.json"), " --fixed-dt 0.1");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(LinesStartingWith(run.lines, "CAPTURED gameover.png").size(), 1u);
    EXPECT_EQ(LinesStartingWith(run.lines, "EXPECT step 16 held").size(), 1u);
    EXPECT_EQ(LinesStartingWith(run.lines, "ROUND 1 started").size(), 2u);
    EXPECT_EQ(ResultLine(run).rfind("RESULT lost ", 0), 0u) << ResultLine(run);
    PngImage gameOver;
    ASSERT_TRUE(gameOver.Load(folder / "gameover.png"));
    // The title's red over the dimmed game.
    int red = 0;
    for (uint32_t x = 340; x < 800; x += 2)
        for (uint32_t y = 150; y < 230; y += 2)
        {
            const CRGBA pixel = gameOver.At(x, y);
            red += pixel.r > 180 && pixel.g < 60 && pixel.b < 60 ? 1 : 0;
        }
    EXPECT_GT(red, 500);
}

// The pause popup stands over the game when its button is tapped, and Resume lets round 1 run.
TEST(ScriptedGameGameTest, ThePausePopupStandsAndTheGameResumes)
{
    TempFolder folder;
    const SCommandRun run = RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy",
                                            ScriptPath("pause.json"), " --fixed-dt 0.1");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(LinesStartingWith(run.lines, "CAPTURED pause.png").size(), 1u);
    EXPECT_EQ(ResultLine(run).rfind("RESULT none round=1 ", 0), 0u) << ResultLine(run);
    PngImage pause;
    EXPECT_TRUE(pause.Load(folder / "pause.png"));
}

// The test track won: the win popup stands with the test pack's reward, the Easy medal, 50 zedezo
// money, 20 XP and 2 tokens (the test pack's texts are "T" and their number).
TEST(ScriptedGameGameTest, TheWinPopupShowsTheTestTracksReward)
{
    TempFolder folder;
    const SCommandRun run =
        RunScriptedGame(folder, SKYRALLY_TEST_PACK_DIR, "TestMap:Easy", ScriptPath("win_popup.json"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(LinesStartingWith(run.lines, "EXPECT step 22 held").size(), 1u);
    EXPECT_EQ(ResultLine(run).rfind("RESULT won round=3 ", 0), 0u) << ResultLine(run);
}

// A new profile on the shipped map on Easy: the pops of a growing defence rank the player up in
// the game, and each new tower's popup opens over the game, stands until tapped closed, and has
// recorded its tower: Longsight at rank 2, Boom Barrel and Path Tacks at rank 3.
TEST(ScriptedGameGameTest, RankingUpInAGameAnnouncesTheNewTowers)
{
    TempFolder folder;
    const SCommandRun run =
        RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy", ScriptPath("unlocks_by_rank.json"));
    EXPECT_EQ(run.status, 0);
    for (const char* held : {"EXPECT step 20 held", "EXPECT step 38 held", "EXPECT step 41 held"})
        EXPECT_EQ(LinesStartingWith(run.lines, held).size(), 1u) << held;
    EXPECT_EQ(LinesStartingWith(run.lines, "PLACED SniperZedezo ").size(), 2u);
    ProfileRegistry player;
    player.t.folder.Write(TestFileIO::DocumentFolder() + "Profile.save",
                          folder.Read("data/skyrally/Documents/Profile.save"));
    ASSERT_TRUE(player.Profile().Load(player.t.io.get(), false));
    EXPECT_EQ(player.Profile().Rank, 3);
    for (uint64_t tower : {TowerType::SniperZedezo, TowerType::BombTower, TowerType::RoadSpikes})
        EXPECT_TRUE(player.Profile().IsTowerUnlocked(tower)) << tower;
}

// The popups that load their textures over a running game (the start-of-game hint, the placement
// screen, the upgrade menu, the round hints) take as long as the machine makes them, and a run on
// the synthetic clock plays the same game however long that is: a run on a machine kept busy by
// spinning threads starts and ends every round, the upgrade bought before round 1 included, and
// ends in the state of the runs before it, on whatever machine.
TEST(ScriptedGameGameTest, ABusyMachinePlaysTheSameGame)
{
    TempFolder folder;
    SCommandRun busy;
    {
        const CBusyMachine spinning;
        busy = RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy",
                               ScriptPath("popups_over_rounds.json"), " --fixed-dt 0.05");
    }
    EXPECT_EQ(busy.status, 0);
    EXPECT_EQ(LinesStartingWith(busy.lines, "ROUND 1 started lives=150 cash=530").size(), 1u);
    EXPECT_EQ(LinesStartingWith(busy.lines, "ROUND ").size(), 7u);
    EXPECT_EQ(ResultLine(busy).rfind("RESULT none round=4 lives=150 cash=910 ", 0), 0u) << ResultLine(busy);
    EXPECT_TRUE(MatchesKeptResult(busy, "popups_over_rounds"));
}

// Over a game on a profile with 600 zedezo money: the cash deal costs 500 and gives 10,000 cash; the
// lives deal, which the player can no longer pay, opens the zedezo-money shop and spends nothing.
TEST(ScriptedGameGameTest, TheCashDealPaysWithZedezoMoneyAndTheLivesDealSendsToTheShop)
{
    TempFolder folder;
    WriteProfileWithZedezoMoney(folder, 600);
    const SCommandRun run =
        RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy", ScriptPath("cash_lives.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "EXPECT step 15 held").size(), 1u);
    EXPECT_EQ(LinesStartingWith(run.lines, "EXPECT step 22 held").size(), 1u);
}

// From the launch on a new profile: the top bar's zedezo money opens the shop, a pack is bought at
// the local store behind the loading screen and the shop closes; its earn button's video pays the
// built-in provider's 25. On a Wednesday: the local server's calendar doubles money at weekends.
TEST(ScriptedGameGameTest, APackIsBoughtAndAVideoPaysFromTheTopBarsShop)
{
    TempFolder folder;
    const SCommandRun run =
        RunLauncher(folder, std::string("--headless --seed 1") + NarrowScriptedView +
                                " --local-server --clock 2026-03-04T12:00:00Z --script " + ScriptPath("shop_buy.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "EXPECT step 10 held").size(), 1u);
    EXPECT_EQ(LinesStartingWith(run.lines, "EXPECT step 15 held").size(), 1u);
}

// From the village the top bar's shop plays a video: the placeholder ad stands over every screen
// for its 5 s of the game's clock, then pays what the local mediation reports and closes.
TEST(ScriptedGameGameTest, APlaceholderAdFromTheTopBarsShopPaysItsReward)
{
    TempFolder folder;
    const SCommandRun run = RunLauncher(folder, std::string("--headless --seed 1 --fixed-dt 0.05 --settings-file ") +
                                                    SKYRALLY_TEST_DATA_DIR + "/Settings/events.json --ad-fill "
                                                    "rewarded=available --script " + ScriptPath("ad_reward.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "CAPTURED placeholder_ad.png").size(), 1u);
    EXPECT_EQ(LinesStartingWith(run.lines, "EXPECT step 12 held").size(), 1u);
    std::ifstream log(folder / "cache/skyrally/skyrally.log");
    std::vector<std::string> adLines;
    for (std::string line; std::getline(log, line);)
        if (line.find("[ADS] Ad ") != std::string::npos)
            adLines.push_back(line.substr(line.find("[ADS] Ad ")));
    EXPECT_EQ(adLines, (std::vector<std::string>{"[ADS] Ad started: mediation of currency 'zedezomoney'",
                                                 "[ADS] Ad reward: 25 of currency 'zedezomoney' for 'zedezomoney'",
                                                 "[ADS] Ad ended: mediation of currency 'zedezomoney'"}));
}

// From the launch on a profile with 200 zedezo money, in the default window: the village's agent
// hut sells two Meerkat Spies and a Pontoon (30 + 30 + 40), and in the first round of a quick play
// one spy is dragged from the abilities side panel onto the map.
TEST(ScriptedGameGameTest, AgentsBoughtInTheHutArePlacedFromTheSidePanel)
{
    TempFolder folder;
    WriteProfileWithZedezoMoney(folder, 200);
    const SCommandRun run =
        RunLauncher(folder, std::string("--headless --seed 1 --fixed-dt 0.1 --script ") + ScriptPath("agents.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "EXPECT step 41 held").size(), 1u);
    EXPECT_EQ(LinesStartingWith(run.lines, "EXPECT step 71 held").size(), 1u);
}
