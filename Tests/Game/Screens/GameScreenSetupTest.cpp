/*
 * Opens real game screens in a GameScreenWorld and checks what opening, playing and closing do to
 * the registry, the files, the profile, the analytics and the sounds. The usual path is to take a
 * packet, change the fields the test is about, Open it, look at the screen and registry, then
 * Close. Several effects come only with Close: the registry lets go of the game's objects, the
 * analytics session ends, and the profile is written and read back. So the order of those steps
 * matters, and logs and recorders are set up before the step they watch. The layout test needs no
 * world, but changes the shared screen information and puts it back.
 */
#include "Game/Screens/GameScreen.h"
#include "TestPaths.h"

#include "BaseApplication/App.h"
#include "Events/EventManager.h"
#include "Game/Application/GameSystemBuilder.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/GameSetupFactory.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/PathManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/SocialLeaderboard.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/NewGamePacket.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/TextObject.h"
#include "Math/Transitions/Transitions.h"
#include "Platform/GameCenter/GameCenterInterface.h"
#include "Platform/GameCenter/GameCenterManager.h"
#include "Platform/MainThreadQueue.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/FaultyFileIO.h"
#include "Support/GameScreenWorld.h"
#include "Support/LogCapture.h"
#include "Support/ProfileFixtures.h"
#include "Support/ShippedUi.h"
#include "Support/TempFolder.h"
#include "Utilities/JSON/SaveFile.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

TEST(GameScreenSetup, ANewGameBuildsTheMapRulesRecordAndSetupFromThePacket)
{
    GameScreenWorld world;
    CSocialLeaderboard* socialScores = world.registry->m_pSocialLeaderboard;
    ASSERT_NE(socialScores, nullptr);
    EXPECT_TRUE(socialScores->IsEnabled());
    CGameScreen& game = world.Open(GameScreenWorld::Packet(StandardGame));
    EXPECT_FALSE(socialScores->IsEnabled()) << "a game starts with the social score client switched off";
    ASSERT_NE(game.GetMap(), nullptr);
    // The registry must point at the very objects the screen made, not at equal ones, since other
    // code reaches the game through it.
    EXPECT_EQ(world.registry->m_pMap, game.GetMap());
    EXPECT_EQ(world.registry->m_pGameRules, game.GetGameRules());
    EXPECT_EQ(world.registry->m_pGameProfile, game.GetGameProfile());
    EXPECT_EQ(world.registry->m_pGameScreen, &game);
    const CGameProfile& record = *game.GetGameProfile();
    EXPECT_EQ(record.m_Health, game.GetGameSetup()->Health);
    EXPECT_EQ(record.m_Cash, game.GetGameSetup()->Money);
    EXPECT_EQ(record.m_MapName, "TestMap");
    EXPECT_EQ(record.m_LocalPlayerName, "PLAYER");
    // Before the first round the manager stands one below the start round: a StartRound of 1 gives
    // 0. A resumed game differs and stands at the saved round.
    EXPECT_EQ(world.registry->m_pRoundManager->GetRoundNumber(), game.GetGameSetup()->StartRound - 1);
    EXPECT_EQ(game.GetPacket().dummyTower, game.GetDummyTower());

    world.Close(game);
    // Closing must empty these pointers, or code that goes through the registry would reach a game
    // that has ended.
    EXPECT_EQ(world.registry->m_pGameScreen, nullptr);
    EXPECT_EQ(world.registry->m_pMap, nullptr);
    EXPECT_EQ(world.registry->m_pGameProfile, nullptr);
    EXPECT_EQ(world.registry->m_pGameRules, nullptr);
}

namespace
{
// Only what the game service needs of the application: its queue and the world's documents.
class SetupServiceApp : public CApp
{
public:
    std::string GetGameCode() const override { return "test"; }
};
} // namespace

// The analytics front end hears the game's session open and close and the track's start and end;
// the player's pops go to their board of the game service as the game closes.
TEST(GameScreenSetup, AGameOpensAndClosesItsAnalyticsSession)
{
    AnalyticsRecorder analytics;
    GameScreenWorld world;
    SetupServiceApp app;
    // The service keeps its documents through the world's file access, which is why the test can
    // read social.json from there at the end.
    app.m_pFileIO = world.io.get();
    CGameCenterInterface service;
    service.Initialise();
    SGameCenterSettings settings;
    settings.lookUpInvitations = false;
    service.Configure(settings);
    service.SetApp(&app);
    service.Authenticate(false);
    // The sign-in is finished by work waiting in the main thread queue. Without this run the
    // service would not yet count as authenticated.
    app.GetMainThreadQueue()->RunDue(1.0);
    ASSERT_TRUE(service.IsAuthenticated());
    // The game takes its services from the screen it opens over.
    world.root->m_pGameCenter = &service;
    // Reverse and a mastery level are set so that the parameters expected below are not simply
    // those of an untouched packet.
    SGameScreenPacket packet = GameScreenWorld::Packet(StandardGame);
    packet.reverseEnabled = true;
    packet.masteryLevel = 2;
    CGameScreen& game = world.Open(packet);
    // Set after the game has opened, so the 321 that reaches the board must have been read later,
    // as the game closed.
    world.registry->m_pPlayerProfile->TotalPuffetsPopped = 321;
    // The three parameters that the start and the end have in common. The start adds the chosen
    // modes, and the end of the track adds the round.
    const std::map<std::string, std::string> track = {
        {"Rank", std::to_string(world.registry->m_pPlayerProfile->Rank)},
        {"Map", "TestMap"},
        {"Game Type", "Standard"}};
    std::map<std::string, std::string> start = track;
    // The mastery level is reported even when mastery itself is off, so "No" and "2" stand side by
    // side.
    start.insert({{"Difficulty", "Easy"},
                  {"FastTrackEnabled", "No"},
                  {"ReverseTrackEnabled", "Yes"},
                  {"ClassicModeEnabled", "No"},
                  {"Playing Coop", "No"},
                  {"MasteryEnabled", "No"},
                  {"MasteryLevel", "2"}});
    ASSERT_EQ(analytics.sessions.size(), 1u);
    EXPECT_EQ(analytics.sessions[0].name, "Play");
    EXPECT_TRUE(analytics.sessions[0].started);
    EXPECT_EQ(analytics.sessions[0].parameters, start);
    // Finds the first queued event of that name, or nothing if it was not sent. Copying into a map
    // makes the comparison independent of the order of the parameters.
    auto sent = [&](const std::string& name) -> std::optional<std::map<std::string, std::string>>
    {
        for (const SAnalyticsEvent& event : analytics.queuedEvents)
            if (event.name == name)
                return std::map<std::string, std::string>(event.parameters.begin(), event.parameters.end());
        return std::nullopt;
    };
    EXPECT_EQ(sent("starttrack"), start);
    EXPECT_FALSE(sent("endtrack"));

    // Gives the closing event a round of its own to report, seen as "4" in endtrack.
    game.GetGameProfile()->m_CurrentRound = 4;
    world.Close(game);
    // The recorder keeps opening and closing as separate entries, so one session gives two: the
    // start at 0 and the end at 1.
    ASSERT_EQ(analytics.sessions.size(), 2u);
    EXPECT_FALSE(analytics.sessions[1].started);
    EXPECT_EQ(analytics.sessions[1].parameters, track);
    std::map<std::string, std::string> end = track;
    end["Round"] = "4";
    EXPECT_EQ(sent("endtrack"), end);
    // Read only after Close, because the score is sent as the game ends. The board must hold a
    // single score, the profile's total.
    json_spirit::mObject social = CSaveFile(world.io.get(), "social.json").Read().object;
    const json_spirit::mObject& pops = social["leaderboards"].get_array()[0].get_obj();
    EXPECT_EQ(pops.at("id").get_str(), "ZLT5_Popped");
    ASSERT_EQ(pops.at("scores").get_array().size(), 1u);
    EXPECT_EQ(pops.at("scores").get_array()[0].get_obj().at("value").get_int64(), 321);
}

// The game's sound set comes with the game, and the towers' and puffets' own sounds are looked up
// in it: placing, selling, upgrading and a pop play their cues.
TEST(GameScreenSetup, PlacingSellingUpgradingAndPoppingPlayTheirCues)
{
    GameScreenWorld world;
    C_GameSFXManager& sounds = *C_GameSFXManager::GetInstance();
    sounds.Init(world.registry.get());
    // The player outlives the world's registry: it lets go of it first.
    struct SReleasePlayer
    {
        C_GameSFXManager& sounds;
        // A destructor does this so that it also happens when a failed ASSERT leaves the test
        // early. Locals go in reverse order, so this runs before the world is destroyed.
        ~SReleasePlayer() { sounds.Init(nullptr); }
    } release{sounds};
    CGameScreen& game = world.Open(GameScreenWorld::Packet(StandardGame));
    CTowerManager& towers = *world.registry->m_pTowerManager;
    std::unique_ptr<CBaseTower> made =
        world.registry->m_pTowerFactory->InstantiateByName("TestTower.tower", 0);
    ASSERT_NE(made, nullptr);
    // Ownership passes to the tower manager with Add, as it does for the puffet below. The plain
    // pointer is kept for the upgrade.
    CBaseTower* tower = made.release();
    tower->SetXY(200.0f, 200.0f);
    towers.Add(tower);
    // Started after the tower is in place, so that only the cues of the steps below are in the
    // list.
    sounds.StartRecording();
    towers.PlayPlaceSound();
    // The upgrade plays its cue as part of the work, while placing and selling are asked for their
    // sounds directly and no tower is really sold.
    ASSERT_TRUE(towers.UpgradeTower(tower, 0, false));
    towers.PlaySellSound();
    CPuffetManager& puffets = *world.registry->m_pPuffetManager;
    CPuffet* red = world.registry->m_pPuffetFactory->InstantiateByName("Red.puffet", 0).release();
    puffets.Add(red);
    // Damage equal to the puffet's whole health pops it. One manager step of a sixtieth of a
    // second follows before the cues are read.
    red->ApplyDamage(0, true, red->Health);
    GameTime step;
    step.deltaSeconds = 1.0f / 60.0f;
    puffets.Process(step);
    // Compares order and number as well: a cue played twice, or one in the wrong place, fails too.
    EXPECT_EQ(sounds.TakeRecordedCues(), (std::vector<int32_t>{SoundCue::TOWER_PLACE, SoundCue::TOWER_UPGRADE,
                                                               SoundCue::TOWER_SELL, SoundCue::POPS}));
    world.Close(game);
}

TEST(GameScreenSetup, ANewGameDeletesTheSaveOfItsTypeUnlessTheTypeKeepsIt)
{
    const struct
    {
        const char* name;
        int32_t savedType;
        int32_t newType;
        bool kept;
    } cases[] = {
        {"a new Standard game deletes Game.save", StandardGame, StandardGame, false},
        {"a new Boss game keeps Game.save", StandardGame, BossGame, true},
        {"a new Odyssey game keeps Odyssey.save", OdysseyGame, OdysseyGame, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameScreenWorld world;
        world.SaveAtRound(c.savedType, 7);
        // Named after the type that was saved, not the one being started. The Boss case therefore
        // looks at Game.save, which belongs to the Standard game.
        const std::string save = CGameProfile::GetSaveFileName(c.savedType);
        ASSERT_TRUE(std::filesystem::exists(world.Document(save)));
        // A deleted save must take its temporary file and its backup with it, and a kept save must
        // keep both.
        for (const char* copy : {".tmp", ".bak"})
            std::ofstream(world.Document(save + copy)) << "{}";

        CGameScreen& game = world.Open(GameScreenWorld::Packet(c.newType));
        // Looked at while the game is still open, so nothing that closing does to the files can
        // hide the result.
        EXPECT_EQ(std::filesystem::exists(world.Document(save)), c.kept);
        for (const char* copy : {".tmp", ".bak"})
            EXPECT_EQ(std::filesystem::exists(world.Document(save + copy)), c.kept) << copy;
        world.Close(game);
    }
}

// Odyssey resumes although its packet asks for a new game, and both the record and the round
// manager take the saved round 7. The Standard game resumes only because its packet says it is not
// new.
TEST(GameScreenSetup, ANewOdysseyGameResumesItsSaveAndAResumedGameAllowsARestart)
{
    GameScreenWorld world;
    world.SaveAtRound(OdysseyGame, 7);
    CGameScreen& odyssey = world.Open(GameScreenWorld::Packet(OdysseyGame));
    EXPECT_EQ(odyssey.GetGameProfile()->m_CurrentRound, 7);
    EXPECT_EQ(world.registry->m_pRoundManager->GetRoundNumber(), 7);
    EXPECT_FALSE(odyssey.m_bCanRestart) << "a new Odyssey game is never restarted";
    world.Close(odyssey);

    world.SaveAtRound(StandardGame, 4);
    SGameScreenPacket resume = GameScreenWorld::Packet(StandardGame);
    resume.isNewGame = false;
    CGameScreen& resumed = world.Open(resume);
    EXPECT_EQ(resumed.GetGameProfile()->m_CurrentRound, 4);
    EXPECT_TRUE(resumed.m_bCanRestart);
    // Loading again from the start is the restart: the record leaves round 4 for the setup's first
    // round, and the save is deleted with it.
    resumed.StartLoading();
    EXPECT_EQ(resumed.GetGameProfile()->m_CurrentRound, resumed.GetGameSetup()->StartRound);
    EXPECT_FALSE(std::filesystem::exists(world.Document("Game.save")));
    world.Close(resumed);
}

// A saved game that is there but will not open (too many open files) is no missing one: neither
// resuming it nor starting a new game writes over or deletes it or its backup; the game runs
// without saving and the player is told once.
TEST(GameScreenSetup, ASavedGameThatWillNotOpenIsNeitherSavedOverNorDeleted)
{
    for (const bool backup : {false, true})
    {
        SCOPED_TRACE(backup ? "with a backup" : "without a backup");
        GameScreenWorld world;
        world.SaveAtRound(StandardGame, 7);
        if (backup)
            std::filesystem::copy_file(world.Document("Game.save"), world.Document("Game.save.bak"));
        // Reads the disk directly and not through the world's file access, so the failure set
        // below does not reach it. A missing file reads as an empty string.
        const auto bytes = [&](const char* name)
        {
            std::ifstream in(world.Document(name), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        const std::string save = bytes("Game.save"), saveBackup = bytes("Game.save.bak");
        // Only opening for reading fails. Writing would still be possible, so an unchanged file
        // shows that the game itself held back.
        world.io->FailOpens("Game.save", FILE_READ, EMFILE);
        // One log spans both games and their four saves, which is what makes the single alert
        // expected below mean "told once".
        LogCapture log;
        for (const bool newGame : {false, true})
        {
            SGameScreenPacket packet = GameScreenWorld::Packet(StandardGame);
            packet.isNewGame = newGame;
            CGameScreen& game = world.Open(packet);
            // The refusal is kept in the game's record. The round must not be 7, because nothing
            // could be read from the save.
            EXPECT_TRUE(game.GetGameProfile()->m_SaveRefused);
            EXPECT_NE(game.GetGameProfile()->m_CurrentRound, 7);
            // Asked twice, to show that a repeated save neither touches the files nor tells the
            // player again.
            game.SaveGameProgress();
            game.SaveGameProgress();
            world.Close(game);
        }
        EXPECT_EQ(bytes("Game.save"), save);
        // Without a backup at the start none may appear, and with one its bytes must be the same
        // as before.
        EXPECT_EQ(std::filesystem::exists(world.Document("Game.save.bak")), backup);
        EXPECT_EQ(bytes("Game.save.bak"), saveBackup);
        EXPECT_FALSE(std::filesystem::exists(world.Document("Game.save.tmp")));
        EXPECT_TRUE(log.Contains("Too many open files (EMFILE)"));
        EXPECT_EQ(log.Count("Alert: "), 1u) << "the player is told once";
    }
}

TEST(GameScreenSetup, ThePlayAreaStartsWhereTheScreenLeavesRoomForTheMap)
{
    constexpr float SideBackgroundWidth = 140.0f;
    // The offset is half of what the room exceeds 480 by: (476 - 480) / 2 = -2 for the second
    // phone and (512 - 480) / 2 = 16 for the tablet. The widest phone gets the full 539 - 480 =
    // 59, and is the only one with the side background.
    const struct
    {
        const char* name;
        int32_t width;
        int32_t tablet;
        float offset;
        bool sideBackground;
        bool woodenBorder;
    } cases[] = {
        {"480-point phone", 480, 0, 0.0f, false, false},
        {"568-point phone: the side HUD leaves 476 points", 568, 0, -2.0f, false, false},
        {"693-point phone: 539 points, the offset doubled", 693, 0, 59.0f, true, false},
        {"tablet", 512, 1, 16.0f, false, true},
    };
    // The screen information is shared by the whole program, so a copy is kept and put back at the
    // end. The loop uses only EXPECT, which does not leave the test early and skip that.
    const CScreenInfo saved = *CScreenInfo::GetInstance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CScreenInfo& screen = *CScreenInfo::GetInstance();
        // Starts from the default values, so that nothing set for the case before, such as the
        // tablet flag, is carried over.
        screen = CScreenInfo();
        screen.width = c.width;
        screen.tablet = c.tablet;
        const SGameLayout layout = CGameScreen::ComputeLayout(screen, SideBackgroundWidth);
        EXPECT_EQ(layout.OffsetX, c.offset);
        EXPECT_EQ(layout.SideBackground, c.sideBackground);
        EXPECT_EQ(layout.WoodenBorder, c.woodenBorder);
    }
    *CScreenInfo::GetInstance() = saved;
}

TEST(GameScreenSetup, ACoopGameGivesSideZeroTheLeftHalfAndSideOneTheRightHalf)
{
    GameScreenWorld world;
    CGameScreen& single = world.Open(GameScreenWorld::Packet(StandardGame));
    // In a single-player game even side 1 has the whole area. The bounds are kept as a copy,
    // because that game is closed before they are compared.
    const SPlayArea whole = single.GetPlayAreaBounds(1);
    world.Close(single);
    EXPECT_LT(whole.MinX, whole.MaxX);

    SGameScreenPacket coop = GameScreenWorld::Packet(StandardGame);
    coop.isCoop = true;
    // The local player is on side one, yet the bounds of both sides can be asked for and do not
    // depend on it.
    coop.localPlayerIndex = 1;
    CGameScreen& game = world.Open(coop);
    const float middle = (whole.MinX + whole.MaxX) * 0.5f;
    const SPlayArea left = game.GetPlayAreaBounds(0);
    const SPlayArea right = game.GetPlayAreaBounds(1);
    EXPECT_EQ(left.MinX, whole.MinX);
    // Both halves meet exactly at the middle, with neither a gap nor an overlap between the
    // players.
    EXPECT_EQ(left.MaxX, middle);
    EXPECT_EQ(right.MinX, middle);
    EXPECT_EQ(right.MaxX, whole.MaxX);
    EXPECT_FALSE(game.CanSaveGame());
    world.Close(game);
}

namespace
{
// Walks the object tree from the top, adding an object's own text before those of its children.
// The list is added to and never emptied here.
void CollectTexts(const CBasePositionableObject& object, std::vector<std::string>& texts)
{
    if (const auto* text = dynamic_cast<const CTextObject*>(&object))
        texts.push_back(text->GetText());
    for (const CBasePositionableObject& child : object.GetChildren())
        CollectTexts(child, texts);
}
} // namespace

// The alert says it in the player's language, from the shipped texts.
TEST(GameScreenSetup, AMapThatDoesNotLoadLeavesTheGameWithAnAlert)
{
    // Declared before the world, so it is destroyed after it and the text pointers set below stay
    // valid for as long as the world uses them.
    ShippedUi ui;
    GameScreenWorld world;
    // Both the game's registry and the root screen need the texts, since the alert belongs to the
    // root. The casts give the two pointers the one type that the list requires.
    for (IBasePointers* pointers :
         {static_cast<IBasePointers*>(world.registry.get()), static_cast<IBasePointers*>(world.root)})
        pointers->m_pLoc = &ui.loc;
    LogCapture log;
    SGameScreenPacket packet = GameScreenWorld::Packet(StandardGame);
    packet.mapName = "NoSuchMap";
    CGameScreen& game = world.Open(packet);
    EXPECT_EQ(game.GetMap(), nullptr);
    EXPECT_EQ(world.registry->m_pMap, nullptr);
    // Opening still returns a screen, but one already marked as killed, so the test checks its
    // state and does not close it.
    EXPECT_EQ(game.GetState(), CBaseScreen::STATE_KILLED);
    const auto* alert = dynamic_cast<const CPopupScreenBase*>(world.root->FindChildScreen("AlertScreen"));
    ASSERT_NE(alert, nullptr);
    std::vector<std::string> texts;
    CollectTexts(*alert->GetMainLayer(), texts);
    const std::string said = ui.loc.GetText("LOC_MAP_LOAD_FAILED");
    // Rules out a missing translation: were the text just its key, or empty, finding it in the
    // alert would prove nothing.
    EXPECT_NE(said, "LOC_MAP_LOAD_FAILED");
    EXPECT_FALSE(said.empty());
    EXPECT_NE(std::find(texts.begin(), texts.end(), said), texts.end());
    EXPECT_TRUE(log.Contains("NoSuchMap"));
}

TEST(GameScreenSetup, ClosingWritesTheProfileBeforeReadingItBackAndKeepsItWhenTheWriteFails)
{
    for (const bool failing : {false, true})
    {
        SCOPED_TRACE(failing ? "the write fails" : "the write succeeds");
        // Opening a game writes the profile once; the write as the game closes is the second.
        GameScreenWorld world(failing ? FaultyFileIO::eFault::ShortWrite : FaultyFileIO::eFault::None, 2);
        CGameScreen& game = world.Open(GameScreenWorld::Packet(StandardGame));
        CPlayerProfileV1& profile = *world.registry->m_pPlayerProfile;
        // Set after the game has opened, so at first this mark exists in memory only. When the
        // write succeeds it comes back with the profile read from disk; when it fails, reading the
        // older file would lose it, so the profile in memory has to stay.
        profile.SetViewedScreenHelp("PauseOnlyInMemory");
        LogCapture log;
        world.Close(game);
        EXPECT_TRUE(profile.HasViewedScreenHelp("PauseOnlyInMemory"));
        EXPECT_EQ(log.Contains("stays as it is in memory"), failing);
    }
}

// A map's random entrances come from the game's seed: the same seed plays them again, another
// seed changes them.
TEST(GameScreenSetup, ARandomModifiersEntrancesFollowTheGamesSeed)
{
    // Plays a whole game in a world of its own for each call, so equal results can come only from
    // the seed and not from state left by an earlier call.
    const auto entrances = [](uint32_t seed)
    {
        GameScreenWorld world;
        SGameScreenPacket packet = GameScreenWorld::Packet(StandardGame);
        packet.mapName = "RandomMap";
        packet.gameSeed = seed;
        CGameScreen& game = world.Open(packet);
        std::vector<int32_t> picked;
        // Never added to the game: it only gives the spawn event something to carry.
        CPuffet puffet(nullptr, 0.0f, 0.0f);
        CPuffetSpawnedEvent spawned(&puffet);
        bool consumed = false;
        // Each spawn event makes the path manager settle on an entrance, noted straight after. Two
        // seeds could easily agree on a single pick, but hardly on a run of 24.
        for (int i = 0; i < 24; ++i)
        {
            world.registry->m_pPathManager->HandleEvent(&spawned, consumed);
            picked.push_back(world.registry->m_pPathManager->GetSpawnIndex());
        }
        world.Close(game);
        return picked;
    };
    EXPECT_EQ(entrances(7), entrances(7));
    EXPECT_NE(entrances(7), entrances(8));
}

// A game started from a packet the menus finalised plays as they chose: the classic set less the
// map rules' locked towers may be built, and a won mastery game with Reverse and Classic writes
// their medals under the mastery key.
TEST(GameScreenSetup, AFinalisedPacketGivesItsTowersAndItsMedals)
{
    GameScreenWorld world;
    std::unique_ptr<SGameScreenPacket> packet =
        MakeNewGamePacket({.mapName = "TestMap", .difficulty = EasyDifficulty});
    FinaliseNewGamePacket(*packet, false, true, true, world.registry.get());
    // Switched on after the packet was finalised, so the towers were chosen without regard to
    // mastery; it decides the key that the medals are written under.
    packet->masteryEnabled = true;
    ASSERT_TRUE(packet->allowedTowers);
    CGameScreen& game = world.Open(*packet);
    // The two sets are exact opposites: a tower's bit is set in one or the other, never in both.
    // If only bits 0 and 2 were allowed, every other bit would be locked.
    EXPECT_EQ(game.GetGameRules()->LockedTowers, ~*packet->allowedTowers);
    // No allowed tower may lie outside the classic set. The set may be smaller than that, since
    // the map's rules can lock some of its towers too.
    EXPECT_EQ(*packet->allowedTowers & ~ClassicTowers, 0u);

    game.WinGame();
    const SMapProgress* mastery = world.registry->m_pPlayerProfile->GetMapProgress("TestMap_mastery");
    ASSERT_NE(mastery, nullptr);
    EXPECT_EQ(mastery->GetMedals(),
              SMapProgress::EasyMedal | SMapProgress::ReverseMedal | SMapProgress::ClassicMedal);
    // The win must leave the ordinary record of the map untouched, so that mastery medals do not
    // appear as medals of the normal game.
    EXPECT_EQ(world.registry->m_pPlayerProfile->GetMapProgress("TestMap"), nullptr);
    world.Close(game);
}
