/*
 * Builds towers and weapons from the test pack's definition files and checks the objects that come
 * out: target modes, lab and premium modifiers, child aircraft, sprites, skins and the fire
 * animation. TowerWorld copies the files into the test folder and links the registry. Its
 * TestTower() rewrites the tower file with a test's changes and empties the info store, so the
 * next lookup reads the new file. Tests then pass the returned info to Instantiate with a player
 * slot and inspect the tower. An info fetched before a call of TestTower() has to be fetched again
 * after it.
 */
#include "Game/Factories/LabFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Graphics/Management/StageData.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

namespace
{
// A registry whose tower factory reads the test pack's tower, lab, sprite and skin files, with
// a texture manager for the sprites.
struct TowerWorld : ProfileRegistry
{
    TowerWorld()
    {
        // The texture manager and lab factory go into the registry before
        // DistributeSystemPointers, which hands the registry's pointers on; set later, they would
        // miss that pass.
        registry.m_pTextureManager = &textures;
        registry.m_pLabFactory = new CLabFactory();
        registry.DistributeSystemPointers();
        // CopyFromPack also returns the file's text. It is kept unchanged, so changes made for one
        // case do not leak into the next.
        testTower = CopyFromPack("TowerDefinitions/TestTower.tower");
        CopyFromPack("WeaponDefinitions/TestTower/TestWeapon.weapon");
        CopyFromPack("LabDefinitions/TestLab.json");
        CopyFromPack("TowerSpriteUpgradeDefinitions/TestTower.json");
        CopyFromPack("TowerSkinDefinitions/BetaSkin.json");
        for (const char* sprite : {"test_tower_0", "test_tower_a", "test_tower_b", "skin_test_tower_0",
                                   "test_tower_lone", "skin_test_tower_lone", "Nested/test_tower_deep"})
            CopyFromPack(std::string("TowerSprites/") + sprite + ".json");
    }
    // The test tower with its keys changed ("" drops a key).
    STowerInfo* TestTower(const std::map<std::string, std::string>& changes)
    {
        // Starts again from the kept pack text, not from the file on disk, which may still hold
        // the changes of an earlier call.
        json_spirit::mValue file;
        json_spirit::read(testTower, file);
        // The values are JSON text, so a string needs its own quotes: R"("Close")" sets the string
        // Close. A key the file lacks is added by operator[].
        for (const auto& [key, value] : changes)
            if (value.empty())
                file.get_obj().erase(key);
            else
                json_spirit::read(value, file.get_obj()[key]);
        t.folder.Write(TestFileIO::AssetFolder() + CTowerFactory::TowerFolder + "TestTower.tower",
                       json_spirit::write(file));
        // Without this the factory could hand back the info read from the previous version of the
        // file.
        towers.GetInfoStore()->Infos.clear();
        return towers.GetTowerInfo(TowerType::TestTower);
    }
    STowerInfo* UpgradeSpriteTower()
    {
        // DefaultSprite is dropped so that the sprite comes from the upgrade table and not from a
        // single fixed file.
        return TestTower({{"DefaultSprite", ""}, {"SpriteUpgradeDefinition", R"("TestTower.json")"}});
    }
    // The file name of the tower's sprite's compound; "" for none.
    static std::string SpriteOf(const CBaseTower& tower)
    {
        // Both a tower without a sprite and a sprite without a compound give "", so tests can
        // compare the result without a null check.
        const CCompoundSprite* sprite = tower.GetSprite();
        return sprite && sprite->GetCompound() ? sprite->GetCompound()->name : "";
    }

    // Members are built in the order they are declared, so the loader exists before the texture
    // manager that is given its address, and it is destroyed after it.
    CTextureLoader loader{t.io.get()};
    CTextureManager textures{&loader, t.io.get()};
    std::string testTower;
};

// A tower world whose towers fly their listed aircraft through an aircraft manager.
struct AircraftTowerWorld : TowerWorld
{
    AircraftTowerWorld()
    {
        // The manager gets its own pointers first and is then made known to the registry, through
        // which towers reach it when they are instantiated.
        manager.SetSystemPointers(&registry);
        registry.m_pAircraftManager = &manager;
    }
    // The manager is destroyed as a member of this struct, before the registry in the base;
    // clearing the pointer here keeps the registry from holding a dead address in between.
    ~AircraftTowerWorld() { registry.m_pAircraftManager = nullptr; }
    CAircraftManager manager;
};

// A compound's name is the file name followed by its folder, so expected names are written as
// "test_tower_0.json" + Sprites.
constexpr const char* Sprites = "Assets/JSON/TowerSprites/";
} // namespace

// The offered list starts from the type's own mode and follows what the modifiers make of it.
// "Close" alone offers the four ordered modes 1, 2, 4 and 8, and "AnyInRange" offers just itself.
// Once the lab item turns the tower to Submerge (1024), the list is the type's own mode plus 1024,
// so "Strong" gives {8, 1024} and not the four.
TEST(TowerInstantiation, TargetModesOfferedFollowTheModifiedMode)
{
    TowerWorld world;
    world.Profile().LabItems = {"TestLab"};
    const struct
    {
        const char* mode;
        uint32_t experience;
        std::vector<uint32_t> offered;
        uint32_t towerMode;
    } cases[] = {{R"("Close")", 0, {1, 2, 4, 8}, TargetMode::Close},
                 {R"("AnyInRange")", 0, {16}, TargetMode::AnyInRange},
                 // Level 3 of the lab item turns every tower to Submerge.
                 {R"("AnyInRange")", 300, {16, 1024}, TargetMode::Submerge},
                 {R"("Strong")", 300, {8, 1024}, TargetMode::Submerge}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mode) + " at " + std::to_string(c.experience));
        // The experience is set before the tower is made, because the lab level is worked out from
        // the profile on the way to the finished tower.
        world.Profile().LabXP["TestLab"] = static_cast<float>(c.experience);
        STowerInfo* info = world.TestTower({{"TargetingMode", c.mode}});
        const std::unique_ptr<CBaseTower> tower = world.towers.Instantiate(info, 0);
        EXPECT_EQ(info->TargetModes, c.offered);
        EXPECT_EQ(tower->GetTargetMode(), c.towerMode);
    }
}

TEST(TowerInstantiation, LabLevelsPremiumUpgradesAndThePartnersLoadout)
{
    TowerWorld world;
    // NoSuchLab has no definition file; the tower must still be built and still get the bonus of
    // TestLab beside it.
    world.Profile().LabItems = {"TestLab", "NoSuchLab"};
    world.Profile().PremiumUpgrades = {"zlt5biggerbeacons"};
    world.DefineTower({"ZedezoVillage"});
    // The lab's level 1 adds 10 to the range; level 2 gives no tower bonus.
    const struct
    {
        // The level's bonus replaces that of the level before and does not add to it: at 50 the
        // range stays 100, at 150 level 1 makes it 110, and at 250 level 2 brings it back to 100.
        float experience;
        float range;
    } levels[] = {{50, 100}, {150, 110}, {250, 100}};
    for (const auto& l : levels)
    {
        SCOPED_TRACE(l.experience);
        world.Profile().LabXP["TestLab"] = l.experience;
        const auto tower = world.towers.Instantiate(world.TestTower({}), 0);
        EXPECT_FLOAT_EQ(tower->m_ModifierStack.ModifyTargetRange(100.0f), l.range);
    }
    // The lab experience is still 250 from the last round of the loop, so the step from 100 to 204
    // comes from the premium upgrade alone.
    STowerInfo* village = world.towers.GetTowerInfo(TowerType::ZedezoVillage);
    EXPECT_FLOAT_EQ(world.towers.Instantiate(village, 0)->m_ModifierStack.ModifyTargetRange(100.0f), 204.0f)
        << "the beacons; lab level 2 gives nothing";
    EXPECT_FLOAT_EQ(world.towers.Instantiate(world.TestTower({}), 0)->m_ModifierStack.ModifyTargetRange(1.0f),
                    1.0f)
        << "the beacons are for the village only";

    // In a co-op match the lab levels of a tower depend on whose slot it is built for. The
    // partner's 150 experience is level 1, so slot 1 gets 100 + 10 = 110, while slot 0 keeps the
    // local profile's 204.
    SCoopMatchRecord match;
    match.LocalSlot = 0;
    match.PartnerLabItems = {{"TestLab", 150}};
    world.registry.m_pCoopMatch = &match;
    // TestTower() emptied the info store a few lines up, so the village's info is looked up again
    // instead of reusing the earlier pointer.
    village = world.towers.GetTowerInfo(TowerType::ZedezoVillage);
    EXPECT_FLOAT_EQ(world.towers.Instantiate(village, 1)->m_ModifierStack.ModifyTargetRange(100.0f), 110.0f)
        << "the partner's lab, without the local beacons";
    EXPECT_FLOAT_EQ(world.towers.Instantiate(village, 0)->m_ModifierStack.ModifyTargetRange(100.0f), 204.0f);
    // The match is a local declared after the world and is destroyed before it, so the registry
    // must let go of it first.
    world.registry.m_pCoopMatch = nullptr;
}

// Listed aircraft wait on the aircraft manager until the tower is placed; a missing one is logged.
TEST(TowerInstantiation, ListedAircraftWaitForThePlacement)
{
    AircraftTowerWorld world;
    CAircraftManager& manager = world.manager;
    // AcePlane gets a definition and PhoenixPlane gets none: one entry of the list below succeeds
    // and the other has to be skipped with a log line.
    world.t.folder.Write(TestFileIO::AssetFolder() + CTowerFactory::TowerFolder + "AcePlane.tower",
                         R"({"IsAircraft": true, "TypeName": "AcePlane", "TargetingMode": "First",
                             "AircraftSpeed": 80, "TargetIsWeaponOrigin": false, "DefaultWeapons": [],
                             "CanTargetCamo": false, "RotatesToTarget": true})");
    // The capture has to exist before Instantiate runs, since the missing definition is reported
    // during that call.
    LogCapture log;
    auto tower =
        world.towers.Instantiate(world.TestTower({{"AircraftList", R"(["AcePlane", "PhoenixPlane"])"}}), 0);
    ASSERT_TRUE(tower);
    EXPECT_TRUE(
        log.Contains("TestTower: no aircraft definition Assets/JSON/TowerDefinitions/PhoenixPlane.tower"));
    // An ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(tower->GetChildTowers().size(), 1u);
    auto* plane = dynamic_cast<CAircraft*>(tower->GetChildTowers().front());
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->GetParentTower(), tower.get());
    EXPECT_FLOAT_EQ(plane->GetFlightSettings().AircraftSpeed, 80.0f);
    EXPECT_EQ(manager.GetPendingTowers(), std::vector<CBaseTower*>{plane});
    // The plane refers to its parent tower, and the local tower is destroyed before the world and
    // its manager. Clearing here removes the plane while its parent still exists.
    manager.Clear();
}

// Only aircraft are built from an aircraft list: a tower naming itself, or another tower that
// names it back, would build itself until the stack ran out.
TEST(TowerInstantiation, AnAircraftListNamingTowersBuildsNoneOfThem)
{
    AircraftTowerWorld world;
    CAircraftManager& manager = world.manager;
    // HeliPilot lists TestTower, which lists HeliPilot, closing a loop of two. It has no
    // "IsAircraft" key, which is what makes it a tower here.
    world.t.folder.Write(TestFileIO::AssetFolder() + CTowerFactory::TowerFolder + "HeliPilot.tower",
                         R"({"TypeName": "HeliPilot", "AircraftList": ["TestTower"]})");
    LogCapture log;
    auto tower =
        world.towers.Instantiate(world.TestTower({{"AircraftList", R"(["TestTower", "HeliPilot"])"}}), 0);
    // Refusing both entries costs the tower its aircraft but does not stop it from being built.
    ASSERT_TRUE(tower);
    EXPECT_TRUE(tower->GetChildTowers().empty());
    EXPECT_TRUE(log.Contains("TestTower: Assets/JSON/TowerDefinitions/TestTower.tower is the tower itself, not an "
                             "aircraft; the tower has one aircraft fewer"));
    EXPECT_TRUE(log.Contains("TestTower: Assets/JSON/TowerDefinitions/HeliPilot.tower is a tower, not an aircraft"));
    EXPECT_TRUE(manager.GetPendingTowers().empty());
}

TEST(TowerSprites, EachUpgradePairShowsItsSprite)
{
    TowerWorld world;
    STowerInfo* info = world.UpgradeSpriteTower();
    ASSERT_TRUE(info);
    // The stop key names the definition key at which reading stopped; empty means the whole
    // definition, sprite table included, was read.
    EXPECT_EQ(world.towers.GetStopKey(), "");
    const struct
    {
        // Levels on path 0 and path 1. Several pairs may share a sprite, as 1,0 and 2,2 do, and a
        // pair may have none, as 3,3, which is expected to leave the tower without a compound.
        int a, b;
        std::string sprite;
    } pairs[] = {{0, 0, "test_tower_0.json"}, {1, 0, "test_tower_a.json"},    {0, 2, "test_tower_b.json"},
                 {2, 2, "test_tower_a.json"}, {4, 2, "test_tower_deep.json"}, {3, 3, ""}};
    for (const auto& p : pairs)
    {
        SCOPED_TRACE(std::to_string(p.a) + std::to_string(p.b));
        // A new tower for each pair, since levels are only raised here and would pile up from one
        // pair to the next.
        std::unique_ptr<CBaseTower> tower = world.towers.Instantiate(info, 0);
        for (int i = 0; i < p.a; ++i)
            tower->RaiseUpgradeLevel(0);
        for (int i = 0; i < p.b; ++i)
            tower->RaiseUpgradeLevel(1);
        // The info argument may be null, unlike the tower, whose absence is logged at the end of
        // this test.
        world.towers.UpdateSpriteGraphic(tower.get(), nullptr);
        EXPECT_EQ(TowerWorld::SpriteOf(*tower),
                  p.sprite.empty()
                      ? ""
                      : p.sprite + (p.a == 4 ? std::string(Sprites) + "Nested/" : std::string(Sprites)));
    }
    // The compound's "FirePosition" is where shots leave, turned with the tower.
    std::unique_ptr<CBaseTower> tower = world.towers.Instantiate(info, 0);
    // With the tower at (100, 50) and its angle untouched, the fire position is expected at (100,
    // 38), 12 units less in y.
    tower->SetXY(100.0f, 50.0f);
    EXPECT_NEAR(tower->GetFirePosition().x, 100.0f, 1e-4f);
    EXPECT_NEAR(tower->GetFirePosition().y, 38.0f, 1e-4f);
    LogCapture log;
    world.towers.UpdateSpriteGraphic(nullptr, info);
    EXPECT_TRUE(log.Contains("pTower is NULL"));
}

TEST(TowerSprites, DefaultSpritesAndBrokenTables)
{
    TowerWorld world;
    const auto deep = world.towers.Instantiate(
        world.TestTower({{"DefaultSprite", R"("Assets/JSON/TowerSprites/Nested/test_tower_deep.json")"}}), 0);
    EXPECT_EQ(TowerWorld::SpriteOf(*deep), std::string("test_tower_deep.json") + Sprites + "Nested/")
        << "the part up to the last / is the folder";

    LogCapture log;
    json_spirit::mValue table;
    json_spirit::read(world.CopyFromPack("TowerSpriteUpgradeDefinitions/TestTower.json"), table);
    // The table holds 30 sprites with indices 0 to 29, so 30 is the first index outside it. A bad
    // index spoils just its own pair, whereas the missing pair 42 ends the reading.
    table.get_obj()["UpgradeLevels"].get_obj()["10"] = 30;
    table.get_obj()["UpgradeLevels"].get_obj().erase("42");
    world.t.folder.Write(TestFileIO::AssetFolder() + CTowerFactory::SpriteUpgradeFolder + "TestTower.json",
                         json_spirit::write(table));
    STowerInfo* info = world.UpgradeSpriteTower();
    EXPECT_TRUE(log.Contains("sprite 30 of pair 10 is outside the table of 30"));
    EXPECT_EQ(world.towers.GetStopKey(), "SpriteUpgradeDefinition") << "pair 42 is missing";
    // The last two indices are the levels on the two paths: [1][0] is pair 10, [4][1] is pair 41
    // and [4][2] is pair 42.
    EXPECT_EQ(info->UpgradeSprites[0][1][0], nullptr);
    ASSERT_NE(info->UpgradeSprites[1][4][1], nullptr) << "pairs read before the missing one stay";
    EXPECT_EQ(info->UpgradeSprites[0][4][2], nullptr);
}

TEST(TowerSprites, SkinsSwitchSpritesPerPlayerUntilRestored)
{
    TowerWorld world;
    STowerInfo* upgraded = world.UpgradeSpriteTower();
    SProjectileSkinInfo skin;
    skin.ID = "BetaSkin";
    // The key is the file name of the plain sprite; the value gives prefix, file name and folder,
    // which join to "skin_test_tower_0.json" in the Sprites folder.
    skin.TowerMap["test_tower_0.json"] = {"skin_", "test_tower_0.json", Sprites};
    skin.TowerMap["test_tower_lone.json"] = {"skin_", "test_tower_lone.json", Sprites};
    world.towers.ApplyTowerSkin(skin, 1);
    // The skin was put on for player 1, so the same info yields a skinned tower for slot 1 and a
    // plain one for slot 0.
    EXPECT_EQ(TowerWorld::SpriteOf(*world.towers.Instantiate(upgraded, 1)),
              std::string("skin_test_tower_0.json") + Sprites);
    EXPECT_EQ(TowerWorld::SpriteOf(*world.towers.Instantiate(upgraded, 0)),
              std::string("test_tower_0.json") + Sprites);
    // The second call finds the skin already on. If it saved the current sprite as the one to
    // restore, the skinned sprite would stay for good.
    world.towers.ApplyTowerSkin(skin, 1);
    world.towers.RestoreTowerSkins();
    EXPECT_EQ(TowerWorld::SpriteOf(*world.towers.Instantiate(upgraded, 1)),
              std::string("test_tower_0.json") + Sprites)
        << "a skin applied twice still restores the type's own sprite";

    // This call empties the info store, so the test does not use the earlier info from here on.
    STowerInfo* lone = world.TestTower({{"DefaultSprite", R"("test_tower_lone.json")"}});
    world.CopyFromPack("TowerSkinDefinitions/CacheList.json");
    // This time the skin is found by its ID among the definitions read from the pack, so they have
    // to be cached before the skin is applied. The info already exists by then and must be
    // switched in place.
    world.registry.CacheStartUpDefinitions();
    world.registry.ApplyPlayerSkins({"BetaSkin"}, 0);
    EXPECT_EQ(TowerWorld::SpriteOf(*world.towers.Instantiate(lone, 0)),
              std::string("skin_test_tower_lone.json") + Sprites);
    world.towers.RestoreTowerSkins();
    EXPECT_EQ(TowerWorld::SpriteOf(*world.towers.Instantiate(lone, 0)),
              std::string("test_tower_lone.json") + Sprites);
}

TEST(TowerSprites, TheAnimationSlotsWeaponPlaysTheFireAnimationOnce)
{
    TowerWorld world;
    // Two weapons, so that an animation slot of 1 names a real slot other than the one that fires.
    STowerInfo* info = world.TestTower({{"DefaultSprite", ""},
                                        {"SpriteUpgradeDefinition", R"("TestTower.json")"},
                                        {"DefaultWeapons", R"(["TestWeapon", "TestWeapon"])"}});
    GameTime past;
    // Two seconds in a single step are enough to take the test sprite's fire animation past its
    // end.
    past.deltaSeconds = 2.0f;
    const struct
    {
        // Slot 0 fires in each case. It plays the animation when the index is 0 or -1, but not
        // when the index names slot 1 or when the weapon is fired by hand.
        int32_t animationSlot;
        bool manual;
        bool plays;
    } cases[] = {{-1, false, true}, {0, false, true}, {1, false, false}, {-1, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.animationSlot) + (c.manual ? " manual" : ""));
        // Set on the prototype before Instantiate, because the new tower takes its properties from
        // there.
        info->Prototype->m_Properties.AnimationWeaponSlotIndex = c.animationSlot;
        std::unique_ptr<CBaseTower> tower = world.towers.Instantiate(info, 0);
        CWeaponSlot* slot = tower->GetWeaponSlot(0);
        ASSERT_TRUE(slot && slot->GetWeapon());
        slot->GetWeapon()->Settings.ManuallyFired = c.manual;
        CAnimationSystem& animation = *tower->GetSprite()->GetAnimation();
        tower->OnWeaponFiring(slot);
        EXPECT_EQ(tower->IsFireAnimationRunning(), c.plays);
        EXPECT_EQ(animation.GetState(), c.plays ? ANIMATION_PLAYING_TO_TARGET : ANIMATION_PAUSED);
        tower->ProcessSprite(past);
        EXPECT_FALSE(tower->IsFireAnimationRunning()) << "played out";
        EXPECT_EQ(animation.GetTime(), 0.0f) << "and rewound";
        // A second shot, this time cut short: the weapon being ready again stops the animation
        // without waiting for its end.
        tower->OnWeaponFiring(slot);
        tower->OnWeaponReady(slot);
        EXPECT_FALSE(tower->IsFireAnimationRunning());
        EXPECT_EQ(animation.GetState(), ANIMATION_PAUSED);
    }
    // The prototype still has index -1 from the last case, with which slot 0 would play, so it is
    // the null slot that keeps the animation still.
    std::unique_ptr<CBaseTower> tower = world.towers.Instantiate(info, 0);
    tower->OnWeaponFiring(nullptr);
    EXPECT_FALSE(tower->IsFireAnimationRunning());
}

TEST(WeaponSkins, WeaponSpritesFollowTheProjectileSkinUntilCleared)
{
    TowerWorld world;
    const std::string pack = world.CopyFromPack("WeaponDefinitions/TestTower/TestWeapon.weapon");
    // Two weapon types made from one text, so that one can be read before the skin is set and the
    // other while it is on.
    for (const char* weapon : {"TestWeapon", "ZedezoBank"})
    {
        json_spirit::mValue file;
        json_spirit::read(pack, file);
        file.get_obj()["DefaultSprite"] = "test_tower_a.json";
        file.get_obj()["Type"] = weapon;
        world.t.folder.Write(TestFileIO::AssetFolder() + CWeaponFactory::WeaponFolder + "TestTower/" +
                                 weapon + ".weapon",
                             json_spirit::write(file));
    }
    CWeaponFactory& weapons = *world.registry.m_pWeaponFactory[0];
    const SWeaponInfo* early = weapons.GetInfo("TestTower/TestWeapon.weapon");
    ASSERT_TRUE(early && early->Prototype->GetSprite());
    // Returns a copy of the name and expects both sprite and compound to be present.
    const auto spriteOf = [](const CWeapon& weapon) { return weapon.GetSprite()->GetCompound()->name; };
    const std::string plain = std::string("test_tower_a.json") + Sprites;
    const std::string skinned = std::string("skin_test_tower_0.json") + Sprites;
    SProjectileSkinInfo skin;
    // The skinned name is built from the entry's own file name, not from the key:
    // test_tower_a.json turns into skin_test_tower_0.json.
    skin.ProjectileMap["test_tower_a.json"] = {"skin_", "test_tower_0.json", Sprites};
    weapons.SetProjectileSkin(skin);
    EXPECT_EQ(spriteOf(*early->Prototype), skinned);
    EXPECT_EQ(spriteOf(*weapons.InstantiateByName("TestTower/TestWeapon.weapon", 0)), skinned);
    const SWeaponInfo* late = weapons.GetInfo("TestTower/ZedezoBank.weapon");
    EXPECT_EQ(spriteOf(*late->Prototype), skinned) << "read while the skin is on";
    weapons.SetProjectileSkin(skin);
    // The late weapon was read with the skin on, yet must return to its plain sprite, so that
    // sprite has to be remembered even when it is not shown at first.
    weapons.ClearProjectileSkin();
    EXPECT_EQ(spriteOf(*early->Prototype), plain);
    EXPECT_EQ(spriteOf(*late->Prototype), plain);
}

TEST(TowerSprites, DrawingPlacesTheSpriteWithTheTowerAndHighlightingScalesIt)
{
    TowerWorld world;
    std::unique_ptr<CBaseTower> tower = world.towers.Instantiate(world.UpgradeSpriteTower(), 0);
    CCompoundSprite* sprite = tower->GetSprite();
    ASSERT_TRUE(sprite);
    tower->SetXY(40.0f, 60.0f);
    tower->SetAngle(30.0f);
    // The sprite is brought to the tower's position and angle by drawing, which is why it is
    // checked after this call.
    tower->Draw(true);
    EXPECT_EQ(sprite->GetXY(), CVec2(40.0f, 60.0f));
    EXPECT_FLOAT_EQ(sprite->GetAngle(), 30.0f);
    tower->SetHighlighted(true);
    EXPECT_FLOAT_EQ(sprite->GetScale().x, 1.05f);
    tower->SetHighlighted(false);
    EXPECT_FLOAT_EQ(sprite->GetScale().x, 1.0f);
    // The tower moves to the origin while inactive; the sprite staying at (40, 60) shows that Draw
    // left before placing it.
    tower->SetActive(false);
    tower->SetXY(0.0f, 0.0f);
    tower->Draw(true);
    EXPECT_EQ(sprite->GetXY(), CVec2(40.0f, 60.0f)) << "an inactive tower draws nothing";
}
