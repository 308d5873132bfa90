#include "Game/Managers/OdysseyManager.h"
#include "BuildPaths.h"
#include "Game/Factories/GameRuleFactory.h"
#include "Game/Factories/LabFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/LogCapture.h"
#include "Support/OdysseyWorld.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

using namespace json_spirit;

namespace
{
constexpr int64_t OdysseyDayMs = 86'400'000;

// An odyssey event whose path 0 has four maps, path 1 two and path 2 three.
mObject FourMapDefinition()
{
    return OdysseyDefinition("zedezo_lane", {{"p0_b", "p0_c", "p0_d"}, {"p1_a"}, {"p1_b", "p2_a"}});
}

// The odyssey of the event "week_a" started, path 0 chosen.
void StartEventOdyssey(OdysseyWorld& w, const mObject& definition = FourMapDefinition())
{
    w.Events(mArray{OdysseyEventJson("week_a", definition)});
    w.odyssey.StartNewOdyssey();
    w.odyssey.SelectPath(0);
}
} // namespace

// Each win moves the path on; the fourth of four completes it, and only the map before the last
// is the last map still to play.
TEST(OdysseyManager, ProgressThroughAFourMapPath)
{
    OdysseyWorld w;
    StartEventOdyssey(w);
    ASSERT_TRUE(w.odyssey.Loaded);
    EXPECT_EQ(w.odyssey.CurrentID, "week_a");
    EXPECT_EQ(w.odyssey.Health, 200);
    w.odyssey.AdvanceProgress(); // the player starts the path
    EXPECT_EQ(w.odyssey.Status, OdysseyInProgress);
    EXPECT_EQ(w.odyssey.Progress[0], 0);
    struct SStep
    {
        int32_t progress;
        eOdysseyStatus status;
        bool last;
    };
    EXPECT_FALSE(w.odyssey.IsOnLastMapOfPath());
    for (const SStep& step : {SStep{1, OdysseyInProgress, false}, SStep{2, OdysseyInProgress, false},
                              SStep{3, OdysseyInProgress, true}, SStep{4, OdysseyPathComplete, false}})
    {
        SCOPED_TRACE(step.progress);
        w.odyssey.AdvanceProgress();
        EXPECT_EQ(w.odyssey.Progress[0], step.progress);
        EXPECT_EQ(w.odyssey.Status, step.status);
        EXPECT_EQ(w.odyssey.IsOnLastMapOfPath(), step.last);
        EXPECT_EQ(w.world.Profile().Odyssey.Progress[0], step.progress);
        EXPECT_EQ(w.world.Profile().Odyssey.Status, step.status);
    }
    // Past the last map no game starts.
    LogCapture log;
    EXPECT_EQ(w.odyssey.CreateGamePacket(), nullptr);
    EXPECT_TRUE(log.Contains("BuildGamePacket: path 0 has no map at 4; no game starts"));

    w.odyssey.AwardCompletionRewards();
    EXPECT_EQ(w.odyssey.Status, OdysseyRewardsAwarded);
    w.odyssey.AdvanceProgress();
    EXPECT_EQ(w.odyssey.Status, OdysseyRewardsAwarded);
    EXPECT_EQ(w.odyssey.Progress[0], 5);
}

// The packet of the current map: the four files, the path's rules and difficulty, and a resume
// while "Odyssey.save" is there.
TEST(OdysseyManager, TheCurrentMapsPacket)
{
    OdysseyWorld w;
    mObject definition = FourMapDefinition();
    definition["Paths"].get_array()[1].get_obj()["AdditionalRules"] =
        mObject{{"Rules", mObject{{"TargetRound", 6}}}};
    definition["Paths"].get_array()[1].get_obj()["MapInfo"] = mArray{OdysseyMapEntry("p1_a", "Hard")};
    StartEventOdyssey(w, definition);
    w.odyssey.SelectPath(1);
    std::unique_ptr<SGameScreenPacket> packet(w.odyssey.CreateGamePacket());
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->mapName, "zedezo_lane");
    EXPECT_EQ(packet->difficulty, MediumDifficulty); // the path's
    EXPECT_EQ(packet->modeFiles, (std::vector<std::string>{"Default/Default.mode", "Difficulty/Medium.mode",
                                                           "Maps/zedezo_lane.mode", "Modes/Odyssey.mode"}));
    EXPECT_EQ(packet->additionalRules.at("Rules").get_obj().at("TargetRound").get_int(), 6);
    EXPECT_TRUE(packet->isNewGame);

    w.odyssey.AdvanceProgress();
    w.odyssey.AdvanceProgress();
    w.world.t.folder.Write(TestFileIO::DocumentFolder() + CGameProfile::GetSaveFileName(OdysseyGame), "{}");
    packet.reset(w.odyssey.CreateGamePacket());
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->mapName, "p1_a");
    EXPECT_EQ(packet->difficulty, HardDifficulty); // the map's own
    EXPECT_FALSE(packet->isNewGame);
}

// At exactly a day left the warning waits; a millisecond less and it shows. The hours left count
// the hour under way.
TEST(OdysseyManager, ExpiryWarningAndHoursLeft)
{
    OdysseyWorld w;
    StartEventOdyssey(w);
    w.odyssey.AdvanceProgress();
    const int64_t now = w.world.clock.serverTimeMs;
    struct SExpiry
    {
        int64_t left;
        bool warned;
    };
    for (const SExpiry& c : {SExpiry{OdysseyDayMs, false}, SExpiry{OdysseyDayMs - 1, true}, SExpiry{0, true},
                             SExpiry{-1, false}})
    {
        SCOPED_TRACE(c.left);
        w.odyssey.EndTime = now + c.left;
        EXPECT_EQ(w.odyssey.IsAboutToExpire(), c.warned);
    }
    w.odyssey.EndTime = now + 1000;
    w.odyssey.Status = OdysseyNotStarted;
    EXPECT_FALSE(w.odyssey.IsAboutToExpire()) << "only a path under way is warned of";

    struct SHours
    {
        int64_t left;
        int32_t shown;
    };
    for (const SHours& c :
         {SHours{1'800'000, 1}, SHours{3'600'000, 2}, SHours{3'599'999, 1}, SHours{OdysseyDayMs, 25}})
    {
        SCOPED_TRACE(c.left);
        w.odyssey.EndTime = now + c.left;
        EXPECT_EQ(w.odyssey.GetHoursLeftText(), StringHelper::FormatDataPattern(w.Text(328), c.shown));
    }
    EXPECT_NE(w.Text(328).find("%d"), std::string::npos);
    w.odyssey.EndTime = now - 1;
    EXPECT_EQ(w.odyssey.GetTimeLeftText(), w.world.texts->GetText("LOC_ODYSSEY_EXPIRED"));
}

// The icon of each total by its size.
TEST(OdysseyManager, RewardIconsBySize)
{
    struct SCase
    {
        int32_t money;
        int32_t tokens;
        int32_t agents;
        std::vector<std::string> icons;
    };
    const SCase cases[] = {
        {499,
         1,
         2,
         {"rewards_easy_mm.json", "$499", "rewards_easy_tokens.json", "1", "rewards_easy_agents.json", "x2"}},
        {500,
         2,
         3,
         {"reward_medium_mm.json", "$500", "reward_medium_tokens.json", "2", "reward_medium_agents.json",
          "x3"}},
        {1499,
         3,
         4,
         {"reward_medium_mm.json", "$1499", "reward_medium_tokens.json", "3", "reward_medium_agents.json",
          "x4"}},
        {1500,
         4,
         5,
         {"reward_hard_mm.json", "$1500", "reward_hard_tokens.json", "4", "reward_hard_agents.json", "x5"}},
        {0, 0, 1, {"rewards_easy_agents.json", "x1"}},
    };
    OdysseyWorld w;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.money);
        w.odyssey.MoneyTotal = c.money;
        w.odyssey.TokensTotal = c.tokens;
        w.odyssey.AgentCount = c.agents;
        EXPECT_EQ(w.odyssey.GetRewardIconList(), c.icons);
    }
}

// With every ignore flag the totals are the path reward times its multipliers (0 gives 0); the map
// rewards, when counted, are those of each map's files; an agent that names no tower counts for
// nothing and is not granted.
TEST(OdysseyManager, PathRewardTotals)
{
    OdysseyWorld w(true);
    mObject definition = OdysseyDefinition("zedezo_lane", {{"z_factor", "twin_brook"}});
    definition["Paths"].get_array()[0].get_obj()["CompletionReward"] =
        mObject{{"ZedezoMoney", 100},
                {"ZedezoMoneyMultiplier", 3},
                {"Tokens", 2},
                {"TokensMultiplier", 0},
                {"XP", 5},
                {"XPMultiplier", 2},
                {"TokensIgnoreMapRewards", true},
                {"Agents", mArray{mObject{{"Type", "ZodaZuzeve"}, {"Amount", 2}},
                                  mObject{{"Type", "NoSuchTower"}, {"Amount", 4}}}},
                {"Towers", mArray{mObject{{"Type", "BombTower"}, {"Amount", 1}}}}};
    StartEventOdyssey(w, definition);
    EXPECT_EQ(w.odyssey.MoneyTotal, 300);
    EXPECT_EQ(w.odyssey.TokensTotal, 0);
    EXPECT_EQ(w.odyssey.XPTotal, 10);
    EXPECT_EQ(w.odyssey.AgentCount, 2);
    EXPECT_EQ(w.odyssey.TowerCount, 1);

    // Counting the maps' own money: what each map's files pay.
    definition["Paths"]
        .get_array()[0]
        .get_obj()["CompletionReward"]
        .get_obj()["ZedezoMoneyIgnoreMapRewards"] = false;
    OdysseyWorld counted(true);
    StartEventOdyssey(counted, definition);
    uint32_t maps = 0;
    for (const char* map : {"zedezo_lane", "z_factor", "twin_brook"})
        maps += GetZedezoMoneyRewardForMode(
            &counted.world.registry,
            {"Default/Default.mode", "Difficulty/Easy.mode", std::string("Maps/") + map + ".mode"});
    EXPECT_GT(maps, 0u);
    EXPECT_EQ(counted.odyssey.MoneyTotal, static_cast<int32_t>((maps + 100) * 3));

    CPlayerProfileV1& profile = w.world.Profile();
    const uint32_t moneyBefore = profile.ZedezoMoney;
    w.odyssey.AdvanceProgress();
    for (int32_t i = 0; i < 3; ++i)
        w.odyssey.AdvanceProgress();
    ASSERT_EQ(w.odyssey.Status, OdysseyPathComplete);
    AnalyticsRecorder analytics;
    w.odyssey.AwardCompletionRewards();
    EXPECT_EQ(profile.ZedezoMoney, moneyBefore + 300);
    EXPECT_EQ(profile.GetTowerInventoryCount(TowerType::ZodaZuzeve), 2u);
    EXPECT_EQ(profile.GetTowerInventoryCount(TowerType::BombTower), 1u);
    ASSERT_EQ(analytics.queuedEvents.size(), 1u);
    const SAnalyticsEvent& event = analytics.queuedEvents.front();
    EXPECT_EQ(event.name, "OdysseyComplete");
    EXPECT_EQ(event.parameters.at("Odyssey"), "week_a");
    EXPECT_EQ(event.parameters.at("Path"), "0");
    EXPECT_EQ(event.parameters.at("Progress"), "3");
    EXPECT_EQ(event.parameters.at("LivesLeft"), "200");
    EXPECT_EQ(event.parameters.at("SessionCount"), "1");
    w.odyssey.AwardCompletionRewards();
    EXPECT_EQ(profile.ZedezoMoney, moneyBefore + 300) << "granted once";
}

// A new odyssey is offered from rank 20 while the loaded one is not the profile's.
TEST(OdysseyManager, NewOdysseyAvailability)
{
    OdysseyWorld w;
    w.world.Profile().Rank = 19;
    EXPECT_FALSE(w.odyssey.IsNewOdysseyAvailable());
    w.Events(mArray{OdysseyEventJson("week_a", FourMapDefinition())});
    ASSERT_TRUE(w.odyssey.LoadActiveOdyssey());
    EXPECT_FALSE(w.odyssey.IsNewOdysseyAvailable()) << "below rank 20 even with one loaded";
    w.world.Profile().Rank = 20;
    EXPECT_TRUE(w.odyssey.IsNewOdysseyAvailable());
    w.odyssey.StartNewOdyssey();
    EXPECT_FALSE(w.odyssey.IsNewOdysseyAvailable());
    OdysseyWorld empty;
    EXPECT_TRUE(empty.odyssey.IsNewOdysseyAvailable()) << "nothing loaded";
}

// Without an event the week's generated odyssey starts; an event loaded after it saves "WasRandom"
// false, so the profile then restores the event's odyssey by its id.
TEST(OdysseyManager, StartSaveAndRestore)
{
    ScopedTimeZone pinned("UTC");
    OdysseyWorld w;
    LogCapture log;
    w.odyssey.StartNewOdyssey();
    EXPECT_TRUE(log.Contains("No active odysseys were found in event list"));
    EXPECT_EQ(w.odyssey.CurrentID, "generated_127");
    EXPECT_EQ(w.odyssey.StartTime, w.world.clock.serverTimeMs / 1000);
    w.odyssey.SelectPath(2);
    const SOdysseyRecord& record = w.world.Profile().Odyssey;
    EXPECT_TRUE(record.InProgress);
    EXPECT_TRUE(record.WasRandom);
    EXPECT_EQ(record.RandomSeed, 127);
    EXPECT_EQ(record.Health, 100);

    // A fresh manager rebuilds the same odyssey from the profile.
    {
        COdysseyManager restored;
        restored.SetSystemPointers(&w.world.registry);
        ASSERT_TRUE(restored.LoadOdysseyFromProfile());
        restored.RestoreProgressFromProfile();
        for (int32_t path = 0; path < 3; ++path)
            EXPECT_EQ(restored.Paths[static_cast<size_t>(path)].Maps.size(),
                      w.odyssey.Paths[static_cast<size_t>(path)].Maps.size());
        EXPECT_EQ(restored.Paths[2].Maps.back().MapName, w.odyssey.Paths[2].Maps.back().MapName);
        EXPECT_EQ(restored.PathIndex, 2);
        EXPECT_EQ(restored.Health, 100);
        EXPECT_EQ(restored.GetStartingLives(), 100);
        EXPECT_EQ(restored.SessionCount, 1);
    }

    w.Events(mArray{OdysseyEventJson("week_a", FourMapDefinition())});
    ASSERT_TRUE(w.odyssey.LoadActiveOdyssey());
    w.odyssey.SaveToProfile();
    EXPECT_FALSE(record.WasRandom);
    EXPECT_EQ(record.CurrentID, "week_a");
    COdysseyManager byId;
    byId.SetSystemPointers(&w.world.registry);
    ASSERT_TRUE(byId.LoadOdysseyFromProfile());
    EXPECT_EQ(byId.CurrentID, "week_a");
    EXPECT_EQ(byId.Paths[0].Maps.size(), 4u);

    // An id gone from the list loads nothing.
    w.Events(mArray());
    COdysseyManager gone;
    gone.SetSystemPointers(&w.world.registry);
    EXPECT_FALSE(gone.LoadOdysseyFromProfile());
    EXPECT_FALSE(gone.Loaded);
}

// A reset forgets the run and its saved map but keeps the loaded odyssey's end and sessions.
TEST(OdysseyManager, ResetKeepsTheLoadedOdyssey)
{
    OdysseyWorld w;
    StartEventOdyssey(w);
    w.odyssey.AdvanceProgress();
    w.odyssey.AdvanceProgress();
    w.odyssey.SessionCount = 3;
    const int64_t end = w.odyssey.GetEndTimeMs();
    const std::string save = TestFileIO::DocumentFolder() + CGameProfile::GetSaveFileName(OdysseyGame);
    w.world.t.folder.Write(save, "{}");
    AnalyticsRecorder analytics;
    w.odyssey.ResetOdyssey();
    EXPECT_FALSE(std::filesystem::exists(w.world.t.folder / save));
    EXPECT_EQ(w.odyssey.Status, OdysseyNotStarted);
    EXPECT_FALSE(w.odyssey.InProgress);
    EXPECT_TRUE(w.odyssey.Loaded);
    EXPECT_EQ(w.odyssey.GetEndTimeMs(), end);
    EXPECT_EQ(w.odyssey.SessionCount, 3);
    EXPECT_TRUE(w.odyssey.Paths[0].Maps.empty());
    const SOdysseyRecord& record = w.world.Profile().Odyssey;
    EXPECT_FALSE(record.InProgress);
    EXPECT_EQ(record.CurrentID, "");
    EXPECT_EQ(record.TracksId, "");
    EXPECT_TRUE(record.Tracks.empty());
    EXPECT_EQ(record.SessionCount, 3);
    EXPECT_FALSE(w.world.Profile().HasOdysseyInProgress());
}

// Expiry: another odyssey in the profile, or the end passed.
TEST(OdysseyManager, Expiry)
{
    OdysseyWorld w;
    LogCapture log;
    EXPECT_FALSE(w.odyssey.HasCurrentOdysseyExpired());
    EXPECT_TRUE(log.Contains("Checking odyssey expiry before its been loaded!!"));
    StartEventOdyssey(w);
    EXPECT_FALSE(w.odyssey.HasCurrentOdysseyExpired());
    w.world.Profile().Odyssey.CurrentID = "week_b";
    EXPECT_TRUE(w.odyssey.HasCurrentOdysseyExpired());
    w.world.Profile().Odyssey.CurrentID = "week_a";
    w.At("2026-01-12T00:00:01");
    EXPECT_TRUE(w.odyssey.HasCurrentOdysseyExpired());
}

// The lab's starting lives add their level's lives to the path's: none below the first threshold,
// the level's setup health from it on, and nothing while the item is not active.
TEST(OdysseyManager, StartingLivesTakeTheLabBonus)
{
    struct SCase
    {
        bool active;
        float experience;
        int32_t lives;
    };
    for (const SCase& c :
         {SCase{true, 0.0f, 150}, SCase{true, 1.0f, 155}, SCase{true, 4.5f, 165}, SCase{false, 4.5f, 150}})
    {
        SCOPED_TRACE(c.experience);
        OdysseyWorld w;
        std::ifstream shipped(std::string(SKYRALLY_SOURCE_DIR) +
                              "/Content/JSON/LabDefinitions/StartingLives.json");
        w.world.t.folder.Write(TestFileIO::AssetFolder() + CLabFactory::LabFolder + "StartingLives.json",
                               std::string(std::istreambuf_iterator<char>(shipped), {}));
        CLabFactory labs;
        labs.AssignServices(&w.world.registry, nullptr, w.world.t.io.get());
        w.world.registry.m_pLabFactory = &labs;
        CPlayerProfileV1& profile = w.world.Profile();
        profile.SetLabItemActive("StartingLives", c.active);
        profile.GetLabXP("StartingLives") = c.experience;
        StartEventOdyssey(w);
        w.odyssey.SelectPath(1);
        EXPECT_EQ(w.odyssey.GetStartingLives(), c.lives);
        EXPECT_EQ(w.odyssey.Health, c.lives);
        w.world.registry.m_pLabFactory = nullptr;
    }
}
