/*
 * Checks how a game in progress is written to Game.save and read back through CGameProfile, on a
 * simulated game whose files go to a temporary folder. The usual path fills a record and the live
 * towers, saves, clears the managers, loads into a fresh record and compares its ToJSON with the
 * object parsed from the file. Other tests write the file themselves, to see what Load refuses,
 * repairs, refunds or leaves out. The records of a test share one registry, so a load that
 * restores objects puts them into the same managers the save read from, and these have to be
 * cleared in between.
 */
#include "Game/Profile/GameProfile.h"

#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Support/LogCapture.h"
#include "Support/SimulatedGame.h"
#include "Support/TestFileIO.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/SaveFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace json_spirit;

namespace
{
// A game on the test pack's TestMap (its own TestTower stands at (100, 100); the lanes run along
// y = 160 and x = 240), with its documents in a temporary folder.
class GameSaveTest : public testing::Test
{
protected:
    GameSaveTest()
    {
        record.m_GameType = StandardGame;
        record.m_MapName = "TestMap";
    }

    CGameSystemPointers& Registry() { return sim.Game().Registry(); }
    CTowerManager& Towers() { return *Registry().m_pTowerManager; }
    CBaseFileIO* FileIO() { return Registry().m_pFileIO; }

    // Places through the game's own rules, then looks the tower up by its exact position. A
    // refused spot fails the expectation with the game's reason and gives nullptr, which the
    // callers assert on.
    CBaseTower* Place(const CVec2& spot)
    {
        std::string refusal;
        EXPECT_TRUE(sim.Game().PlaceTower("TestTower", spot, refusal)) << refusal;
        for (CBaseTower* tower : Towers().GetLiveTowers())
            if (tower->GetXY() == spot)
                return tower;
        return nullptr;
    }

    std::string Path(const std::string& name) const { return files.DocumentFolder() + name; }
    bool Exists(const std::string& name) const { return files.folder.Exists(Path(name)); }
    std::string Bytes(const std::string& name) const { return files.folder.Read(Path(name)); }
    // Writes the bytes as they are, without the wrapping CSaveFile adds, for damaged files and
    // leftovers.
    void Put(const std::string& name, const std::string& bytes) const
    {
        files.folder.Write(Path(name), bytes);
    }
    // A save file holding the object, written as the game writes one.
    void PutSave(const mObject& object, const std::string& name = "Game.save")
    {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_EQ(CSaveFile(FileIO(), name).Write(mValue(object)).status, FILEIO_SUCCESS);
    }
    mObject Saved(const std::string& name = "Game.save") const
    {
        std::string bytes = Bytes(name);
        mValue value;
        // The parser takes a pointer to mutable bytes, which is why the string above is a local,
        // non-const copy.
        CJSONWrapper(nullptr).ParseJSONData(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), value,
                                            true);
        // Content that is not an object gives an empty one, so a later at() on it throws.
        return value.type() == obj_type ? value.get_obj() : mObject();
    }
    // A minimal save of a Standard game on TestMap with the towers given.
    static mObject SaveWithTowers(mArray towers)
    {
        // The cash of 100 is the base of the refund sums in the tests below, and the zero
        // MapOffset leaves positions as written.
        return {{"GameType", "Standard"},     {"Mode", "Standard"}, {"Difficulty", "Easy"},
                {"Level", "TestMap"},         {"Cash", 100},        {"MapOffset", mArray{0, 0}},
                {"Towers", std::move(towers)}};
    }

    TestFileIO files; // first: the game's documents go to its folder
    CSimulatedGame sim = CSimulatedGame::OnTestMap("1R@0/0");
    // Has to stay below sim: its initialiser calls Registry(), which reaches into the simulated
    // game.
    CGameProfile record{&Registry(), 0};
};

// Takes its argument by value, so the caller's object keeps its towers.
mObject WithoutTowers(mObject object)
{
    object.erase("Towers");
    return object;
}
} // namespace

// Every key comes back: the record's header and each tower's state (aimed, tinted, timed and
// made by a task, upgraded on either path), saved again to the same object. Without objects the header alone
// is read.
TEST_F(GameSaveTest, ARoundTripReproducesEverySavedKey)
{
    ASSERT_TRUE(sim.Ready());
    CBaseTower* aimed = Place({265.0f, 45.0f});
    CBaseTower* tinted = Place({350.0f, 250.0f});
    CBaseTower* timed = Place({150.0f, 250.0f});
    ASSERT_TRUE(aimed && tinted && timed);
    // Each tower carries a different part of the state, so a key lost for one kind of tower shows
    // up in the comparison of the whole objects.
    aimed->SetPopCount(37);
    aimed->SetTargetMode(TargetMode::Strong);
    aimed->m_Age = 6;
    aimed->SetTargetPosition(300.0f, 120.5f);
    tinted->m_Colour = CRGBA(255, 0, 64, 200);
    tinted->m_IsInCrucible = true;
    timed->SetLifetime(12.25f);
    timed->m_CanUpgradeInMenu = false;
    ASSERT_TRUE(Towers().UpgradeTower(aimed, 0, false));
    ASSERT_TRUE(Towers().UpgradeTower(tinted, 1, false));
    // Level with A upgraded last, the other way round from the loader's order.
    ASSERT_TRUE(Towers().UpgradeTower(timed, 1, false));
    ASSERT_TRUE(Towers().UpgradeTower(timed, 0, false));
    record.m_Mode = CGameProfile::Deflation;
    record.m_Difficulty = ZarodazezeDifficulty;
    record.m_MissionId = "7";
    record.m_MissionLocId = "LOC_7";
    record.m_AllowedTowers = 0xFFFFFF000000u;
    record.m_FastTrackEnabled = record.m_ReverseEnabled = record.m_ClassicEnabled = record.m_Mastery = true;
    record.m_MasteryLevel = 2;
    record.m_CollectibleEventID = "shells";
    record.m_CollectibleReward = 3;
    record.m_CollectibleStartDay = 11;
    record.m_Hunt = {"hunt", 0x20000, 9, 2, 50, 1.5f, 4.0f, TowerType::MeerkatSpy, 600, R"({"Rules":{}})"};
    *record.GetPreferredZedezoInfo() = CPreferredZedezoInfo("pz", 3);
    *record.GetMixNMatchInfo() = CMixNMatchInfo("mm", 1);
    record.m_PreferredZedezoRewardConditionsMet = true;
    record.m_Health = 42;
    record.m_Cash = 1234.5;
    record.m_CurrentRound = 17;
    record.m_TimePlayed = 321.75;
    record.m_TowerBoostUsed = record.m_PuffetScramblerUsed = true;
    record.m_Inventory = {{TowerType::TestTower, 2}};

    ASSERT_TRUE(record.Save());
    const mObject saved = Saved();
    ASSERT_EQ(saved.at("Towers").get_array().size(), 4u) << "the map's own tower and the three placed";
    EXPECT_EQ(saved.at("Mode").get_str(), "Deflation");

    // The old towers would otherwise still stand on their spots when the load puts the saved ones
    // there.
    Towers().Clear();
    CGameProfile resumed(&Registry(), 0);
    ASSERT_TRUE(resumed.Load(StandardGame, true));
    EXPECT_EQ(Towers().GetLiveTowers().size(), 4u);
    // Comparing whole objects covers each saved key, those of the towers included, without naming
    // them one by one.
    EXPECT_EQ(resumed.ToJSON(), saved);
    // Levels are summed so that the order of the restored towers does not matter. Path A has 1
    // from the aimed and 1 from the timed tower, path B 1 from the tinted and 1 from the timed
    // one; the map's own tower adds none. Only the timed tower has a level on both paths, and its
    // last upgrade was on path 0.
    uint32_t levelsA = 0, levelsB = 0;
    for (const CBaseTower* tower : Towers().GetLiveTowers())
    {
        levelsA += tower->GetUpgradeLevel(0);
        levelsB += tower->GetUpgradeLevel(1);
        if (tower->GetUpgradeLevel(0) == 1 && tower->GetUpgradeLevel(1) == 1)
        {
            EXPECT_EQ(tower->m_LastUpgradedPath, 0);
        }
    }
    EXPECT_EQ(levelsA, 2u);
    EXPECT_EQ(levelsB, 2u);
    EXPECT_EQ(resumed.GetMixNMatchInfo()->eventID, "mm");

    Towers().Clear();
    CGameProfile peeked(&Registry(), 0);
    // With false the header is read and no tower is made, so the towers are taken out of both
    // sides before comparing.
    ASSERT_TRUE(peeked.Load(StandardGame, false));
    EXPECT_TRUE(Towers().GetLiveTowers().empty());
    EXPECT_EQ(WithoutTowers(peeked.ToJSON()), WithoutTowers(saved));
}

// A tower's aircraft keep their flight: pattern, distance, mode, position, target and patrol.
TEST_F(GameSaveTest, ATowersAircraftComeBackWhereTheyFlew)
{
    ASSERT_TRUE(sim.Ready());
    // Removes the map's own tower, so that the pad is the only one saved.
    Towers().Clear();
    std::string refusal;
    CBaseTower* pad = sim.Game().PlaceTower("HeliPilot", {150.0f, 250.0f}, refusal);
    ASSERT_TRUE(pad) << refusal;
    // Placing the pad also makes its helicopter, which is reached as a child tower and has to be
    // cast to CAircraft for the flight state.
    ASSERT_EQ(pad->GetChildTowers().size(), 1u);
    auto* heli = dynamic_cast<CAircraft*>(pad->GetChildTowers().front());
    ASSERT_TRUE(heli);
    heli->SetXY(180.0f, 230.0f);
    heli->SetHeliTargetPosition(200.0f, 210.0f);
    heli->SetPatrolPoints({120.0f, 200.0f}, {240.0f, 200.0f});
    heli->SetPatrolState(1);
    heli->SetFlightMode(FlightMode::Patrol);
    heli->SetFlightPath(2, true);
    heli->SetDistanceTravelled(1.5f);
    ASSERT_TRUE(record.Save());
    const mObject saved = Saved();

    // Aircraft are held by a manager of their own. Both are cleared, so the single aircraft
    // counted after the load can only be the restored one.
    Registry().m_pAircraftManager->Clear();
    Towers().Clear();
    CGameProfile resumed(&Registry(), 0);
    ASSERT_TRUE(resumed.Load(StandardGame, true));
    EXPECT_EQ(resumed.ToJSON(), saved);
    ASSERT_EQ(Registry().m_pAircraftManager->GetLiveTowers().size(), 1u);
    // The cast to a reference throws if the restored object is no CAircraft, where a pointer cast
    // would give null.
    const auto& back =
        dynamic_cast<const CAircraft&>(*Registry().m_pAircraftManager->GetLiveTowers().front());
    EXPECT_EQ(back.GetFlightMode(), FlightMode::Patrol);
    EXPECT_EQ(back.GetXY(), CVec2(180.0f, 230.0f));
    EXPECT_EQ(back.GetHeliTargetPosition(), CVec2(200.0f, 210.0f));
    // Patrol points are counted from 0, so index 1 is the second point given to SetPatrolPoints.
    EXPECT_EQ(back.GetPatrolPoint(1), CVec2(240.0f, 200.0f));
    EXPECT_EQ(back.GetPatrolState(), 1);
    EXPECT_EQ(back.GetFlightPathIndex(), 2);
    EXPECT_FLOAT_EQ(back.GetDistanceTravelled(), 1.5f);
}

// Games that are never saved, and kinds without a name, write nothing, and a saved game of the
// same file is untouched.
TEST_F(GameSaveTest, GamesThatAreNeverSavedLeaveTheSaveAlone)
{
    // This save of round 8 is the baseline: its bytes must be the same after each refused save
    // below.
    record.m_CurrentRound = 8;
    ASSERT_TRUE(record.Save());
    const std::string before = Bytes("Game.save");
    // The kinds are plain integers so that a row can hold values without a name, such as type 12,
    // mode 9 or difficulty 7. canSave is the answer expected of CanSave, not the outcome of Save:
    // the rows without a name have true there and are still refused when written.
    struct SRow
    {
        const char* what;
        int32_t type;
        int32_t mode;
        int32_t difficulty;
        bool coop;
        int32_t localPlayer;
        bool canSave;
    };
    constexpr int32_t Easy = EasyDifficulty;
    const SRow rows[] = {
        {"Standard", StandardGame, CGameProfile::Standard, Easy, false, 0, true},
        {"Challenge Deflation", ChallengeGame, CGameProfile::Deflation, HardDifficulty, false, 0, true},
        {"Odyssey", OdysseyGame, CGameProfile::Standard, Easy, false, 0, true},
        {"Boss", BossGame, CGameProfile::Standard, Easy, false, 0, false},
        {"TheCrucible", TheCrucibleGame, CGameProfile::Standard, Easy, false, 0, false},
        {"MixNMatch", MixNMatchGame, CGameProfile::Standard, Easy, false, 0, false},
        {"Sandbox", StandardGame, CGameProfile::Sandbox, Easy, false, 0, false},
        {"co-op host", StandardGame, CGameProfile::Standard, Easy, true, 0, false},
        {"co-op guest", StandardGame, CGameProfile::Standard, Easy, false, 1, false},
        {"a difficulty without a name", StandardGame, CGameProfile::Standard, 7, false, 0, true},
        {"a mode without a name", StandardGame, 9, Easy, false, 0, true},
        {"a type without a name", 12, CGameProfile::Standard, Easy, false, 0, true},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        CGameProfile game(&Registry(), row.localPlayer);
        game.m_GameType = row.type;
        game.m_Mode = row.mode;
        game.m_Difficulty = row.difficulty;
        game.m_IsCoop = row.coop;
        game.m_MapName = "TestMap";
        EXPECT_EQ(game.CanSave(), row.canSave);
        // A row that may be saved and has all three names would replace the baseline file, so only
        // its CanSave is checked. Difficulty 7 passes CanSave but has no name, so that row goes on
        // to the refusal checks.
        if (row.canSave && GameKindName(GameTypeNames, row.type) && GameKindName(GameModeNames, row.mode) &&
            GameKindName(GameDifficultyNames, row.difficulty))
            continue;
        EXPECT_FALSE(game.Save());
        EXPECT_EQ(Bytes("Game.save"), before);
        // A refused save leaves no half-written temporary file behind either.
        EXPECT_FALSE(Exists("Game.save.tmp"));
    }
}

// A save that does not hold together is not used and the record keeps what it had; a damaged
// file is kept aside.
TEST_F(GameSaveTest, LoadRefusesSavesThatDoNotHoldTogether)
{
    // Each row below differs from this sound save in one point, so a refusal can be put down to
    // that point.
    const mObject good = SaveWithTowers({});
    // Sets or replaces one key on a copy; good itself stays as it is for the next row.
    const auto with = [&](const char* key, mValue value)
    {
        mObject object = good;
        object[key] = std::move(value);
        return object;
    };
    const auto without = [&](const char* key)
    {
        mObject object = good;
        object.erase(key);
        return object;
    };
    // The write is a function so that it runs inside the loop, after the previous row's file is
    // gone. keptAsDamaged is true only for the file that cannot be read; one that reads well but
    // holds unusable values is refused without being set aside.
    struct SRow
    {
        const char* what;
        std::function<void()> write;
        bool keptAsDamaged;
    };
    const SRow rows[] = {
        {"unknown game type", [&] { PutSave(with("GameType", "Arcade")); }, false},
        {"unknown mode", [&] { PutSave(with("Mode", "Frenzy")); }, false},
        {"no difficulty", [&] { PutSave(without("Difficulty")); }, false},
        {"difficulty of the wrong type", [&] { PutSave(with("Difficulty", 2)); }, false},
        {"no map", [&] { PutSave(without("Level")); }, false},
        {"an empty map", [&] { PutSave(with("Level", "")); }, false},
        {"an odyssey in Game.save", [&] { PutSave(with("GameType", "Odyssey")); }, false},
        {"a truncated file",
         [&]
         {
             // Writes a sound file first and then puts back only the first half of its bytes.
             PutSave(good);
             const std::string bytes = Bytes("Game.save");
             Put("Game.save", bytes.substr(0, bytes.size() / 2));
         },
         true},
    };
    // Values set by hand here would show a load that resets or overwrites the record before it
    // refuses the file.
    record.m_Health = 77;
    record.m_CurrentRound = 4;
    const mObject before = record.ToJSON();
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Takes away the previous row's save together with any backup, so that the load can only
        // meet what this row writes.
        CGameProfile::DeleteSave(FileIO(), StandardGame);
        row.write();
        // Starts after the file is written, so the lines it holds come from the load and the
        // validity check.
        LogCapture log;
        EXPECT_FALSE(record.Load(StandardGame, true));
        EXPECT_FALSE(CGameProfile::HasValidSave(FileIO(), StandardGame));
        EXPECT_EQ(record.ToJSON(), before);
        EXPECT_FALSE(log.Lines().empty()) << "a refused save is logged";
        EXPECT_EQ(Exists("Game.save.corrupt"), row.keptAsDamaged);
        // DeleteSave leaves this file alone, so it is removed by hand to give the next row a fresh
        // start. Removing a file that does not exist is no error.
        std::filesystem::remove(files.folder / Path("Game.save.corrupt"));
    }
    // The mode name "Apopalypse" is accepted on loading and stands for Vuraravori, but the record
    // writes the mode back as "Vuraravori".
    PutSave(with("Mode", "Apopalypse"));
    ASSERT_TRUE(record.Load(StandardGame, false));
    EXPECT_EQ(record.m_Mode, CGameProfile::Vuraravori);
    EXPECT_EQ(record.ToJSON().at("Mode").get_str(), "Vuraravori");
}

// A tower that no longer fits is refunded; unknown types and positions that are no point are
// skipped; a save made at another map offset moves its towers by the difference.
TEST_F(GameSaveTest, RestoredTowersAreRefundedWhenRefusedAndFollowTheMapOffset)
{
    ASSERT_TRUE(sim.Ready());
    Towers().Clear();
    // In order: a tower that ends up outside the play area, one that fits, an unknown type, a
    // position with one number and a position that is text.
    mObject save = SaveWithTowers({
        mObject{{"Type", "TestTower"}, {"Position", mArray{-60, 105}}, {"MoneySpent", 150}},
        mObject{{"Type", "TestTower"},
                {"Position", mArray{255, 50}},
                {"TargetPosition", mArray{290, 125}},
                {"MoneySpent", 120}},
        mObject{{"Type", "Catapult"}, {"Position", mArray{350, 250}}, {"MoneySpent", 500}},
        mObject{{"Type", "TestTower"}, {"Position", mArray{350}}, {"MoneySpent", 500}},
        mObject{{"Type", "TestTower"}, {"Position", "here"}, {"MoneySpent", 500}},
    });
    // The current offset is (0, 0), so each point moves by (+10, -5): 255, 50 becomes 265, 45, the
    // target 290, 125 becomes 300, 120, and -60, 105 becomes -50, 100, which is refused.
    save["MapOffset"] = mArray{-10, 5};
    PutSave(save);
    LogCapture log;
    ASSERT_TRUE(record.Load(StandardGame, true));
    // The three skipped entries have 500 spent each and give nothing back; only a known tower at a
    // readable point is refunded.
    EXPECT_EQ(record.m_Cash, 250.0) << "100 saved and 150 for the tower out of the play area";
    ASSERT_EQ(Towers().GetLiveTowers().size(), 1u);
    const CBaseTower& restored = *Towers().GetLiveTowers()[0];
    EXPECT_EQ(restored.GetXY(), CVec2(265.0f, 45.0f));
    EXPECT_EQ(restored.m_TargetPosition, CVec2(300.0f, 120.0f));
    EXPECT_EQ(restored.m_MoneySpent, 120u);
    EXPECT_TRUE(log.Contains("no longer fits"));
    EXPECT_TRUE(log.Contains("Catapult"));
}

// Ten thousand towers on one spot: the first thousand are looked at, one of them stands and the
// others are refunded; the rest are left out with one line.
TEST_F(GameSaveTest, TowersPastTheSavedBoundAreLeftOut)
{
    ASSERT_TRUE(sim.Ready());
    Towers().Clear();
    const mValue tower =
        mObject{{"Type", "TestTower"}, {"Position", mArray{255, 50}}, {"MoneySpent", 150}};
    // The parentheses matter: this is the constructor that makes 10000 copies of the one tower.
    PutSave(SaveWithTowers(mArray(10000, tower)));
    LogCapture log;
    ASSERT_TRUE(record.Load(StandardGame, true));
    EXPECT_TRUE(log.Contains("Game.save holds 10000 towers; only the first 1000 are restored"));
    EXPECT_EQ(Towers().GetLiveTowers().size(), 1u);
    // Of the 1000 entries looked at, one stands and 999 give back 150 each: 100 + 149,850 =
    // 149,950. The 9000 past the bound are not refunded.
    EXPECT_EQ(record.m_Cash, 100.0 + 999 * 150.0);
}

// A deleted game never comes back through its backup, even when only the save itself was
// removed: the next game's first save drops the stale backup.
TEST_F(GameSaveTest, ADeletedGameNeverComesBackThroughItsBackup)
{
    record.m_CurrentRound = 5;
    ASSERT_TRUE(record.Save());
    record.m_CurrentRound = 6;
    // It takes a second save to have a backup, since that is made from a save already there.
    ASSERT_TRUE(record.Save());
    ASSERT_TRUE(Exists("Game.save.bak"));
    // Two leftovers with different fates: DeleteSave removes the temporary file and keeps the one
    // set aside as corrupt.
    Put("Game.save.tmp", "left by a write that died");
    Put("Game.save.corrupt", "kept from an earlier accident");
    CGameProfile::DeleteSave(FileIO(), StandardGame);
    EXPECT_FALSE(Exists("Game.save") || Exists("Game.save.bak") || Exists("Game.save.tmp"));
    EXPECT_TRUE(Exists("Game.save.corrupt")) << "what was kept aside stays";
    // Cleared by hand, so that the corrupt file found at the end can only come from the last load.
    std::filesystem::remove(files.folder / Path("Game.save.corrupt"));
    EXPECT_FALSE(CGameProfile::HasValidSave(FileIO(), StandardGame));

    record.m_CurrentRound = 6;
    // Saved twice again, to have a backup of round 6 next to the save.
    ASSERT_TRUE(record.Save());
    ASSERT_TRUE(record.Save());
    std::filesystem::remove(files.folder / Path("Game.save")); // deleted the old way: the backup stays
    CGameProfile next(&Registry(), 0);
    next.m_MapName = "TestMap";
    next.m_CurrentRound = 1;
    // There is no Game.save at this point, so the backup belongs to the game that was removed;
    // this first save has to drop it.
    ASSERT_TRUE(next.Save());
    EXPECT_FALSE(Exists("Game.save.bak"));
    // An unreadable save is where a backup would be used. With the stale one gone the load fails
    // and the record stays at round 0; had it stayed, round 6 of the removed game could have come
    // back.
    Put("Game.save", "JZDATA0000");
    CGameProfile resumed(&Registry(), 0);
    EXPECT_FALSE(resumed.Load(StandardGame, false));
    EXPECT_EQ(resumed.m_CurrentRound, 0) << "nothing of the older game";
    EXPECT_TRUE(Exists("Game.save.corrupt"));
}
