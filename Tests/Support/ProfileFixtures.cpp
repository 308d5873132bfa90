/*
 * Fills player profiles for tests and turns them into save files. The mid and live profiles start
 * from the new one and change some fields, while the late one starts from bare defaults and sets
 * its own version. WriteLaunchProfile runs a profile through the game's own save code in a private
 * registry and copies the resulting file into the caller's folder. StageProfileBytes instead reads
 * a save file from the test data. The times are constants, so the Make functions give the same
 * values on each run.
 */
#include "Support/ProfileFixtures.h"
#include "Support/ProfileRegistry.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <fstream>
#include <iterator>

namespace
{
// The date is fixed rather than taken from the clock, so a saved profile does not change from run
// to run. Several times in the mid and late profiles lie close to it.
void SetVersion(SPlayerProfileData& profile)
{
    profile.VersionMajor = 0;
    profile.VersionMinor = 1;
    profile.VersionPatch = 0;
    profile.DateTime = 1'700'000'000;
    profile.LanguageCode = "en";
}
} // namespace

void MakeNewProfile(SPlayerProfileData& profile)
{
    // Replaces the whole profile, so nothing the caller had set before remains.
    profile = SPlayerProfileData();
    SetVersion(profile);
    // The 100 is the first step of the test pack's rank table, {100, 200, 300}.
    profile.RankProgress = {0.0, 0.0, 100.0};
}

void MakeMidProfile(SPlayerProfileData& profile)
{
    MakeNewProfile(profile);
    profile.Rank = 2;
    // Rank 2 goes with the second step of the test pack's table, 200.
    profile.RankProgress = {150.5, 0.0, 200.0};
    profile.ZedezoMoney = 2350;
    profile.Tokens = 40;
    profile.MusicOn = false;
    // The second value is in milliseconds and lies 10,000 seconds before DateTime, which is in
    // seconds.
    profile.Timers = {true, 1'699'990'000'000, 9'876'543};
    profile.UnlockedTowers = {{"ZodaZuzeve", true}, {"TackTower", true}, {"SniperZedezo", true}};
    profile.UnlockedTowerLevelSeen = {{"ZodaZuzeve", {1, 0}}};
    profile.TowerXP = {{"ZodaZuzeve", 310.5f}, {"TackTower", 42.0f}};
    profile.TowerUnlockPopCount = {{"BombTower", 700}};
    profile.TotalPuffetsPopped = 5120;
    profile.TotalLeadPuffetsPopped = 12;
    profile.TotalTokensEarned = 40;
    profile.Achievements = {{"ZLT5_Popped", 51.2f}};
    profile.ViewedScreenHelp = {"TrackSelect", "Upgrades"};
    profile.TipsSeen = 0x7;
    profile.GamePlaysSinceAd = 3;
    profile.UsedQuickPlay = true;
    // The fields not named here keep their defaults, unlike the late profile's entry for the same
    // map, which is filled by position.
    profile.MapProgress["zedezo_lane"] = {.HasBronze = true, .HighestRound = 40};
    profile.Chest = {1'699'999'000, 2, 2};
    profile.QuestProgress = {{"PopRed", false, 19'676, 120}, {"EarnMM", true, 19'676, 500}};
}

void MakeLateProfile(SPlayerProfileData& profile)
{
    // MakeNewProfile is not used here, because the version, date and language all differ from the
    // ones it sets.
    profile = SPlayerProfileData();
    profile.VersionMajor = 1;
    profile.VersionMinor = 2;
    profile.VersionPatch = 3;
    profile.DateTime = 1'700'000'000;
    profile.LanguageCode = "de";

    profile.Rank = 4;
    // The test pack's table has three steps, so rank 4 lies past its end and takes the constant
    // for ranks beyond the table.
    profile.RankProgress = {9700.5, 0.0, CPlayerProfileV1::RankXPBeyondTable};
    profile.ZedezoMoney = 4'294'967'295; // the most it holds
    // The largest unsigned 64-bit value, which a detour through a signed or floating-point number
    // would not keep. The u suffix is needed as the literal fits no signed 64-bit type.
    profile.Tokens = 18'446'744'073'709'551'615u;
    profile.RewardZedezoMoneyMultiplier = 2;
    // Two days (172,800 seconds) after DateTime, so the multiplier is still running at the
    // profile's own date.
    profile.RewardZedezoMoneyMultiplierEnd = 1'700'172'800;
    // Sets the highest and the lowest of 64 bits, so cutting the value to 32 bits would lose one
    // of them.
    profile.SpecialItems = 0x8000'0000'0000'0001u;

    profile.MusicOn = false;
    profile.SFXOn = false;
    profile.ShowHints = false;
    profile.AutoRoundOn = true;
    profile.EveryplayOn = false;
    profile.ControlScheme = true;
    profile.BypassRanks = true;
    profile.UnlockAll = true;
    // A negative value, so the sign has to survive saving and loading.
    profile.DebugTime = -3'600'000;
    profile.Timers = {true, 1'699'000'000'000, 86'400'000};

    // BombTower is present but false, which differs from having no entry at all.
    profile.UnlockedTowers = {{"ZodaZuzeve", true}, {"BombTower", false}, {"FutureTower", true}};
    profile.UnlockedLevel4Upgrades = {"ZodaZuzeve", "TackTower"};
    profile.UnlockedTowerLevelUps = {{"ZodaZuzeve", 0x11}, {"SniperZedezo", 0xFF}};
    profile.UnlockedTowerLevelSeen = {{"ZodaZuzeve", {1, 4}}, {"FutureTower", {2, 0}}};
    profile.TowerXP = {{"ZodaZuzeve", 12000.25f}, {"MeerkatSpy", 0.5f}};
    profile.TowerUnlockPopCount = {{"VuduzuVod", 65'000}};
    profile.TowerInventory = {{"MeerkatSpy", 3}, {"MeerkatSpyPro", 1}};
    profile.ViewedAgents = {"MeerkatSpy"};
    profile.pendingLevelUpTower = TowerType::SniperZedezo;

    // Above 4,294,967,295, so it does not fit in 32 bits.
    profile.TotalPuffetsPopped = 9'000'000'000;
    profile.TotalDIVAdPopped = 7;
    profile.TotalDOZsPopped = 8;
    profile.TotalDADEsPopped = 9;
    profile.TotalLeadPuffetsPopped = 1000;
    profile.TotalCeramicPuffetsPopped = 2000;
    profile.TotalCamoPuffetsPopped = 3000;
    profile.TotalTokensEarned = 4242;
    profile.Achievements = {{"ZLT5_Popped", 100.0f}, {"ZLT5_PerfectWeek", 99.5f}};
    profile.ViewedAchievementUnlocks = {"ZLT5_Popped"};

    profile.PremiumUpgrades = {"zlt5doublecashmode", "zlt5skin_gold"};
    profile.PremiumProducts = {"zlt5doublecashmode", "zlt5tokenpack"};
    profile.Subscriptions = {{"zlt5doublecash_sub", 1'702'000'000'000}};
    // The time is in milliseconds and lies exactly one day before DateTime.
    profile.FakeSubscriptionArray = {{1, 29, 1'699'913'600'000}};

    profile.Specialties = {{"SpecialtyLand.json", 4}, {"SpecialtySea.json", 1}};
    profile.ActiveSpecialties = {"SpecialtyLand.json"};
    profile.LabItems = {"StartingLives", "DoublePierce"};
    profile.LabXP = {{"StartingLives", 75.5f}};
    profile.Mastery = {true, 5};

    profile.ViewedScreenHelp = {"CloudPrompt", "TrackSelect"};
    profile.ViewedGenericUnlocks = {"Sandbox"};
    profile.ViewedMapUnlocks = {"z_factor"};
    profile.ViewedTowerUnlocks = {"LOC_BombTower_TOWER"};
    profile.ViewedEventInfo = {"boss_1", "boss_1_ended"};
    profile.TipsSeen = 0xFFFFF;
    profile.GamePlaysSinceAd = 11;
    profile.LastCloudSavePromptTime = 86'000;
    profile.PromotionShowCounts = {{"starter_pack", 2}};

    profile.UsedQuickPlay = true;
    profile.HasPushedChallengeButton = true;
    profile.SandboxUnlocked = true;
    profile.FastTrackUnlocked = true;
    profile.FastTrackActive = true;

    profile.MapProgress["zedezo_lane"] = {true, true, true, true, true, true, 120, 3};
    profile.MapProgress["zedezo_lane_coop"] = {.HasSilver = true, .HighestRound = 60, .DifficultyLevel = 1};
    profile.Missions = {{3, 17}, {"mission_pops"}};

    profile.Bosses = {"boss_1", 1'699'999'000'000, 1'699'999'500'000, 2, 1};
    profile.Puffetvasion = {{"prize_a", "prize_a"}, "invasion_2", 1'699'998'000'000, 5, 2, 30, 42};
    profile.Odyssey = {"odyssey_7",
                       true,
                       2,
                       {3, 1, 0},
                       80,
                       1,
                       true,
                       12345,
                       1'699'900'000,
                       4,
                       true,
                       "tracks_7",
                       {"zedezo_lane", "z_factor"}};
    profile.OdysseysCompleted = {"odyssey_1", "odyssey_2"};
    profile.PuffetHunt = {"hunt_3", 2, 90'000};
    profile.LastCollectibleEventPopup = "collect_5";
    profile.CollectibleEvent = {25, 2, 3, 80'000, 83'600, {"zedezo_lane"}, 19'676};
    profile.LastPreferredZedezoEventPopup = "preferred_1";
    profile.LastZedezoTeamEventPopup = "team_1";
    profile.CurrentTheCrucibleEvent = "crucible_2";
    profile.LastCompletedTheCrucibleEvent = "crucible_1";
    profile.LastCompletedTheCrucibleEventCycle = 4;
    profile.CurrentMixNMatchEvent = "mix_2";
    profile.LastCompletedMixNMatchEvent = "mix_1";
    profile.LastCompletedMixNMatchEventCycle = 6;
    profile.LastCompletedPreferredZedezoEvent = "preferred_0";
    profile.LastCompletedPreferredZedezoEventCycle = 2;
    profile.LastCompletedZedezoTeamEvent = "team_0";
    profile.LastCompletedZedezoTeamEventCycle = 3;
    profile.Chest = {87'000, 6, 13};
    // Gives the same values to each difficulty, so the code does not depend on how many there are.
    for (auto& difficulty : profile.DailyChallenge.Difficulties)
        difficulty = {true, 777, true, 6, 2};
    profile.DailyChallenge.LastTime = 1'700'006'400;
    profile.DailyChallenge.TotalEver = 31;
    profile.QuestProgress = {{"PopRed", true, 19'675, 300}};
}

void MakeLiveProfile(SPlayerProfileData& profile)
{
    // Supplies the version, date and language; the rank progress it sets is for the test pack's
    // table and is replaced below.
    MakeNewProfile(profile);
    profile.Rank = 26;
    // The shipped rank table's 26th step.
    profile.RankProgress = {12'000.0, 0.0, 59'300.0};
    profile.ZedezoMoney = 20'000;
    profile.Tokens = 200;
    // Sets every bit, where the late profile sets only the low 20.
    profile.TipsSeen = ~0u;
    // Each with the experience of its first three levels on both paths, those level-ups taken and
    // seen, and the fourth levels its rank opens.
    const struct
    {
        const char* name;
        float xp;
    } towers[] = {{"ZodaZuzeve", 1500.0f}, {"TackTower", 1500.0f}, {"SniperZedezo", 1500.0f}, {"BombTower", 2200.0f}};
    for (const auto& tower : towers)
    {
        profile.UnlockedTowers[tower.name] = true;
        profile.TowerXP[tower.name] = tower.xp;
        // One half byte for each path, with a bit for each level-up: 0x7 is the first three, so
        // 0x77 is three on both paths.
        profile.UnlockedTowerLevelUps[tower.name] = 0x77;
        profile.UnlockedTowerLevelSeen[tower.name] = {3, 3};
        // The list is empty after MakeNewProfile, so each tower goes in once.
        profile.UnlockedLevel4Upgrades.push_back(tower.name);
    }
}

void WriteLaunchProfile(const TempFolder& folder, const SPlayerProfileData& profile)
{
    // This registry has a temporary folder of its own, so the save does not touch the caller's.
    // Building and destroying it also resets the shared specials manager, so call this before
    // making a ProfileRegistry that the test goes on using.
    ProfileRegistry player;
    // Assigning through the base type replaces the saved data alone and leaves the rest of the
    // player object as the registry set it up.
    static_cast<SPlayerProfileData&>(player.Profile()) = profile;
    // ADD_FAILURE marks the test as failed but does not return, so the copy below is still
    // attempted.
    if (!player.Profile().InternalSave(player.t.io.get(), true, true))
        ADD_FAILURE() << "the launch profile was not saved";
    folder.Write(TestFileIO::DocumentFolder() + "Profile.save",
                 player.t.folder.Read(TestFileIO::DocumentFolder() + "Profile.save"));
}

void WriteLiveLaunchProfile(const TempFolder& folder)
{
    SPlayerProfileData player;
    MakeLiveProfile(player);
    WriteLaunchProfile(folder, player);
}

std::string TestPackFolder()
{
    return SKYRALLY_TEST_PACK_DIR;
}

std::string StageProfileBytes(const std::string& stage)
{
    // Reads the bytes without any text conversion. A file that cannot be opened gives an empty
    // string.
    std::ifstream in(SKYRALLY_TEST_DATA_DIR "/Profiles/" + stage + "/Profile.save", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
