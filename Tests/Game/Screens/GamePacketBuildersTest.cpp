/*
 * Runs each way of starting a game through one table and checks that its packet opens as the right
 * game. A case's build callback prepares the managers, events or saves it needs in a
 * GameScreenWorld and returns the packet. The loop then opens a game screen on it and compares the
 * mode files, the game record and the fate of a saved standard game with the expected values. The
 * loop makes the world, the event list and the save before it calls build, and the callbacks rely
 * on that order.
 */
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/MixNMatchManager.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Managers/TheCrucibleManager.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/GameSelect/ResumePacket.h"
#include "Game/Screens/Generic/Menu/BossFightPopUp.h"
#include "Game/Screens/Generic/Menu/DailyChallengeDraw.h"
#include "Game/Screens/Generic/Menu/PuffetvasionScreen.h"
#include "Game/Screens/NewGamePacket.h"
#include "Game/Screens/QuickPlay.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Support/GameScreenWorld.h"
#include "Support/PuffetvasionWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Every builder's packet on the test pack's TestMap starts its game: the game screen's Init
// reads it into the game record, and the files come in the one order of ComposeModeFiles.
TEST(GamePacketBuilders, EachBuildersPacketStartsItsGame)
{
    struct SCase
    {
        const char* name;
        // Callbacks report with EXPECT because they return a value, which gtest's ASSERT does not
        // allow. A callback may return null; the loop stops on that before using the packet.
        std::function<std::unique_ptr<SGameScreenPacket>(GameScreenWorld&)> build;
        int32_t gameType;
        int32_t difficulty;
        // Compared as a whole, so order counts: default, difficulty, then map or mode. Mix and
        // match, the crucible and the puffet invasion have no file for the map, just the one for
        // their mode.
        std::vector<std::string> modeFiles;
        // False for the new game, quick play and the daily challenge, whose start removes the
        // standard save. The other kinds, resume included, must leave it on disk.
        bool gameSaveKept; // a saved standard game stands beside it
    };
    const SCase cases[] = {
        {"new game",
         [](GameScreenWorld&)
         { return MakeNewGamePacket({.mapName = "TestMap", .difficulty = EasyDifficulty}); },
         StandardGame,
         EasyDifficulty,
         {"Default/Default.mode", "Difficulty/Easy.mode", "Maps/TestMap.mode"},
         false},
        {"quick play",
         [](GameScreenWorld& world) {
             return MakeQuickPlayPacket(SQuickPlayGame::OnMap("TestMap", MediumDifficulty),
                                        world.registry.get());
         },
         StandardGame,
         MediumDifficulty,
         {"Default/Default.mode", "Difficulty/Medium.mode", "Maps/TestMap.mode"},
         false},
        {"resume",
         [](GameScreenWorld& world)
         {
             // Reads back the standard game that the loop saved before calling this, so the
             // expected Easy difficulty comes from that save.
             CGameProfile saved(world.registry.get());
             EXPECT_TRUE(saved.Load(StandardGame, false));
             return MakeResumePacket(saved);
         },
         StandardGame,
         EasyDifficulty,
         {"Default/Default.mode", "Difficulty/Easy.mode", "Maps/TestMap.mode"},
         true},
        {"boss fight",
         [](GameScreenWorld& world)
         {
             // The builder takes just the registry, so the fight's map and difficulty are set on
             // the manager beforehand.
             CBossManager& bosses = *world.registry->m_pBossManager;
             bosses.mapName = "TestMap";
             bosses.difficulty = MediumDifficulty;
             return CBossFightPopUp::MakeBossGamePacket(*world.registry);
         },
         BossGame,
         MediumDifficulty,
         {"Default/Default.mode", "Difficulty/Medium.mode", "Maps/TestMap.mode", "Modes/Boss.mode"},
         true},
        {"odyssey map",
         [](GameScreenWorld& world)
         {
             COdysseyManager& odyssey = *world.registry->m_pOdysseyManager;
             // The same map serves as the initial map and as the single stop of the single path,
             // so the packet's map is TestMap wherever the odyssey takes it from.
             const json_spirit::mObject map{{"Map", "TestMap"}};
             const json_spirit::mObject definition{
                 {"InitialMap", map},
                 {"Paths", json_spirit::mArray{json_spirit::mObject{{"MapInfo", json_spirit::mArray{map}}}}}};
             // The pools are built under the same id before the definition is read; the id, the
             // progress flag and the chosen path are then set, so that CreateGamePacket has a
             // current map to work from.
             odyssey.BuildMapPools("odyssey_week");
             EXPECT_TRUE(odyssey.ReadOdysseyFromJSON(definition, "odyssey_week"));
             odyssey.CurrentID = "odyssey_week";
             odyssey.InProgress = true;
             odyssey.SelectPath(0);
             // CreateGamePacket returns a raw pointer, which the unique_ptr takes over. The game
             // type is set here, by the caller, and the null check leaves a failed build for the
             // loop to report.
             std::unique_ptr<SGameScreenPacket> packet(odyssey.CreateGamePacket());
             if (packet)
                 packet->gameType = OdysseyGame;
             return packet;
         },
         OdysseyGame,
         EasyDifficulty,
         {"Default/Default.mode", "Difficulty/Easy.mode", "Maps/TestMap.mode", "Modes/Odyssey.mode"},
         true},
        {"mix and match",
         [](GameScreenWorld& world)
         {
             // The event's times are built around the profile's own clock, from one hour before to
             // 24 hours after, so that it is running when the manager looks for it.
             const uint64_t now =
                 static_cast<uint64_t>(world.registry->m_pPlayerProfile->GetClock().GetServerTimeMs());
             CSpecialEvents::GetInstance()->LoadSpecialEventList(
                 json_spirit::mArray{json_spirit::mObject{{"type", "zlt5_mixnmatch"},
                                                          {"id", "mix_now"},
                                                          {"start", static_cast<int64_t>(now - 3'600'000)},
                                                          {"end", static_cast<int64_t>(now + 86'400'000)},
                                                          {"rewards", json_spirit::mArray()},
                                                          {"metadata", json_spirit::mObject()}}});
             std::unique_ptr<SGameScreenPacket> packet =
                 world.registry->m_pMixNMatchManager->CreateGamePacket(0, "TestMap");
             // A null packet fails this comparison instead of crashing, and the loop's ASSERT then
             // ends the test.
             EXPECT_EQ(packet ? packet->mixNMatchEventId : "", "mix_now");
             return packet;
         },
         MixNMatchGame,
         MediumDifficulty,
         {"Default/Default.mode", "Difficulty/Medium.mode", "special_missions/mix_n_match.mode"},
         true},
        {"the crucible",
         [](GameScreenWorld& world)
         {
             const uint64_t now =
                 static_cast<uint64_t>(world.registry->m_pPlayerProfile->GetClock().GetServerTimeMs());
             CSpecialEvents::GetInstance()->LoadSpecialEventList(
                 json_spirit::mArray{json_spirit::mObject{{"type", "zlt5_thecrucible"},
                                                          {"id", "crucible_now"},
                                                          {"start", static_cast<int64_t>(now - 3'600'000)},
                                                          {"end", static_cast<int64_t>(now + 86'400'000)},
                                                          {"rewards", json_spirit::mArray()},
                                                          {"metadata", json_spirit::mObject()}}});
             // Asks for cycle 2 by number, and the packet must carry that number on together with
             // the event's id.
             std::unique_ptr<SGameScreenPacket> packet = world.registry->m_pCrucibleManager->CreateGamePacket(2);
             EXPECT_EQ(packet ? packet->theCrucibleEventId : "", "crucible_now");
             EXPECT_EQ(packet ? packet->theCrucibleEventCycle : -1, 2);
             EXPECT_EQ(packet ? packet->mapName : "", "the_crucible");
             // The test pack's map stands in for the event's own.
             if (packet)
                 packet->mapName = "TestMap";
             return packet;
         },
         TheCrucibleGame,
         MediumDifficulty,
         {"Default/Default.mode", "Difficulty/Medium.mode", "special_missions/the_crucible.mode"},
         true},
        {"puffet invasion",
         [](GameScreenWorld& world)
         {
             // The day's game of an invasion that began 30 h ago, on the test pack's map.
             CGameSystemPointers& registry = *world.registry;
             const int64_t now = registry.m_pPlayerProfile->GetClock().GetServerTimeMs();
             SInvasionEventSpec spec;
             spec.track = "TestMap";
             json_spirit::mObject event = InvasionEventJson(spec);
             // Thirty hours is one full day and six hours, so the invasion is in its second day.
             // Days count from 0, which is why the attempt's day index is expected to be 1 below.
             event["start"] = now - 30 * InvasionHourMs;
             event["end"] = now - 30 * InvasionHourMs + spec.lengthMs;
             CSpecialEvents::GetInstance()->LoadSpecialEventList(json_spirit::mArray{event});
             int32_t appID = 9;
             int32_t skuID = 902;
             WMSKUSettings& settings = *WMSKUSettings::GetInstance();
             // The settings are initialised and then filled with the local reward selectors before
             // the manager's set-up, which follows in the order settings, profile, update.
             settings.Init(&registry, appID, skuID, {}, "Assets", [](bool) {});
             settings.ApplyLocalSettings(json_spirit::mObject{
                 {"settings", json_spirit::mObject{{"globalRewardSelectors", InvasionRewardSelectors()}}}});
             CPuffetvasionManager& invasion = *registry.m_pPuffetvasionManager;
             invasion.SetupSKUData();
             invasion.LoadFromProfile();
             invasion.Update();
             std::unique_ptr<SGameScreenPacket> packet = CPuffetvasionScreen(&registry).CreateGamePacket();
             // The settings are shared by the whole program, so they are cleared as soon as the
             // packet exists and do not reach the cases that follow.
             settings.Reset();
             EXPECT_EQ(packet->puffetvasionEventId, "invasion_week");
             // The mask joins the flags that are not towers with one bit for each of the event's
             // two towers; a third tower's bit would make the values differ.
             EXPECT_EQ(packet->allowedTowers, CPuffetvasionScreen::NonTowerFlags |
                                                  BitOfName(TowerType::Names, "ZodaZuzeve") |
                                                  BitOfName(TowerType::Names, "TackTower"));
             // Bits 24 to 47 are set and the low 24 are clear, so these flags alone let in no
             // tower whose bit lies in the low 24.
             EXPECT_EQ(CPuffetvasionScreen::NonTowerFlags, 0xFFFFFF000000u);
             EXPECT_EQ(registry.m_pPlayerProfile->Puffetvasion.AttemptDayIndex, 1);
             return packet;
         },
         PuffetvasionGame,
         EasyDifficulty,
         {"Default/Default.mode", "Difficulty/Easy.mode", "Modes/Puffetvasion.mode"},
         true},
        {"daily challenge",
         [](GameScreenWorld&)
         {
             return DailyChallenge::MakeChallengeGamePacket(HardDifficulty, "TestMap",
                                                            {TowerType::ZodaZuzeve, TowerType::SniperZedezo,
                                                             TowerType::BombTower, TowerType::HeliPilot});
         },
         ChallengeGame,
         HardDifficulty,
         {"Default/Default.mode", "Difficulty/Hard.mode", "Maps/TestMap.mode", "Modes/ChallengeHard.mode"},
         false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a new world, so a save, event or manager state from one case cannot make
        // another pass. The event list is declared after the world and is therefore destroyed
        // before it.
        GameScreenWorld world;
        CZLT5SpecialEvents specialEvents; // the event list of the event games' builders
        // Written for all cases, not just for resume, because the last check asks whether this
        // file outlived the start of the game.
        world.SaveAtRound(StandardGame, 6);
        const std::unique_ptr<SGameScreenPacket> packet = c.build(world);
        ASSERT_NE(packet, nullptr);
        EXPECT_EQ(packet->modeFiles, c.modeFiles);
        CGameScreen& game = world.Open(*packet);
        ASSERT_NE(game.GetGameProfile(), nullptr);
        const CGameProfile& record = *game.GetGameProfile();
        EXPECT_EQ(record.m_GameType, c.gameType);
        EXPECT_EQ(record.m_Difficulty, c.difficulty);
        EXPECT_EQ(record.m_MapName, "TestMap");
        EXPECT_EQ(game.GetPacket().modeFiles, c.modeFiles);
        // The field is optional. Where a builder sets no mask there is nothing to compare, and the
        // record's own value is left unchecked.
        if (packet->allowedTowers)
        {
            EXPECT_EQ(record.m_AllowedTowers, *packet->allowedTowers);
        }
        if (c.gameType == OdysseyGame)
        {
            EXPECT_EQ(record.m_MissionId, "odyssey_week") << "an odyssey's map is a mission of the odyssey";
        }
        // The check comes after Open, since starting the game, not building the packet, is what
        // decides the save's fate. After a new game the file must be gone; after a boss fight it
        // must still be there.
        EXPECT_EQ(std::filesystem::exists(world.Document(CGameProfile::GetSaveFileName(StandardGame))),
                  c.gameSaveKept);
        // The screen is closed while its world still exists, before the end of the loop body
        // destroys the event list and the world.
        world.Close(game);
    }
}
