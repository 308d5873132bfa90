/*
 * Applies upgrade records to a tower and checks what they do to its properties, weapon slots and
 * aircraft. A test goes through UpgradeWorld in a fixed order: DefineTestTower writes the tower
 * file and stores its info, WriteUpgrades writes the records, MakeTower builds from the stored
 * info, and Buy applies the next upgrade of a path and then counts it. Tests that need a certain
 * upgrade out of turn, or expect a refusal, call ApplyUpgrade directly.
 */
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/UpgradeFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The test tower type with three upgrades on each path (A1-A3, B1-B3), whose upgrade file the
// tests write; its weapons are the test pack's TestWeapon (range 50, cooldown 1).
struct UpgradeWorld : ProfileRegistry
{
    // The weapon file must be there before a tower listing TestWeapon is made, or its slots would
    // stay empty.
    UpgradeWorld() { CopyFromPack("WeaponDefinitions/TestTower/TestWeapon.weapon"); }

    // weapons: the "DefaultWeapons" array; extra: more keys of the tower file.
    STowerInfo* DefineTestTower(const std::string& weapons, const std::string& extra = "")
    {
        // The extra keys are pasted behind the others, so the text passed in begins with a comma.
        DefineTower({.name = "TestTower",
                     .upgrades = R"([["A1", "A2", "A3"], ["B1", "B2", "B3"]])",
                     .upgradePrices = "[[10, 20, 30], [15, 25, 35]]",
                     .weapons = weapons,
                     .extra = extra});
        // Forces the file just written to be read, even if the type was looked up before.
        towers.GetInfoStore()->Infos.clear();
        info = towers.GetTowerInfo(TowerType::TestTower);
        return info;
    }
    // The entries are JSON objects separated by commas, without brackets around them; their names
    // must match the names in the tower's "Upgrades" lists to be found.
    void WriteUpgrades(const std::string& entries) { DefineUpgrades("TestTower", entries); }
    // An aircraft type without weapons, flying 100 units a second.
    void DefineAircraft(const std::string& name)
    {
        t.folder.Write(TestFileIO::AssetFolder() + CTowerFactory::TowerFolder + name + ".tower",
                       R"({"IsAircraft": true, "TypeName": ")" + name + R"(", "TargetingMode": "First",
                       "AircraftSpeed": 100, "TargetIsWeaponOrigin": false, "DefaultWeapons": [],
                       "CanTargetCamo": false, "RotatesToTarget": true})");
    }
    // Needs DefineTestTower first, since it builds from the stored info; the tower belongs to
    // player slot 0.
    std::unique_ptr<CBaseTower> MakeTower() { return towers.Instantiate(info, 0); }
    // The next upgrade of the path, applied and counted as the tower manager does.
    bool Buy(CBaseTower& tower, uint32_t path)
    {
        // The number of upgrades already bought is also the index of the next one: with A1 bought
        // the level is 1, which is A2.
        const auto level = static_cast<uint32_t>(tower.GetUpgradeLevel(path));
        // A refused upgrade leaves the level as it was, so the next call tries the same upgrade
        // again.
        if (!towers.ApplyUpgrade(info, &tower, {path, level}, path))
            return false;
        tower.RaiseUpgradeLevel(path);
        return true;
    }

    // Null until DefineTestTower has run.
    STowerInfo* info = nullptr;
};

const CWeapon* WeaponIn(const CBaseTower& tower, size_t slot)
{
    // A slot that does not exist and a slot that holds no weapon both give null; tests that care
    // about the difference check the slot count as well.
    const CWeaponSlot* holder = tower.GetWeaponSlot(slot);
    return holder ? holder->GetWeapon() : nullptr;
}
} // namespace

TEST(TowerUpgrades, TheWeaponsOfAnUpgradeAreMadeRemovedAndEnabledBySlot)
{
    // The tower starts with slot 0 enabled and slot 1 disabled, so "off" in slot 1 means the
    // upgrade did not touch it. An empty weapon name clears an existing slot but adds none, while
    // a real name in slot 3 of a one-slot tower also creates the empty slots 1 and 2. Slot numbers
    // that do not exist are passed over without failing the upgrade.
    const struct
    {
        const char* what;
        const char* weapons;
        const char* upgrade;
        // Per slot: "" for no weapon, else the weapon and whether its slot is enabled ("on"/"off").
        std::vector<std::string> slots;
    } cases[] = {
        {"an empty name on a tower with one slot", R"(["TestWeapon"])", R"({"Weapons": {"2": ""}})", {"on"}},
        {"an empty name on a tower with three slots",
         R"(["TestWeapon", "TestWeapon", "TestWeapon"])",
         R"({"Weapons": {"2": ""}})",
         {"on", "off", ""}},
        {"a name makes the weapon, with empty slots below it",
         R"(["TestWeapon"])",
         R"({"Weapons": {"3": "TestWeapon"}})",
         {"on", "", "", "on"}},
        {"a slot past 34 is never read", R"(["TestWeapon"])", R"({"Weapons": {"35": "TestWeapon"}})", {"on"}},
        {"a weapon without a definition leaves the slot",
         R"(["TestWeapon"])",
         R"({"Weapons": {"0": "Nothing"}})",
         {"on"}},
        {"EnableSlot -1 does nothing",
         R"(["TestWeapon", "TestWeapon"])",
         R"({"EnableSlot": -1})",
         {"on", "off"}},
        {"EnableSlot enables its slot",
         R"(["TestWeapon", "TestWeapon"])",
         R"({"EnableSlot": 1})",
         {"on", "on"}},
        {"EnableSlot outside the slots does nothing",
         R"(["TestWeapon", "TestWeapon"])",
         R"({"EnableSlot": 2})",
         {"on", "off"}},
        {"EnableSlots [5] on two slots does nothing",
         R"(["TestWeapon", "TestWeapon"])",
         R"({"EnableSlots": [5]})",
         {"on", "off"}},
        {"EnableSlots enables each listed slot",
         R"(["TestWeapon", "TestWeapon"])",
         R"({"EnableSlots": [1, 5]})",
         {"on", "on"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A world for each case, so that neither the upgrade file nor the factories carry anything
        // over.
        UpgradeWorld world;
        ASSERT_TRUE(world.DefineTestTower(c.weapons, R"(, "ActiveWeaponSlots": [true, false])"));
        world.WriteUpgrades(std::string(R"({"Name": "A1", "TowerUpgrade": )") + c.upgrade + "}");
        std::unique_ptr<CBaseTower> tower = world.MakeTower();
        EXPECT_TRUE(world.Buy(*tower, 0));
        // Stops the case on a wrong count, before the loop compares slot by slot.
        ASSERT_EQ(tower->GetWeaponSlotCount(), c.slots.size());
        for (size_t slot = 0; slot < c.slots.size(); ++slot)
        {
            SCOPED_TRACE(slot);
            const std::string actual = WeaponIn(*tower, slot) == nullptr         ? ""
                                       : tower->GetWeaponSlot(slot)->IsEnabled() ? "on"
                                                                                 : "off";
            EXPECT_EQ(actual, c.slots[slot]);
        }
    }
}

TEST(TowerUpgrades, AnUpgradeOutOfRangeOrWithoutARecordIsRefusedAndChangesNothing)
{
    {
        // No upgrade file at all: refused, and told once for the run.
        UpgradeWorld bare;
        // The tower names its upgrades, but no upgrade file was written, so the record behind A1
        // cannot be found.
        ASSERT_TRUE(bare.DefineTestTower(R"(["TestWeapon"])"));
        std::unique_ptr<CBaseTower> tower = bare.MakeTower();
        LogCapture log;
        EXPECT_FALSE(bare.towers.ApplyUpgrade(bare.info, tower.get(), {0, 0}, 0));
        EXPECT_TRUE(log.Contains("TestTower.upgrades cannot be read"));
    }
    UpgradeWorld world;
    ASSERT_TRUE(world.DefineTestTower(R"(["TestWeapon"])"));
    std::unique_ptr<CBaseTower> tower = world.MakeTower();
    LogCapture log;
    // Written after the tower was made, which works because the records are looked up when an
    // upgrade is applied. Both records would turn on CanTargetCamo, which makes that flag show
    // whether anything was applied; A2 is marked for aircraft.
    world.WriteUpgrades(R"({"Name": "A1", "TowerUpgrade": {"Replace": {"CanTargetCamo": true}}},
        {"Name": "A2", "TowerUpgrade": {"Replace": {"CanTargetCamo": true}}, "IsAircraftUpgrade": true})");
    const struct
    {
        const char* what;
        // Three ways to miss: there are just paths 0 and 1, each has levels 0 to 2, and B1 is
        // named by the tower but has no record in the file.
        STowerUpgradeId upgrade;
    } refused[] = {{"path 2", {2, 0}}, {"a level the path lacks", {0, 3}}, {"a name the file lacks", {1, 0}}};
    for (const auto& r : refused)
    {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(world.towers.ApplyUpgrade(world.info, tower.get(), r.upgrade, r.upgrade.Path));
        EXPECT_FALSE(tower->m_Properties.CanTargetCamo);
    }
    EXPECT_TRUE(log.Contains("TestTower.upgrades has no upgrade \"B1\""));
    // A null info or a null tower is refused as well, by returning false.
    EXPECT_FALSE(world.towers.ApplyUpgrade(nullptr, tower.get(), {0, 0}, 0));
    EXPECT_FALSE(world.towers.ApplyUpgrade(world.info, nullptr, {0, 0}, 0));
    // An aircraft upgrade on a tower that has launched none applies nothing and succeeds.
    EXPECT_TRUE(world.towers.ApplyUpgrade(world.info, tower.get(), {0, 1}, 0));
    EXPECT_FALSE(tower->m_Properties.CanTargetCamo);
    // A1 is applied after A2 here: ApplyUpgrade does not ask whether earlier levels were bought.
    // Keeping the order is up to the caller, as Buy does.
    EXPECT_TRUE(world.towers.ApplyUpgrade(world.info, tower.get(), {0, 0}, 0));
    EXPECT_TRUE(tower->m_Properties.CanTargetCamo);
    // The name comes from the tower's own lists, so B3 is found without a record in the upgrade
    // file; level 3 and path 2 lie outside the lists and give EmptyText.
    EXPECT_EQ(world.towers.GetUpgradeDefinitionName(TowerType::TestTower, {1, 2}), "B3");
    EXPECT_EQ(world.towers.GetUpgradeDefinitionName(TowerType::TestTower, {1, 3}), world.towers.EmptyText);
    EXPECT_EQ(world.towers.GetUpgradeDefinitionName(TowerType::TestTower, {2, 0}), world.towers.EmptyText);
}

// "Replace" values stand in for the tower's, "Adjust" values combine with them.
TEST(TowerUpgrades, TowerKeysFollowReplaceAndAdjust)
{
    using tCheck = std::function<void(const CBaseTower&)>;
    // The four ordered modes; a lambda in the table below refers to this vector, so it has to
    // outlive the loop.
    const std::vector<uint32_t> ordered{1, 2, 4, 8};
    const struct
    {
        const char* what;
        // Goes between the braces of "TowerUpgrade", so it holds whole keys such as "Replace" and
        // "Adjust".
        const char* keys;
        tCheck check;
    } cases[] = {
        {"Replace RotatesToTarget false", R"("Replace": {"RotatesToTarget": false})",
         [](const CBaseTower& t) { EXPECT_FALSE(t.m_Properties.RotatesToTarget); }},
        {"Adjust CanTargetCamo without Replace does nothing", R"("Adjust": {"CanTargetCamo": true})",
         [](const CBaseTower& t) { EXPECT_FALSE(t.m_Properties.CanTargetCamo); }},
        {"Adjust CanTargetCamo beside an empty Replace",
         R"("Replace": {}, "Adjust": {"CanTargetCamo": true})",
         [](const CBaseTower& t) { EXPECT_TRUE(t.m_Properties.CanTargetCamo); }},
        {"switches start from their own values, not the tower's",
         R"("Replace": {"FiresWeaponsInSequence": false, "DontResetAnimation": true}, "Adjust": {"RotatesToTarget": false})",
         [](const CBaseTower& t)
         {
             EXPECT_FALSE(t.m_Properties.FiresWeaponsInSequence);
             EXPECT_TRUE(t.m_Properties.DontResetAnimation);
             // The false in "Adjust" does not switch the tower's rotation off; the first case
             // shows that false in "Replace" does.
             EXPECT_TRUE(t.m_Properties.RotatesToTarget);
         }},
        {"Adjust InitialAngle 90 sets 90", R"("Adjust": {"InitialAngle": 90})",
         [](const CBaseTower& t) { EXPECT_FLOAT_EQ(t.GetAngle(), 90.0f); }},
        {"Replace TargetingMode Strong offers the four ordered modes",
         R"("Replace": {"TargetingMode": "Strong"})",
         [&](const CBaseTower& t)
         {
             EXPECT_EQ(t.m_AvailableTargetModes, ordered);
             // Naming a single ordered mode offers all four but makes the named one current.
             EXPECT_EQ(t.GetTargetMode(), TargetMode::Strong);
         }},
        {"TargetingMode Submerge offers itself only", R"("Adjust": {"TargetingMode": "Submerge"})",
         [](const CBaseTower& t)
         {
             EXPECT_EQ(t.m_AvailableTargetModes, std::vector<uint32_t>{1024});
             EXPECT_EQ(t.GetTargetMode(), 1024u);
         }},
        {"AvailableTargetModes are appended",
         R"("Replace": {"AvailableTargetModes": ["Arc"]}, "Adjust": {"AvailableTargetModes": ["Last"]})",
         [](const CBaseTower& t)
         {
             EXPECT_EQ(t.m_AvailableTargetModes, (std::vector<uint32_t>{TargetMode::Arc, TargetMode::Last}));
             // Adding modes to choose from does not change the mode in use.
             EXPECT_EQ(t.GetTargetMode(), TargetMode::First);
         }},
        {"flags are ORed into the tower's",
         R"("Replace": {"DrawWeaponsOnTop": true}, "Adjust": {"SkipFirstFrameWhenFiring": true, "UseDefaultRangeCircle": false})",
         [](const CBaseTower& t)
         {
             EXPECT_TRUE(t.m_Properties.DrawWeaponsOnTop);
             EXPECT_TRUE(t.m_Properties.SkipFirstFrameWhenFiring);
             // The tower file sets this flag to true, and combining it with false by OR leaves it
             // true; an upgrade can turn these flags on but not off.
             EXPECT_TRUE(t.m_Properties.UseDefaultRangeCircle);
         }},
        {"PlacementFiringSequence is Replace's list with Adjust's appended",
         R"("Replace": {"PlacementFiringSequence": [1]}, "Adjust": {"PlacementFiringSequence": [2]})",
         [](const CBaseTower& t) {
             EXPECT_EQ(t.m_Properties.PlacementFiringSequence, (std::vector<uint32_t>{1, 2}));
         }},
        {"FiringSequence takes Replace's steps then Adjust's, each from its first slot",
         R"("Replace": {"FiringSequence": [[0, 1], [1]]}, "Adjust": {"FiringSequence": [[0]]})",
         [](const CBaseTower& t)
         {
             EXPECT_EQ(t.m_Properties.FiringSequence, (std::vector<std::vector<uint32_t>>{{0, 1}, {1}, {0}}));
             // There is one position for each step, so two steps from "Replace" and one from
             // "Adjust" need three, all starting at 0.
             EXPECT_EQ(t.m_SequencePositions, (std::vector<uint32_t>{0, 0, 0}));
         }},
        {"an empty FiringSequence in Adjust alone empties the sequence",
         R"("Adjust": {"FiringSequence": []})",
         [](const CBaseTower& t) { EXPECT_TRUE(t.m_Properties.FiringSequence.empty()); }},
        {"a key of the wrong type counts as absent",
         R"("Replace": {"RotatesToTarget": 3, "InitialAngle": "x"})",
         [](const CBaseTower& t)
         {
             // 3 is not a boolean and "x" is not a number, so the tower keeps its true and the 30
             // degrees from its file; the upgrade itself still succeeds.
             EXPECT_TRUE(t.m_Properties.RotatesToTarget);
             EXPECT_FLOAT_EQ(t.GetAngle(), 30.0f);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        UpgradeWorld world;
        // The starting values are chosen to differ from what the cases set, so that a key which
        // was ignored shows up.
        ASSERT_TRUE(
            world.DefineTestTower(R"(["TestWeapon"])", R"(, "InitialAngle": 30, "UseDefaultRangeCircle": true,
            "FiresWeaponsInSequence": true, "FiringSequence": [[0]])"));
        world.WriteUpgrades(std::string(R"({"Name": "A1", "TowerUpgrade": {)") + c.keys + "}}");
        std::unique_ptr<CBaseTower> tower = world.MakeTower();
        // The tower has no modes of its own in this list, so the exact lists expected above come
        // from the upgrade alone.
        ASSERT_TRUE(tower->m_AvailableTargetModes.empty());
        EXPECT_TRUE(world.Buy(*tower, 0));
        c.check(*tower);
    }
}

// Steps given only in "Adjust" cannot be read: the upgrade fails, and what it changed before
// the steps stays changed.
TEST(TowerUpgrades, AFiringSequenceOnlyAdjustedFailsTheUpgradeAfterItsEarlierChanges)
{
    UpgradeWorld world;
    ASSERT_TRUE(world.DefineTestTower(R"(["TestWeapon"])",
                                      R"(, "FiresWeaponsInSequence": true, "FiringSequence": [[0]])"));
    // The new weapon and DrawWeaponsOnTop are handled before the steps, so they are in place when
    // A1 fails. An empty list in "Adjust" alone is accepted, as the table above shows; it is the
    // step [1] without a "Replace" that cannot be read.
    world.WriteUpgrades(R"({"Name": "A1", "TowerUpgrade": {"Weapons": {"1": "TestWeapon"},
        "Adjust": {"DrawWeaponsOnTop": true, "FiringSequence": [[1]]}}},
        {"Name": "A2", "TowerUpgrade": {"Replace": {"FiringSequence": [[0], "x"]}}})");
    std::unique_ptr<CBaseTower> tower = world.MakeTower();
    LogCapture log;
    EXPECT_FALSE(world.Buy(*tower, 0));
    EXPECT_TRUE(log.Contains("upgrade \"A1\" stops"));
    // Buy returns before counting a failed upgrade. As it would therefore try A1 again, A2 is
    // applied directly below.
    EXPECT_EQ(tower->GetUpgradeLevel(0), 0);
    EXPECT_NE(WeaponIn(*tower, 1), nullptr);
    EXPECT_TRUE(tower->m_Properties.DrawWeaponsOnTop);
    // The sequence from the tower file survives: the failed step neither replaced nor emptied it.
    EXPECT_EQ(tower->m_Properties.FiringSequence, (std::vector<std::vector<uint32_t>>{{0}}));
    // A step of the wrong kind fails the same way.
    EXPECT_FALSE(world.towers.ApplyUpgrade(world.info, tower.get(), {0, 1}, 0));
    EXPECT_EQ(tower->m_Properties.FiringSequence, (std::vector<std::vector<uint32_t>>{{0}}));
}

// Weapon fragments go to the slots they select: "SlotIndex", else "SlotIndices", else slot 0;
// slots without a weapon are passed over.
TEST(TowerUpgrades, AWeaponFragmentUpgradesTheSlotsItSelects)
{
    const struct
    {
        // Put in front of "Adjust", so a selection that is not empty ends with a comma.
        const char* selection;
        // The weapon's cooldown is 1 and the fragment adds 1, so 2 marks an upgraded slot. Index 7
        // is past the three slots and is passed over, "SlotIndex" wins over "SlotIndices", and an
        // empty list selects no slot at all instead of falling back to slot 0.
        std::vector<float> cooldowns;
    } cases[] = {
        {"", {2.0f, 1.0f, 1.0f}},
        {R"("SlotIndices": [1, 2, 7],)", {1.0f, 2.0f, 2.0f}},
        {R"("SlotIndex": 1, "SlotIndices": [0],)", {1.0f, 2.0f, 1.0f}},
        {R"("SlotIndices": [],)", {1.0f, 1.0f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.selection);
        UpgradeWorld world;
        ASSERT_TRUE(world.DefineTestTower(R"(["TestWeapon", "TestWeapon", "TestWeapon"])"));
        world.WriteUpgrades(std::string(R"({"Name": "A1", "WeaponUpgrade": {)") + c.selection +
                            R"( "Adjust": {"CooldownTime": 1}}})");
        std::unique_ptr<CBaseTower> tower = world.MakeTower();
        EXPECT_TRUE(world.Buy(*tower, 0));
        for (size_t slot = 0; slot < c.cooldowns.size(); ++slot)
            EXPECT_FLOAT_EQ(WeaponIn(*tower, slot)->Settings.CooldownTime, c.cooldowns[slot]) << slot;
    }
}

// B1 bought on a tower with A1 and A2: the upgrade {1, 0}. The weapon it makes in slot 1 first
// takes A1 and A2 (path A), then B1's own fragment (path B), which replaces the range A2 adjusted.
TEST(TowerUpgrades, AWeaponAnUpgradeMakesTakesTheEarlierUpgradesFirst)
{
    UpgradeWorld world;
    ASSERT_TRUE(world.DefineTestTower(R"(["TestWeapon"])"));
    // A1 and A2 already select slot 1, which does not exist when they are bought; their fragments
    // for it take effect when B1 makes the weapon. A1 gives its fragment in the list
    // "WeaponUpgrades" and A2 as the single "WeaponUpgrade", and both forms are read.
    world.WriteUpgrades(R"({"Name": "A1", "WeaponUpgrades": [{"SlotIndices": [0, 1], "TaskUpgrade": [],
            "Adjust": {"CooldownTime": 1}}]},
        {"Name": "A2", "WeaponUpgrade": {"SlotIndices": [0, 1], "TaskUpgrade": [],
            "Adjust": {"CooldownTime": 2, "TargetRange": 16}}},
        {"Name": "B1", "TowerUpgrade": {"Weapons": {"1": "TestWeapon"}},
         "WeaponUpgrade": {"SlotIndex": 1, "TaskUpgrade": [], "Replace": {"TargetRange": 50}}})");
    std::unique_ptr<CBaseTower> tower = world.MakeTower();
    ASSERT_TRUE(world.Buy(*tower, 0));
    ASSERT_TRUE(world.Buy(*tower, 0));
    // Selecting a slot in a fragment does not create it, so the tower still has one slot after A1
    // and A2.
    ASSERT_EQ(tower->GetWeaponSlotCount(), 1u);
    ASSERT_TRUE(world.Buy(*tower, 1));

    const CWeapon* first = WeaponIn(*tower, 0);
    const CWeapon* made = WeaponIn(*tower, 1);
    ASSERT_TRUE(first && made);
    // The levels are kept for each weapon: the new one has caught up with two upgrades on path A
    // and has taken one on path B.
    EXPECT_EQ(made->UpgradeLevels[0], 2);
    EXPECT_EQ(made->UpgradeLevels[1], 1);
    // 1 from the weapon file, plus 1 from A1, plus 2 from A2.
    EXPECT_FLOAT_EQ(made->Settings.CooldownTime, 4.0f);
    // B1 sets 50 after A2's adjustment. In the other order A2 would have changed the 50 again.
    EXPECT_FLOAT_EQ(made->Settings.TargetRange, 50.0f);
    EXPECT_EQ(first->UpgradeLevels[0], 2);
    // B1's fragment selects slot 1, so the first weapon does not count it and keeps the range A2
    // gave it.
    EXPECT_EQ(first->UpgradeLevels[1], 0);
    EXPECT_FLOAT_EQ(first->Settings.CooldownTime, 4.0f);
    EXPECT_FLOAT_EQ(first->Settings.TargetRange, 60.0f);
}

// Aircraft upgrades reach every aircraft of the tower (their speed, their flight modes, their
// levels); "Aircraft" with "Replace" swaps the tower's aircraft for new ones started from it.
TEST(TowerUpgrades, AircraftUpgradesReachTheTowersAircraft)
{
    UpgradeWorld world;
    CAircraftManager manager;
    manager.SetSystemPointers(&world.registry);
    // The manager must be in the registry before the tower is made, because the listed aircraft
    // are handed to it during Instantiate.
    world.registry.m_pAircraftManager = &manager;
    for (const char* name : {"AcePlane", "PhoenixPlane"})
        world.DefineAircraft(name);
    ASSERT_TRUE(world.DefineTestTower("[]", R"(, "AircraftList": ["AcePlane", "AcePlane"])"));
    // A1 is marked "IsAircraftUpgrade", so its keys go to the planes and not to the tower. A2 has
    // no such mark: it changes the tower itself, whose aircraft it swaps.
    world.WriteUpgrades(R"({"Name": "A1", "TowerUpgrade": {"Adjust": {"AircraftSpeed": 30,
            "AvailableFlightModes": ["Pursuit"]}}, "IsAircraftUpgrade": true},
        {"Name": "A2", "TowerUpgrade": {"Replace": {"Aircraft": ["PhoenixPlane"]}}})");
    std::unique_ptr<CBaseTower> tower = world.MakeTower();
    ASSERT_EQ(tower->GetChildTowers().size(), 2u);
    ASSERT_TRUE(world.Buy(*tower, 0));
    for (CBaseTower* child : tower->GetChildTowers())
    {
        // The cast to a reference throws if a child is not an aircraft, which fails the test.
        const auto& plane = dynamic_cast<const CAircraft&>(*child);
        // The defined speed of 100 plus the 30 from "Adjust".
        EXPECT_FLOAT_EQ(plane.GetFlightSettings().AircraftSpeed, 130.0f);
        EXPECT_EQ(plane.GetFlightSettings().AvailableFlightModes, std::vector<uint32_t>{FlightMode::Pursuit});
        EXPECT_EQ(plane.GetUpgradeLevel(0), 1);
    }
    EXPECT_FALSE(tower->m_Properties.CanTargetCamo) << "the tower itself is untouched";

    // A copy, because the next upgrade rewrites the tower's list while the old planes are still to
    // be checked.
    const std::vector<CBaseTower*> before = tower->GetChildTowers();
    ASSERT_TRUE(world.Buy(*tower, 0));
    for (const CBaseTower* old : before)
        EXPECT_TRUE(old->IsDying());
    ASSERT_EQ(tower->GetChildTowers().size(), 1u);
    EXPECT_EQ(tower->GetChildTowers().front()->m_TowerType, TowerType::PhoenixPlane);
    // The aircraft hold the tower: they go first.
    manager.Clear();
    tower.reset();
    // The manager is a local declared after the world and goes first, so the registry must not
    // keep its address.
    world.registry.m_pAircraftManager = nullptr;
}

// An upgrade whose "Aircraft" names a type not read yet reads that definition in the middle of
// its own keys: the keys after "Aircraft" still apply.
TEST(TowerUpgrades, AnAircraftReadInsideTheUpgradeLeavesItsLaterKeysToIt)
{
    UpgradeWorld world;
    CAircraftManager manager;
    manager.SetSystemPointers(&world.registry);
    world.registry.m_pAircraftManager = &manager;
    // The definition is on disk, but the test tower lists no aircraft, so PhoenixPlane is first
    // read when A1 reaches its "Aircraft" key.
    world.DefineAircraft("PhoenixPlane");
    ASSERT_TRUE(world.DefineTestTower("[]"));
    // "Aircraft" stands first on purpose: the keys behind it are the ones that would be lost if
    // reading the plane's definition disturbed the reading of the upgrade.
    world.WriteUpgrades(R"({"Name": "A1", "TowerUpgrade": {"Replace": {"Aircraft": ["PhoenixPlane"],
        "TargetingMode": "Strong", "InitialAngle": 45, "RotatesToTarget": false, "FiringSequence": [[0]]}}})");
    std::unique_ptr<CBaseTower> tower = world.MakeTower();
    ASSERT_TRUE(world.Buy(*tower, 0));
    ASSERT_EQ(tower->GetChildTowers().size(), 1u);
    EXPECT_EQ(tower->GetChildTowers().front()->m_TowerType, TowerType::PhoenixPlane);
    // This and the checks below cover one later key each; all their values differ from what the
    // tower had before.
    EXPECT_EQ(tower->GetTargetMode(), TargetMode::Strong);
    EXPECT_FLOAT_EQ(tower->GetAngle(), 45.0f);
    EXPECT_FALSE(tower->m_Properties.RotatesToTarget);
    EXPECT_EQ(tower->m_Properties.FiringSequence, (std::vector<std::vector<uint32_t>>{{0}}));
    // Same order as in the test above: aircraft, then tower, then the registry's pointer to the
    // manager.
    manager.Clear();
    tower.reset();
    world.registry.m_pAircraftManager = nullptr;
}
