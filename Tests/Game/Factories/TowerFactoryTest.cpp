/*
 * Tests the path of a tower from its JSON file to a live object: the factory reads a definition
 * holding a prototype, Instantiate copies that prototype, then weapons and specialty modifiers are
 * put on the copy. Further tests cover what the factory derives from the player's profile, such as
 * unlock and level-up events, counts of new towers and upgrade progress. Fixtures write files into
 * a test folder before the factory looks them up, and set profile values before the call that
 * reads them.
 */
#include "Game/Factories/TowerFactory.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace
{
// Every key a tower file may hold, so that a case can change or drop one.
const char* const FullTower = R"({"TypeName": "ZodaZuzeve", "TargetingMode": "Strong",
  "TargetIsWeaponOrigin": true, "Duration": 12.5, "DestroyAfterPops": 7,
  "DefaultWeapons": ["ZodaZuzeve", "", "DartStorm"], "SlotsToFireOnPuffetEscape": [2],
  "SlotsToFireEveryNShots": [1], "SlotsToFireOnDestroyAfterPops": [0, 2], "NumberOfShotsToFire": 4,
  "PlayAllAnimationsOnFire": true, "CanSpotForTowers": false, "ActiveWeaponSlots": [true, false],
  "WeaponOffsets": [[1, 2], [-3.5, 4]], "Icon": "zodazuzeve_icon", "FE_Avatar": "zodazuzeve_avatar",
  "BaseCost": 180, "RankToUnlock": 1, "PopsToUnlock": 30, "NewTower": true,
  "Upgrades": [["A1", "A2"], ["B1"]], "UpgradePrices": [[120, 230], [100]],
  "UpgradeIcons": [["za1", "za2"], ["zb1"]],
  "UpgradeGateway": [[{"Rank": 1, "XP": 0}, {"Rank": 1, "XP": 100}], [{"Rank": 2, "XP": 200}]],
  "AircraftList": ["AcePlane"], "CanBePlacedInWater": false, "CanBePlacedOnLand": true,
  "CanBePlacedOnPath": true, "CanBeOverlapped": true, "PlacementRadius": 9, "CanTargetCamo": true,
  "RotatesToTarget": true, "FiresWeaponsInSequence": true, "FiringSequence": [[0, 2], [1]],
  "PlacementFiringSequence": [1], "DefaultRangeSize": 50, "AnimationWeaponSlotIndex": 2,
  "ConfirmLevel4FirstUpgrade": true, "InitialAngle": 90, "DefaultSprite": "zodazuzeve.json"})";

// Returns FullTower with one key changed. The value is JSON text, so a string needs its own
// quotes, as in "\"Arc\"". An empty value removes the key, and a key that FullTower lacks, such as
// IsAgent, is added.
std::string Edited(const std::string& key, const std::string& value)
{
    json_spirit::mValue full;
    json_spirit::read(FullTower, full);
    // A reference into the parsed value, so the edit below shows up when the whole value is
    // written out again.
    json_spirit::mObject& object = full.get_obj();
    if (value.empty())
        object.erase(key);
    else
        json_spirit::read(value, object[key]);
    return json_spirit::write(full);
}

// A registry with a shortcut that writes a tower file and reads it at once. The file has to exist
// before GetInfo asks for it.
struct TowerFiles : ProfileRegistry
{
    STowerInfo* Read(const std::string& name, const std::string& json)
    {
        t.folder.Write(TestFileIO::AssetFolder() + CTowerFactory::TowerFolder + name, json);
        return towers.GetInfo(name);
    }
};
} // namespace

TEST(TowerFactory, ReadsEveryKeyInItsOrder)
{
    TowerFiles world;
    const STowerInfo* info = world.Read("ZodaZuzeve.tower", FullTower);
    ASSERT_TRUE(info);
    // The stop key names the required key at which reading ended, so an empty one means the reader
    // got to the end.
    EXPECT_EQ(world.towers.GetStopKey(), "");
    const CBaseTower& tower = *info->Prototype;
    const STowerProperties& p = tower.m_Properties;
    EXPECT_EQ(tower.m_TowerType, TowerType::ZodaZuzeve);
    EXPECT_EQ(p.TargetMode, TargetMode::Strong);
    EXPECT_TRUE(p.TargetIsWeaponOrigin);
    EXPECT_EQ(p.Duration, 12.5f);
    EXPECT_EQ(p.DestroyAfterPops, 7);
    EXPECT_EQ(info->DefaultWeapons, (std::vector<std::string>{"ZodaZuzeve", "", "DartStorm"}));
    EXPECT_EQ(p.SlotsToFireOnDestroyAfterPops, (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(p.NumberOfShotsToFire, 4u);
    EXPECT_FALSE(p.CanSpotForTowers);
    EXPECT_EQ(info->ActiveWeaponSlots, (std::vector<bool>{true, false}));
    ASSERT_EQ(info->WeaponOffsets.size(), 2u);
    EXPECT_EQ(info->WeaponOffsets[1].x, -3.5f);
    EXPECT_EQ(info->WeaponOffsets[1].y, 4.0f);
    EXPECT_EQ(info->Icon, "zodazuzeve_icon");
    EXPECT_EQ(info->BaseCost, 180u);
    EXPECT_EQ(info->PopsToUnlock, 30u);
    EXPECT_TRUE(info->NewTower);
    EXPECT_EQ(info->UpgradeNames[0], (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(info->UpgradePrices[1], std::vector<uint32_t>{100});
    // No sheets here: every frame reference is null, one per level.
    EXPECT_EQ(info->UpgradeIcons[0], (std::vector<const SSpriteInfo*>{nullptr, nullptr}));
    ASSERT_EQ(info->UpgradeGateways[0].size(), 2u);
    EXPECT_EQ(info->UpgradeGateways[0][1].XP, 100.0f);
    EXPECT_EQ(info->UpgradeGateways[1][0].Rank, 2u);
    EXPECT_EQ(info->AircraftList, std::vector<std::string>{"AcePlane"});
    EXPECT_TRUE(p.CanBePlacedOnPath);
    EXPECT_EQ(p.PlacementRadius, 9.0f);
    EXPECT_TRUE(p.CanTargetCamo);
    EXPECT_EQ(p.FiringSequence, (std::vector<std::vector<uint32_t>>{{0, 2}, {1}}));
    // One position for each list in FiringSequence, starting at 0: two lists give two zeros.
    EXPECT_EQ(tower.m_SequencePositions, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(p.DefaultRangeSize, 50.0f);
    EXPECT_EQ(p.AnimationWeaponSlotIndex, 2);
    EXPECT_TRUE(p.ConfirmLevel4FirstUpgrade);
    // The same key is stored twice, in the tower's properties and in the definition.
    EXPECT_TRUE(info->ConfirmLevel4FirstUpgrade);
    EXPECT_EQ(tower.GetAngle(), 90.0f) << "the facing is in degrees";
    // The single DefaultSprite key fills entry 1 of this array, not entry 0.
    EXPECT_EQ(info->DefaultSprites[1], "zodazuzeve.json");
}

TEST(TowerFactory, ReadingStopsAtTheFirstBadRequiredKey)
{
    // An empty stopKey means the reading is expected to run to the end. The check then looks at
    // what was stored before the stop and what kept its default after it.
    struct Case
    {
        const char* name;
        std::string json;
        const char* stopKey;
        std::function<void(const STowerInfo&)> check;
    };
    // The stop follows the reader's own order, not the order in the file: NewTower comes after
    // TargetingMode in FullTower and is still read when TargetingMode is missing. A list that
    // fails partway can keep its earlier items: [true, 1] leaves one active slot, whereas the
    // offset list [[1]] leaves none.
    const Case cases[] = {
        {"no targeting mode", Edited("TargetingMode", ""), "TargetingMode",
         [](const STowerInfo& i)
         {
             EXPECT_EQ(i.Prototype->m_TowerType, TowerType::ZodaZuzeve);
             EXPECT_TRUE(i.DefaultWeapons.empty());
             EXPECT_TRUE(i.NewTower) << "read before the stop";
             // The file says 12.5, but Duration is read after the stop, so the default of -1
             // remains.
             EXPECT_EQ(i.Prototype->m_Properties.Duration, -1.0f);
         }},
        {"an agent skips price, unlock and upgrade keys",
         Edited("IsAgent", "true").replace(1, 0, R"("BaseCost": "free", )"), "",
         [](const STowerInfo& i)
         {
             // The file holds a price, yet an agent's cost stays 0 and its upgrade names stay
             // empty. The gateways are still read, as the one entry on the second path shows.
             EXPECT_EQ(i.BaseCost, 0u);
             EXPECT_TRUE(i.UpgradeNames[0].empty());
             EXPECT_EQ(i.UpgradeGateways[1].size(), 1u);
             EXPECT_TRUE(i.Prototype->m_Properties.CanBePlacedOnPath);
         }},
        {"a rectangle keeps the radius",
         Edited("UseRadiusPlacement", "false").replace(1, 0, R"("PlacementW": 26, "PlacementH": 30, )"), "",
         [](const STowerInfo& i)
         {
             // The extra pairs are inserted just behind the opening brace. With UseRadiusPlacement
             // false the width and height are taken, and the radius keeps its default of 20
             // although the file says 9.
             EXPECT_EQ(i.Prototype->m_Properties.PlacementW, 26.0f);
             EXPECT_EQ(i.Prototype->m_Properties.PlacementH, 30.0f);
             EXPECT_EQ(i.Prototype->m_Properties.PlacementRadius, 20.0f);
         }},
        {"an optional key of the wrong type is absent", Edited("Duration", "\"long\""), "",
         [](const STowerInfo& i) { EXPECT_EQ(i.Prototype->m_Properties.Duration, -1.0f); }},
        {"a price that is no integer", Edited("UpgradePrices", "[[120.5], [100]]"), "UpgradePrices",
         [](const STowerInfo& i) { EXPECT_EQ(i.UpgradeNames[0].size(), 2u); }},
        {"a path missing from the upgrades", Edited("Upgrades", "[[\"A1\"]]"), "Upgrades",
         [](const STowerInfo& i) { EXPECT_TRUE(i.UpgradePrices[0].empty()); }},
        {"a weapon offset without its y", Edited("WeaponOffsets", "[[1]]"), "WeaponOffsets",
         [](const STowerInfo& i) { EXPECT_TRUE(i.WeaponOffsets.empty()); }},
        {"a gateway without its XP", Edited("UpgradeGateway", R"([[{"Rank": 1}], []])"), "UpgradeGateway",
         [](const STowerInfo& i) { EXPECT_FALSE(i.Prototype->m_Properties.CanBePlacedOnPath); }},
        {"an active-slot list with a number", Edited("ActiveWeaponSlots", "[true, 1]"), "ActiveWeaponSlots",
         [](const STowerInfo& i) { EXPECT_EQ(i.ActiveWeaponSlots, std::vector<bool>{true}); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new world for each case, so no definition or stop key from an earlier case can carry
        // over to a file of the same name.
        TowerFiles world;
        LogCapture log;
        const STowerInfo* info = world.Read("ZodaZuzeve.tower", c.json);
        // A stopped read still returns its record, which is what lets the checks inspect the
        // half-filled definition.
        ASSERT_TRUE(info);
        EXPECT_EQ(world.towers.GetStopKey(), c.stopKey);
        // Tests the first character, so the log line is looked for only when a stop is expected.
        if (*c.stopKey)
        {
            EXPECT_TRUE(
                log.Contains("ZodaZuzeve.tower: reading stops at \"" + std::string(c.stopKey) + "\""));
        }
        c.check(*info);
    }
}

TEST(TowerFactory, NoFileNoDefinition)
{
    TowerFiles world;
    LogCapture log;
    EXPECT_EQ(world.towers.GetTowerInfo(TowerType::Pontoon), nullptr);
    // Two type bits joined name no single tower, so there is no definition to return.
    EXPECT_EQ(world.towers.GetTowerInfo(TowerType::Pontoon | TowerType::TackTower), nullptr);
    EXPECT_EQ(world.towers.GetInfo(""), nullptr);
    // The text cannot be parsed, but the file exists, and that is enough for a record.
    world.Read("ZodaZuzeve.tower", "not json");
    EXPECT_NE(world.towers.GetTowerInfo(TowerType::ZodaZuzeve), nullptr) << "a file that exists has a record";
}

// No shop, progression or footprint keys: "Icon" may be absent and "PlacementRadius" is not read.
TEST(TowerFactory, AnAircraftDefinitionReadsItsFlightKeys)
{
    TowerFiles world;
    const STowerInfo* info =
        world.Read("AcePlane.tower", R"({"IsAircraft": true, "InitialFlightMode": "Patrol",
        "TerminateAtEndOfPath": true, "AircraftRadius": 30, "AircraftSpeed": 50, "DefaultFlightPath": 1,
        "AvailableFlightModes": ["Patrol", "Sideways"], "TypeName": "AcePlane", "TargetingMode": "First",
        "TargetIsWeaponOrigin": false, "DefaultWeapons": [], "PlacementRadius": 99, "CanTargetCamo": true,
        "RotatesToTarget": true})");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(world.towers.GetStopKey(), "");
    // IsAircraft decides the class of the prototype, so the cast succeeds only if the reader made
    // a CAircraft and not a plain tower.
    const auto* aircraft = dynamic_cast<const CAircraft*>(info->Prototype.get());
    ASSERT_NE(aircraft, nullptr);
    const CAircraft::SFlightSettings& settings = aircraft->GetFlightSettings();
    EXPECT_EQ(settings.InitialFlightMode, FlightMode::Patrol);
    EXPECT_TRUE(settings.FlightModeGiven);
    EXPECT_TRUE(settings.TerminateAtEndOfPath);
    EXPECT_FLOAT_EQ(settings.AircraftRadius, 30.0f);
    EXPECT_FLOAT_EQ(settings.AircraftSpeed, 50.0f);
    EXPECT_EQ(settings.DefaultFlightPath, 1);
    // "Patrol" becomes 2. The unknown name "Sideways" is neither dropped nor a reason to stop: it
    // keeps its place in the list as 0.
    EXPECT_EQ(settings.AvailableFlightModes, (std::vector<uint32_t>{2, 0}));
    EXPECT_TRUE(aircraft->m_Properties.IsAircraft);
    EXPECT_TRUE(aircraft->m_Properties.CanTargetCamo);
    // The 99 in the file is ignored, and the default of 20 stays.
    EXPECT_FLOAT_EQ(aircraft->m_Properties.PlacementRadius, 20.0f);

    // The flight keys are all optional. Without InitialFlightMode the mode falls back to
    // FollowPath, and FlightModeGiven stays false so that the default can be told from a mode the
    // file names.
    const STowerInfo* plain = world.Read("HeliPilotAircraft.tower", R"({"IsAircraft": true,
        "TypeName": "HeliPilotAircraft", "TargetingMode": "First", "TargetIsWeaponOrigin": false,
        "DefaultWeapons": [], "CanTargetCamo": false, "RotatesToTarget": false})");
    const auto* heli = dynamic_cast<const CAircraft*>(plain->Prototype.get());
    ASSERT_NE(heli, nullptr);
    EXPECT_EQ(heli->GetFlightSettings().InitialFlightMode, FlightMode::FollowPath);
    EXPECT_FALSE(heli->GetFlightSettings().FlightModeGiven);
}

TEST(TowerFactory, InstantiationCopiesThePrototypeAndOffersTheOrderedModes)
{
    TowerFiles world;
    STowerInfo* info = world.Read("ZodaZuzeve.tower", FullTower);
    const std::unique_ptr<CBaseTower> tower = world.towers.Instantiate(info, 1);
    ASSERT_TRUE(tower);
    EXPECT_EQ(tower->m_PlayerSlot, 1);
    EXPECT_EQ(tower->m_TowerType, TowerType::ZodaZuzeve);
    EXPECT_EQ(tower->m_Properties.SlotsToFireEveryNShots, std::vector<uint32_t>{1});
    EXPECT_EQ(tower->GetAngle(), 90.0f);
    // Properties and angle come over from the prototype, but the id must not, or two towers could
    // not be told apart by it.
    EXPECT_NE(tower->GetTowerId(), info->Prototype->GetTowerId());
    // The modes are looked up on the definition rather than on the tower, after Instantiate has
    // run.
    EXPECT_EQ(info->TargetModes, (std::vector<uint32_t>{1, 2, 4, 8}));

    // A second file name gives a definition of its own beside the first. Its type is still
    // ZodaZuzeve, since Edited changes just the targeting mode.
    STowerInfo* arc = world.Read("TackTower.tower", Edited("TargetingMode", "\"Arc\""));
    // The returned tower is dropped at once, because the test looks only at the definition
    // afterwards. An Arc tower offers that single mode instead of the four ordered ones.
    world.towers.Instantiate(arc, 0);
    EXPECT_EQ(arc->TargetModes, std::vector<uint32_t>{TargetMode::Arc});
    EXPECT_EQ(world.towers.Instantiate(nullptr, 0), nullptr);
}

namespace
{
// Adds the test tower and two of its weapons from the test pack. The files are copied in the
// constructor, so they are in place before a test first asks for the tower.
struct TowerWithWeapons : TowerFiles
{
    TowerWithWeapons()
    {
        CopyFromPack("WeaponDefinitions/TestTower/TestWeapon.weapon");
        CopyFromPack("WeaponDefinitions/TestTower/ZedezoBank.weapon");
        // The text of the tower file is kept so that a test can edit it and write it back.
        testTower = CopyFromPack("TowerDefinitions/TestTower.tower");
    }
    // The weapon type in each slot of the tower (0 for an empty slot) and whether it is enabled.
    static std::vector<std::pair<uint32_t, bool>> Slots(const CBaseTower& tower)
    {
        std::vector<std::pair<uint32_t, bool>> slots;
        for (size_t i = 0; i < tower.GetWeaponSlotCount(); ++i)
        {
            const CWeaponSlot* slot = tower.GetWeaponSlot(i);
            // A slot must know its own place, also when slots before it are empty.
            EXPECT_EQ(slot->GetIndex(), static_cast<int32_t>(i));
            const CWeapon* weapon = slot->GetWeapon();
            slots.emplace_back(weapon ? weapon->Settings.WeaponType : 0u, slot->IsEnabled());
        }
        return slots;
    }
    std::string testTower;
};
} // namespace

TEST(TowerWeapons, EachDefaultWeaponIsMadeForItsSlotAndAttached)
{
    TowerWithWeapons world;
    STowerInfo* info = world.towers.GetTowerInfo(TowerType::TestTower);
    ASSERT_TRUE(info);
    const std::unique_ptr<CBaseTower> tower = world.towers.Instantiate(info, 0);
    // A second tower from the same definition, needed to show below that weapons are not shared.
    const std::unique_ptr<CBaseTower> other = world.towers.Instantiate(info, 0);
    ASSERT_EQ(TowerWithWeapons::Slots(*tower),
              (std::vector<std::pair<uint32_t, bool>>{{WeaponType::TestWeapon, true}}));
    const CWeapon* weapon = tower->GetWeaponSlot(0)->GetWeapon();
    EXPECT_EQ(weapon->GetTower(), tower.get());
    EXPECT_EQ(weapon->SlotIndex, 0);
    // The weapon comes from the factory at the index of the tower's player slot, here 0.
    EXPECT_EQ(weapon->GetFactory(), world.registry.m_pWeaponFactory[0]);
    EXPECT_FLOAT_EQ(weapon->Settings.TargetRange, 50.0f);
    EXPECT_NE(weapon, other->GetWeaponSlot(0)->GetWeapon()) << "every tower has weapons of its own";
    EXPECT_NE(weapon,
              world.registry.m_pWeaponFactory[0]->GetInfo("TestTower/TestWeapon.weapon")->Prototype.get());
}

// Four slots cover the cases: 0 is a deliberate gap, 1 is normal, 2 names a weapon that has no
// file, and 3 has a weapon but starts disabled.
TEST(TowerWeapons, GapsActiveSlotsOffsetsAndMissingWeapons)
{
    TowerWithWeapons world;
    json_spirit::mValue file;
    json_spirit::read(world.testTower, file);
    json_spirit::mObject& object = file.get_obj();
    json_spirit::read(R"(["", "ZedezoBank", "NoSuchWeapon", "TestWeapon"])", object["DefaultWeapons"]);
    json_spirit::read("[true, true, true, false]", object["ActiveWeaponSlots"]);
    json_spirit::read("[[9, 9], [2, -3]]", object["WeaponOffsets"]);
    LogCapture log;
    // Writes over the pack's copy before anything has asked for this tower, so the edited text is
    // what gets loaded. The log is opened first to catch messages from both reading and
    // instantiating.
    STowerInfo* info = world.Read("TestTower.tower", json_spirit::write(file));
    const std::unique_ptr<CBaseTower> tower = world.towers.Instantiate(info, 0);
    // A gap and a missing weapon both leave an empty slot that keeps its enabled flag, so the
    // later weapons stay at their own index.
    EXPECT_EQ(TowerWithWeapons::Slots(*tower),
              (std::vector<std::pair<uint32_t, bool>>{
                  {0, true}, {WeaponType::ZedezoBank, true}, {0, true}, {WeaponType::TestWeapon, false}}));
    // Offsets are matched by slot index, gaps included: [9, 9] belongs to the empty slot 0, and
    // slot 1 gets [2, -3].
    EXPECT_EQ(tower->GetWeaponSlot(1)->GetWeapon()->WeaponOffset, CVec2(2.0f, -3.0f));
    // Slot 3 lies beyond the two offsets given and gets a default vector.
    EXPECT_EQ(tower->GetWeaponSlot(3)->GetWeapon()->WeaponOffset, CVec2());
    EXPECT_TRUE(log.Contains(
        "TestTower: no weapon Assets/JSON/WeaponDefinitions/TestTower/NoSuchWeapon.weapon for slot 2"));

    // A weapon put in an existing slot takes its place and its enabled flag.
    CWeapon* made = world.towers.CreateWeaponInSlot(*info, tower.get(), "TestTower", "TestWeapon", 1, false);
    ASSERT_TRUE(made);
    EXPECT_EQ(tower->GetWeaponSlot(1)->GetWeapon(), made);
    EXPECT_FALSE(tower->GetWeaponSlot(1)->IsEnabled());
    // The weapon replaced the old one, and no slot was added.
    EXPECT_EQ(tower->GetWeaponSlotCount(), 4u);

    // The partner's towers use the partner's weapon factory, which only a co-op game makes.
    EXPECT_TRUE(TowerWithWeapons::Slots(*world.towers.Instantiate(info, 1)).empty());
    // Built directly and not through the factory, so it belongs to no registry.
    CBaseTower loose(0);
    EXPECT_EQ(world.towers.CreateWeaponInSlot(*info, &loose, "TestTower", "TestWeapon", 0, true), nullptr)
        << "a tower outside a registry gets no weapons";
}

namespace
{
// Builds the JSON of one upgrade path from rank and XP pairs: {{1, 0}, {5, 100}} becomes a list of
// two objects. The text starts as "[", so a length above 1 means an entry is already there and a
// comma is due. No pairs give "[]".
std::string Gateways(std::initializer_list<std::pair<int, int>> levels)
{
    std::string json = "[";
    for (const auto& [rank, xp] : levels)
        json += (json.size() > 1 ? "," : "") + (R"({"Rank": )" + std::to_string(rank) + R"(, "XP": )") +
                std::to_string(xp) + "}";
    return json + "]";
}

// Collects the events sent on one event manager. The tests build it before calling
// CheckTowerUnlocks. The lists come back as tuples of type, path and level, which can be compared
// in one step.
struct Announcements
{
    explicit Announcements(CEventManager& events) : unlocks(events), levelUps(events), tips(events) {}
    std::vector<std::tuple<uint64_t, int32_t, int32_t>> Unlocks() const
    {
        std::vector<std::tuple<uint64_t, int32_t, int32_t>> all;
        for (const auto& e : unlocks.events)
            all.emplace_back(e.TowerType, e.Path, e.Level);
        return all;
    }
    std::vector<std::tuple<uint64_t, int32_t, int32_t>> LevelUps() const
    {
        std::vector<std::tuple<uint64_t, int32_t, int32_t>> all;
        for (const auto& e : levelUps.events)
            all.emplace_back(e.TowerType, e.Path, e.Level);
        return all;
    }
    ReceivedEvents<CTowerUnlockedEvent> unlocks;
    ReceivedEvents<CTowerLeveledUpEvent> levelUps;
    ReceivedEvents<CTipPopupEvent> tips;
};
} // namespace

TEST(TowerUnlocks, AnnouncedUntilTheProfileRecordsThem)
{
    using Tuples = std::vector<std::tuple<uint64_t, int32_t, int32_t>>;
    ProfileRegistry world;
    STestTowerDefinition bomb{"BombTower"};
    bomb.rankToUnlock = 10;
    world.DefineTower(bomb);
    Announcements heard(world.events);
    world.towers.CheckTowerUnlocks(9);
    EXPECT_TRUE(heard.Unlocks().empty());
    world.towers.CheckTowerUnlocks(10);
    // The factory does not remember what it has announced, so the second call sends the same event
    // again. The announcements end only when the profile holds the unlock.
    world.towers.CheckTowerUnlocks(10);
    EXPECT_EQ(heard.Unlocks(), (Tuples{{TowerType::BombTower, 0, 0}, {TowerType::BombTower, 0, 0}}));
    world.Profile().UnlockTower(TowerType::BombTower);
    world.towers.CheckTowerUnlocks(10);
    EXPECT_EQ(heard.Unlocks().size(), 2u);
}

TEST(TowerUnlocks, GatewaysRankAndHiddenTypes)
{
    using Tuples = std::vector<std::tuple<uint64_t, int32_t, int32_t>>;
    // The profiles below have 150 XP, which passes the gateways at 0 and 100 but not those at 300
    // and 1000.
    const std::string pathA = Gateways({{1, 0}, {5, 100}, {10, 300}, {20, 1000}});
    struct Case
    {
        // In the definitions, the two numbers after the gateway texts are the rank and the pops
        // needed to unlock. The unlocked flag says whether the profile already owns the tower.
        const char* name;
        STestTowerDefinition definition;
        uint64_t rank;
        bool unlocked;
        Tuples unlocks;
        Tuples levelUps;
        uint32_t tips;
    };
    // Level-ups need both rank and XP, so rank 20 brings no more of them than rank 6. The fourth
    // level is announced as an unlock on rank alone, although its 1000 XP are far off. RoadSpikes
    // has XP enough for two levels and still sends just its unlock.
    const Case cases[] = {
        {"XP 150 at rank 6",
         {"TackTower", false, pathA},
         6,
         true,
         {},
         {{TowerType::TackTower, 0, 0}, {TowerType::TackTower, 0, 1}},
         0},
        {"level 4 at rank 20",
         {"TackTower", false, pathA},
         20,
         true,
         {{TowerType::TackTower, 0, 3}},
         {{TowerType::TackTower, 0, 0}, {TowerType::TackTower, 0, 1}},
         0},
        {"hidden while locked", {"TackTower", false, pathA, "[]", 30, 0, true, true}, 20, false, {}, {}, 0},
        {"not unlocked in the game", {"TackTower", false, "[]", "[]", 0, 0, false}, 20, false, {}, {}, 0},
        {"the diver tells a tip instead",
         {"VuduzuVod", false, "[]", "[]", 0, 0, false},
         20,
         false,
         {},
         {},
         1},
        {"path tacks never level up",
         {"RoadSpikes", false, pathA, "[]", 3},
         20,
         false,
         {{TowerType::RoadSpikes, 0, 0}},
         {},
         0},
        {"pops not reached", {"TackTower", false, "[]", "[]", 0, 500}, 20, false, {}, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProfileRegistry world;
        world.DefineTower(c.definition);
        // The profile records unlocks by type bit, but keeps XP and pop counts by name, so both
        // forms are needed.
        const uint64_t type = BitOfName(TowerType::Names, c.definition.name);
        world.Profile().TowerXP[c.definition.name] = 150.0f;
        // One short of the 500 pops that the last case asks for.
        world.Profile().TowerUnlockPopCount[c.definition.name] = 499;
        if (c.unlocked)
            world.Profile().UnlockTower(type);
        Announcements heard(world.events);
        world.towers.CheckTowerUnlocks(c.rank);
        EXPECT_EQ(heard.Unlocks(), c.unlocks);
        EXPECT_EQ(heard.LevelUps(), c.levelUps);
        // An assertion that ends the test on a mismatch, because the first tip is read by index
        // right after it.
        ASSERT_EQ(heard.tips.events.size(), c.tips);
        if (c.tips)
        {
            EXPECT_EQ(heard.tips.events[0].TipValue, 65536u);
        }
    }
}

// Both towers are flagged as new. IceTower is also hidden while locked and unlocks by pops.
TEST(TowerUnlocks, CountsAndUpgradeProgress)
{
    ProfileRegistry world;
    STestTowerDefinition tack{"TackTower"};
    tack.newTower = true;
    tack.gatewaysA = Gateways({{1, 0}, {1, 160}});
    tack.gatewaysB = Gateways({{1, 80}});
    world.DefineTower(tack);
    STestTowerDefinition hidden{"IceTower"};
    hidden.newTower = true;
    hidden.hideWhenLocked = true;
    hidden.popsToUnlock = 40;
    world.DefineTower(hidden);
    // Only TackTower counts at first, as the hidden tower is left out until the profile unlocks
    // it, which raises the count to 2.
    EXPECT_EQ(world.towers.CountNewTowers(), 1);
    EXPECT_TRUE(world.towers.HasNewTowers());
    world.Profile().UnlockTower(TowerType::IceTower);
    EXPECT_EQ(world.towers.CountNewTowers(), 2);
    world.Profile().TowerXP["TackTower"] = 20.0f;
    // TackTower now has XP, so it no longer counts as new and IceTower alone is left.
    EXPECT_EQ(world.towers.CountNewTowers(), 1);
    // Being unlocked already does not take IceTower off this list. TackTower is missing because it
    // asks for no pops.
    EXPECT_EQ(world.towers.GetPopUnlockTowerTypes(), std::vector<uint64_t>{TowerType::IceTower});
    EXPECT_EQ(world.towers.CountUnviewedAgents(), 1);
    world.Profile().SetViewedAgent(TowerType::Wexmoor);
    EXPECT_FALSE(world.towers.HasUnviewedAgents());

    STowerInfo* info = world.towers.GetTowerInfo(TowerType::TackTower);
    const std::unique_ptr<CBaseTower> tower = world.towers.Instantiate(info, 0);
    // Replaces the 20 XP from above. 120 lies between the gateways at 80 and 160, which the steps
    // below depend on.
    world.Profile().TowerXP["TackTower"] = 120.0f;
    EXPECT_EQ(world.towers.GetUpgradeXPProgress(*tower, info, 0), 1.0f) << "level 0 of A ends at XP 0";
    // 120 is beyond the end of the span, and the result is held at 1 rather than going above it.
    EXPECT_EQ(world.towers.GetUpgradeXPProgress(*tower, info, 1), 1.0f) << "B0 spans 0 to 80";
    tower->RaiseUpgradeLevel(0);
    // A span starts at the next lower gateway of either path: (120 - 80) / (160 - 80) = 0.5.
    // Counting from A's own previous gateway at 0 would give 0.75.
    EXPECT_EQ(world.towers.GetUpgradeXPProgress(*tower, info, 0), 0.5f) << "A1 spans B0's 80 to 160";
    tower->RaiseUpgradeLevel(0);
    EXPECT_EQ(world.towers.GetUpgradeXPProgress(*tower, info, 0), 1.0f) << "past the last gateway";
    // There is no path 2, and such an index gives 0, as does a null definition.
    EXPECT_EQ(world.towers.GetUpgradeXPProgress(*tower, info, 2), 0.0f);
    EXPECT_EQ(world.towers.GetUpgradeXPProgress(*tower, nullptr, 0), 0.0f);
}

TEST(TowerSpecialties, TiersActiveAtALevelAndWhereTheyLand)
{
    TowerFiles world;
    std::ifstream source(SKYRALLY_TEST_DATA_DIR "/pack/JSON/SpecialtyDefinitions/TestTowerTraining.json");
    world.t.folder.Write(TestFileIO::AssetFolder() + CSpecialtyFactory::SpecialtyFolder +
                             "TestTowerTraining.json",
                         std::string(std::istreambuf_iterator<char>(source), {}));
    // The registry starts without a specialty factory here, so one is set first and the pointers
    // are then handed out again. Both must happen before a tower definition is read, since its
    // prototype already takes on tiers.
    world.registry.m_pSpecialtyFactory = new CSpecialtyFactory();
    world.registry.DistributeSystemPointers();
    CSpecialtyInfo* building = world.registry.m_pSpecialtyFactory->GetInfo("TestTowerTraining.json");
    ASSERT_TRUE(building);
    ASSERT_EQ(building->Tiers.size(), 5u);
    // T3 replaces T2.
    const struct
    {
        // Level n turns on the tiers below n, and T4, the last, is on from level 1. T2 shows up at
        // level 3 alone, because T3 takes its place from level 4. Level 9 exceeds the five tiers
        // and gives the same as level 4.
        uint32_t level;
        std::vector<std::string> texts;
    } levels[] = {{1, {"T0", "T4"}},
                  {2, {"T0", "T1", "T4"}},
                  {3, {"T0", "T1", "T2", "T4"}},
                  {4, {"T0", "T1", "T3", "T4"}},
                  {9, {"T0", "T1", "T3", "T4"}}};
    for (const auto& l : levels)
    {
        SCOPED_TRACE(l.level);
        std::vector<std::string> texts;
        for (const SSpecialtyTier* tier : CTowerFactory::GetActiveSpecialtyTiers(*building, l.level))
            texts.push_back(tier->Text);
        EXPECT_EQ(texts, l.texts);
    }

    // The building's level and its place among the active specialties are set before the towers
    // are defined and read, so the prototype sees them.
    world.Profile().Specialties["TestTowerTraining.json"] = 3;
    world.Profile().ActiveSpecialties = {"TestTowerTraining.json"};
    world.DefineTower({"TestTower"});
    world.DefineTower({"TackTower"});
    STowerInfo* info = world.towers.GetTowerInfo(TowerType::TestTower);
    ASSERT_TRUE(info);
    const CModifierStack& prototype = info->Prototype->m_ModifierStack;
    // The specialty modifiers sit in the second level of the stack, index 1.
    ASSERT_EQ(prototype.GetLevels().size(), 2u);
    EXPECT_EQ(prototype.GetLevels()[1].size(), 2u) << "the lowest and the last tier";
    const std::unique_ptr<CBaseTower> tower = world.towers.Instantiate(info, 0);
    // The prototype carries T0 and T4, and the tiers between them are added when a tower is made.
    // At level 3 these are T1 and T2, of which T1 alone brings a modifier for the tower itself.
    EXPECT_EQ(tower->m_ModifierStack.GetLevels()[1].size(), 3u) << "T1 added; T2 has only a slot modifier";
    // The values show the modifiers working together on a tower: range 100 becomes 110, cooldown 1
    // becomes 0.9 and cost 100 becomes 105.
    EXPECT_FLOAT_EQ(tower->m_ModifierStack.ModifyTargetRange(100.0f), 110.0f);
    EXPECT_FLOAT_EQ(tower->m_ModifierStack.ModifyCooldown(1.0f), 0.9f);
    EXPECT_FLOAT_EQ(tower->m_ModifierStack.ModifyCost(100.0f), 105.0f);
    // The stack is copied from the prototype, so its owner has to be set to the new tower.
    EXPECT_EQ(tower->m_ModifierStack.GetOwnerTower(), tower.get());
    EXPECT_TRUE(world.towers.GetTowerInfo(TowerType::TackTower)->Prototype->m_ModifierStack.IsEmpty())
        << "the filter names TestTower only";
}

TEST(TowerSpecialties, SlotModifiersOfTheActiveTiersGoOnTheSlotsWeapons)
{
    TowerWithWeapons world;
    world.CopyFromPack("SpecialtyDefinitions/TestTowerTraining.json");
    world.registry.m_pSpecialtyFactory = new CSpecialtyFactory();
    world.registry.DistributeSystemPointers();
    world.Profile().ActiveSpecialties = {"TestTowerTraining.json"};
    // The definition is fetched once, before a building level is set. The slot modifiers must
    // therefore be worked out anew at each Instantiate, from the level the profile holds at that
    // moment.
    STowerInfo* info = world.towers.GetTowerInfo(TowerType::TestTower);
    ASSERT_TRUE(info);
    // The tier with the slot modifier is active at level 3; at level 4 the next tier replaces it.
    for (const auto& [level, periods] :
         {std::pair{3, std::vector<uint32_t>{3}}, std::pair{4, std::vector<uint32_t>{}}})
    {
        SCOPED_TRACE(level);
        world.Profile().Specialties["TestTowerTraining.json"] = level;
        // A new tower for each level, since the modifiers are put on its weapons while it is made.
        const std::unique_ptr<CBaseTower> tower = world.towers.Instantiate(info, 0);
        std::vector<uint32_t> found;
        for (const auto& [period, modifier] : tower->GetWeaponSlot(0)->GetWeapon()->GetPeriodicModifiers())
            found.push_back(period);
        // The 3 expected at level 3 is the modifier's period, not the building's level. At level 4
        // the weapon must have no periodic modifier at all.
        EXPECT_EQ(found, periods);
    }
}
