/*
 * Tests loading a map, the placement rules for towers and the screen geometry around the play
 * area. The MapWorld fixture builds a real registry, writes the path, mask and definition files of
 * a small made-up field to a test folder, and loads them through CMap. Placement tests then ask
 * the map about points chosen at the edges of that field. The screen is a shared singleton, so
 * tests that change it hold a guard that restores it. The last test loads a map from the test pack
 * instead.
 */
#include "Game/Objects/Maps/Map.h"
#include "TestPaths.h"

#include "Events/EventManager.h"
#include "Game/Application/GameSystemBuilder.h"
#include "Game/Factories/GameRules.h"
#include "Game/Managers/PathManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Masks/MapMaskHelper.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Puts the screen back as the other tests expect it.
struct ScreenGuard
{
    // Copied when the guard is made, so the guard has to come before the first change to the
    // screen.
    CScreenInfo saved = *CScreenInfo::GetInstance();
    ~ScreenGuard() { *CScreenInfo::GetInstance() = saved; }
    // Gives the shared screen and not the saved copy, so an assignment through *screen changes
    // what the game code reads.
    CScreenInfo& operator*() const { return *CScreenInfo::GetInstance(); }
};

// The field of the placement tests, 480 x 320 map units:
//   lane (track and blocked) along y 50..59, a pond x 300..399 y 100..199 with one dry cell at
//   (350, 150), rocks x 100..119 y 200..219, land elsewhere.
std::vector<uint8_t> FieldCells()
{
    // Cells are stored row by row, so (x, y) is at y * 480 + x. A cell that no branch touches
    // stays 0, which is plain land.
    std::vector<uint8_t> cells(480 * 320, 0);
    for (uint32_t y = 0; y < 320; ++y)
        for (uint32_t x = 0; x < 480; ++x)
        {
            uint8_t& cell = cells[y * 480 + x];
            // The lane carries two bits, track and blocked. A tower on it could be refused for
            // either, and RefusalsNameTheRule settles which one is reported.
            if (y >= 50 && y < 60)
                cell = MAP_MASK_TRACK | MAP_MASK_BLOCKED;
            else if (x >= 300 && x < 400 && y >= 100 && y < 200 && !(x == 350 && y == 150))
                cell = MAP_MASK_WATER;
            else if (x >= 100 && x < 120 && y >= 200 && y < 220)
                cell = MAP_MASK_BLOCKED;
        }
    return cells;
}

// One path along the middle of the lane, starting and ending 20 units outside the field.
constexpr const char* LineGraph =
    R"({"Nodes": [{"Points": [[-20, 55], [500, 55]], "Flags": 3}], "Links": []})";
} // namespace

// The registry as the game builds it, over map files the tests write.
class MapWorld : public testing::Test
{
protected:
    MapWorld()
    {
        *screen = CScreenInfo();
        // The services are filled in before the registry is built from them, and the rules are
        // entered before the map receives the registry.
        services.m_pFileIO = files.io.get();
        services.m_pEventManager = &events;
        registry = BuildGameSystemPointers(services, {});
        // The registry points to the fixture's own rules, so a test can change a rule after
        // loading and the map goes by the new value.
        registry->m_pGameRules = &rules;
        map = std::make_unique<CMap>(registry.get());
    }
    // The towers go while the map, the rules and the registry they were given are all still alive.
    ~MapWorld() override { registry->m_pTowerManager->Clear(); }

    // Path and mask are the same for every map; tests differ in the definition alone.
    void WriteMap(const std::string& name, const std::string& definition)
    {
        const std::string base = TestFileIO::AssetFolder() + CMap::LevelPath(name);
        files.folder.Write(base + ".path", LineGraph);
        const std::vector<uint8_t> mask = CMapMaskHelper::Encode(480, 320, FieldCells());
        // Built from a range of bytes, so zero bytes in the encoded mask are kept and do not end
        // the string.
        files.folder.Write(base + ".mask", std::string(mask.begin(), mask.end()));
        files.folder.Write(base + ".map", definition);
    }

    // Loads a map of the field with the definition; the answer of Load.
    bool LoadField(const std::string& definition, const CVec2& offset = {})
    {
        // The files are written again on each call, so a test can load the field several times
        // with different definitions.
        WriteMap("Field", definition);
        return map->Load("Field", false, offset, false, false);
    }

    // A tower of the manager's at the point with a round footprint.
    CBaseTower* AddTower(float x, float y, float radius, bool inCrucible)
    {
        auto* tower = new CBaseTower(0);
        tower->SetSystemPointers(registry.get());
        tower->SetXY(x, y);
        tower->m_Properties.PlacementRadius = radius;
        // Set by hand, so tests can have marked and unmarked towers wherever they need them.
        tower->m_IsInCrucible = inCrucible;
        registry->m_pTowerManager->Add(tower);
        return tower;
    }

    // Members are destroyed in reverse order. The screen comes first so that it is restored last,
    // and the map comes after the registry it points to, so that it goes before it.
    ScreenGuard screen;
    LogCapture log;
    TestFileIO files;
    CEventManager events;
    IBasePointers services;
    CGameRules rules{SGameRulesInfo{}};
    std::unique_ptr<CGameSystemPointers> registry;
    std::unique_ptr<CMap> map;
};

TEST_F(MapWorld, EntryMarkersMoveWithTheOffsetAndFastTrackCopiesThem)
{
    LoadField(R"({"entryMarkers": [[[10, 20], 90]]})", {40.0f, 0.0f});
    // The offset is added to the position and not to the angle: 10 + 40 = 50, with y and 90
    // degrees unchanged. The definition has no fast-track list, so the normal markers stand in for
    // it.
    const std::vector<SEntryMarker> expected{{{50.0f, 20.0f}, 90.0f}};
    EXPECT_EQ(map->GetEntryMarkers(), expected);
    EXPECT_EQ(map->GetFTEntryMarkers(), expected);
    EXPECT_TRUE(map->GetReverseEntryMarkers().empty());
    EXPECT_TRUE(map->GetFTReverseEntryMarkers().empty());
    EXPECT_EQ(map->GetOffset(), CVec2(40.0f, 0.0f));

    // An empty list is a list: the fast-track arrows stay empty.
    CMap second(registry.get());
    // Here the fast-track list is present but empty, which differs from leaving it out. The
    // reverse list has no fast-track counterpart and is copied as before.
    WriteMap("Field", R"({"entryMarkers": [[[10, 20], 90]], "FTentryMarkers": [],
                          "reverseEntryMarkers": [[[468, 240], 180], [[1.5, 2], -45]]})");
    second.Load("Field", false, {40.0f, 0.0f}, false, false);
    EXPECT_TRUE(second.GetFTEntryMarkers().empty());
    // 468 + 40 = 508 and 1.5 + 40 = 41.5.
    const std::vector<SEntryMarker> reverse{{{508.0f, 240.0f}, 180.0f}, {{41.5f, 2.0f}, -45.0f}};
    EXPECT_EQ(second.GetReverseEntryMarkers(), reverse);
    EXPECT_EQ(second.GetFTReverseEntryMarkers(), reverse);
}

TEST_F(MapWorld, EffectsMusicAndDefaults)
{
    const struct
    {
        const char* Definition;
        // Effects are bits that add up: two names in a list give 5, a single name may stand
        // without a list, and an unknown name gives 0. A definition that is not JSON leaves the
        // defaults, as does one without music.
        uint32_t Effects;
        const char* Music;
    } cases[] = {
        {R"({"Effects": "Snowfall"})", 2, "main.mp3"},
        {R"({"Effects": ["Fireworks", "AnimatesBetweenRounds"], "Music": "game_meadow.ogg"})", 5,
         "game_meadow.ogg"},
        {R"({"Effects": "Rain"})", 0, "main.mp3"},
        {"not json", 0, "main.mp3"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.Definition);
        // A new map for each case, so that no effect or music of the case before can remain.
        map = std::make_unique<CMap>(registry.get());
        LoadField(test.Definition);
        EXPECT_EQ(map->GetEffects(), test.Effects);
        EXPECT_EQ(map->GetMusic(), test.Music);
    }
}

TEST_F(MapWorld, MalformedDefinitionsNameTheFileAndFail)
{
    // In order: a marker position with one number, a marker without an angle, a tower without a
    // type, and a tower without upgrades.
    const char* malformed[] = {
        R"({"entryMarkers": [[[10], 90]]})",
        R"({"entryMarkers": [[[10, 20]]]})",
        R"({"OnNewGame": {"Towers": [{"Position": [10, 20], "Upgrades": [0, 0]}]}})",
        R"({"OnNewGame": {"Towers": [{"Type": "NoSuchTower", "Position": [10, 20]}]}})",
    };
    for (const char* definition : malformed)
    {
        SCOPED_TRACE(definition);
        // Cleared for each definition, or the file name logged for an earlier one would satisfy
        // the check.
        log.Clear();
        map = std::make_unique<CMap>(registry.get());
        EXPECT_FALSE(LoadField(definition));
        EXPECT_TRUE(log.Contains("Assets/JSON/LevelDefinitions/Field/Field.map")) << definition;
    }

    // Short lists and unknown types skip the tower; a modifier that is no object is skipped.
    log.Clear();
    map = std::make_unique<CMap>(registry.get());
    LoadField(R"({"Modifiers": [5, {"type": "pattern", "pattern": [0]}],
                  "OnNewGame": {"Towers": [{"Type": "NoSuchTower", "Position": [10], "Upgrades": [1]},
                                           {"Type": "NoSuchTower", "Position": [10, 20], "Upgrades": []}]}})");
    EXPECT_TRUE(log.Contains("Map modifiers array element 0 is not an object"));
    // This tower's type is unknown as well, but its position is what gets reported. The next tower
    // has a full position and so gets as far as its missing file.
    EXPECT_TRUE(log.Contains("Starting tower 0 (NoSuchTower) of map \"Field\" has no [x, y] position"));
    EXPECT_TRUE(log.Contains("Starting tower 1 of map \"Field\": no \"NoSuchTower.tower\""));
    EXPECT_TRUE(registry->m_pTowerManager->GetAllTowers().empty());
}

TEST_F(MapWorld, BossPathFollowsBossSpawn)
{
    LoadField(R"({})");
    EXPECT_EQ(registry->m_pPuffetManager->GetBossPath(), registry->m_pPathManager->GetCurrentSpawnPath());
    LoadField(R"({"BossSpawn": 0})");
    // The number picks a path of the map, and without it bosses take the current spawn path.
    EXPECT_EQ(registry->m_pPuffetManager->GetBossPath(), registry->m_pPathManager->GetPath(0, -1, true));
    LoadField(R"({"BossSpawn": 7})");
    // The field has a single path, so 7 finds nothing and the boss path becomes null; it does not
    // fall back to the spawn path.
    EXPECT_EQ(registry->m_pPuffetManager->GetBossPath(), nullptr);
    // A number in quotes is treated as if the setting were missing. This load also shows that the
    // null of the one before is replaced.
    LoadField(R"({"BossSpawn": "0"})");
    EXPECT_EQ(registry->m_pPuffetManager->GetBossPath(), registry->m_pPathManager->GetCurrentSpawnPath());
}

TEST(MapScreen, SideHudWidthAndScale)
{
    ScreenGuard screen;
    const struct
    {
        int32_t Usable, Full;
        bool Insets;
        // The rows fit 48 less half of the usable width beyond 568, in whole numbers: 617 gives 48
        // - 24 = 24 and 724 gives 48 - 78 = -30. Narrower screens stay at 48, and wide ones go
        // below 0 without a clamp.
        float Width;
    } cases[] = {
        {480, 480, false, 48.0f}, {568, 568, false, 48.0f}, {570, 570, false, 47.0f},
        {667, 667, false, -1.0f}, {617, 692, true, 24.0f},  {724, 812, true, -30.0f},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.Usable);
        (*screen).width = test.Usable;
        (*screen).fullWidth = test.Full;
        (*screen).hasInsets = test.Insets;
        EXPECT_EQ(GetSideHudWidth(), test.Width);
    }
    (*screen).hasInsets = false;
    EXPECT_EQ(GetSideHudScale(100.0f), 1.0f);
    (*screen).hasInsets = true;
    (*screen).width = 617;
    (*screen).fullWidth = 692;
    // The insets take 692 - 617 = 75 units, 37.5 on each side, and (100 + 37.5) / 100 = 1.375.
    EXPECT_FLOAT_EQ(GetSideHudScale(100.0f), 1.375f);
    LogCapture log;
    // A size of 0 cannot be divided by, so the scale falls back to 1 and the log says why.
    EXPECT_EQ(GetSideHudScale(0.0f), 1.0f);
    EXPECT_TRUE(log.Contains("not positive"));
}

TEST(MapScreen, PlayAreaOnPhoneAndTablet)
{
    CScreenInfo tablet;
    tablet.tablet = 1;
    tablet.width = 512;
    const SPlayArea onTablet = CMap::ComputePlayArea(tablet, 140.0f, 40.0f);
    // The 480 units of the map are centred on the 512 of the screen: (512 - 480) / 2 = 16 on each
    // side. The offset of 40 has no part in it.
    EXPECT_EQ(onTablet.MinX, 16.0f);
    EXPECT_EQ(onTablet.MaxX, 496.0f);
    EXPECT_EQ(onTablet.MinY, 0.0f);
    EXPECT_EQ(onTablet.MaxY, 320.0f);

    // The tablet case passed a screen of its own. From here on the shared one is changed, so the
    // guard is needed.
    ScreenGuard screen;
    (*screen).width = 568;
    (*screen).fullWidth = 568;
    const SPlayArea onPhone = CMap::ComputePlayArea(*screen, 140.0f, 40.0f);
    EXPECT_EQ(onPhone.MinX, 40.0f);
    EXPECT_EQ(onPhone.MaxX, 516.0f);
    EXPECT_EQ(onPhone.MaxY, 320.0f);
    // A narrow phone has no side HUD; a negative offset does not move the area left of 0.
    (*screen).width = 480;
    EXPECT_EQ(CMap::ComputePlayArea(*screen, 140.0f, 40.0f).MinX, 0.0f);
    (*screen).width = 600;
    EXPECT_EQ(CMap::ComputePlayArea(*screen, 140.0f, -20.0f).MinX, 0.0f);
}

TEST_F(MapWorld, PlayAreaClampsAndBounds)
{
    LoadField("{}");
    // Each axis is clamped by itself, so y keeps its 30.
    EXPECT_EQ(map->ClampToPlayArea({-5.0f, 30.0f}), CVec2(0.0f, 30.0f));
    EXPECT_EQ(map->ClampToPlayArea({500.0f, 400.0f}), CVec2(480.0f, 320.0f));
    EXPECT_FALSE(map->IsOutsidePlayArea({10.0f, 10.0f}, 10.0f));
    // The far edge is outside and the near edge inside: 470 + 10 = 480 is refused here, while 10 -
    // 10 = 0 was accepted above.
    EXPECT_TRUE(map->IsOutsidePlayArea({470.0f, 10.0f}, 10.0f));
    EXPECT_TRUE(map->IsOutsidePlayArea({9.0f, 100.0f}, 10.0f));
}

TEST_F(MapWorld, PlacementRulesForCircles)
{
    LoadField("{}");
    // Stands for the three flags of the placement calls: BOTH sets land and water together, and
    // ON_PATH sets neither of them.
    enum eKind
    {
        LAND,
        WATER,
        BOTH,
        ON_PATH
    };
    const struct
    {
        const char* Name;
        CVec2 Centre;
        float Radius;
        eKind Kind;
        // One wrong cell under the footprint is enough to refuse it. The land tower at x 295 with
        // radius 5 reaches 300, the first column of the pond, and the water tower is spoiled by
        // the single dry cell. A tower for both land and water is not held to the play area, so
        // 475 + 10 = 485 passes, but rocks still stop it. A path tower needs lane everywhere, and
        // at 2 - 5 = -3 there is no mask to offer any.
        bool Accepted;
    } cases[] = {
        {"x + r = maxX", {470.0f, 150.0f}, 10.0f, LAND, false},
        {"x - r = minX", {10.0f, 150.0f}, 10.0f, LAND, true},
        {"y - r = minY", {200.0f, 10.0f}, 10.0f, LAND, true},
        {"y + r = maxY", {200.0f, 310.0f}, 10.0f, LAND, false},
        {"land tower with one water cell", {295.0f, 150.0f}, 5.0f, LAND, false},
        {"land tower on the lane", {200.0f, 66.0f}, 8.0f, LAND, false},
        {"land tower on rocks", {110.0f, 210.0f}, 5.0f, LAND, false},
        {"water tower on water", {320.0f, 130.0f}, 5.0f, WATER, true},
        {"water tower with one dry cell", {350.0f, 150.0f}, 5.0f, WATER, false},
        {"water tower on land", {200.0f, 150.0f}, 5.0f, WATER, false},
        {"land-and-water tower past the play area", {475.0f, 150.0f}, 10.0f, BOTH, true},
        {"land-and-water tower on rocks", {110.0f, 210.0f}, 5.0f, BOTH, false},
        {"path tower on the lane", {200.0f, 55.0f}, 5.0f, ON_PATH, true},
        {"path tower off the lane", {200.0f, 150.0f}, 5.0f, ON_PATH, false},
        {"path tower past the mask", {2.0f, 55.0f}, 5.0f, ON_PATH, false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.Name);
        const bool land = test.Kind == LAND || test.Kind == BOTH,
                   water = test.Kind == WATER || test.Kind == BOTH;
        EXPECT_EQ(map->CanPlaceCircle(test.Centre, land, water, test.Kind == ON_PATH, nullptr, test.Radius),
                  test.Accepted);
        const float r = test.Radius;
        // The square around the circle must get the same answer in every row.
        EXPECT_EQ(map->CanPlaceRect(test.Centre.x - r, test.Centre.x + r, test.Centre.y - r,
                                    test.Centre.y + r, land, water, test.Kind == ON_PATH, nullptr),
                  test.Accepted);
    }
}

TEST_F(MapWorld, RefusalsNameTheRule)
{
    LoadField("{}");
    const struct
    {
        CVec2 Centre;
        bool Water;
        // Each point breaks one rule by a little: 475 + 5 = 480 touches the far edge, 295 + 5 =
        // 300 the pond, and 62 - 5 = 57 lies on the lane. The lane is blocked too, yet Path is
        // expected, so the track is reported ahead of the block.
        ePlacementRefusal Refusal;
    } cases[] = {
        {{200.0f, 150.0f}, false, ePlacementRefusal::None},
        {{475.0f, 150.0f}, false, ePlacementRefusal::PlayArea},
        {{295.0f, 150.0f}, false, ePlacementRefusal::Water},
        {{200.0f, 62.0f}, false, ePlacementRefusal::Path},
        {{110.0f, 210.0f}, false, ePlacementRefusal::Blocked},
        {{350.0f, 150.0f}, true, ePlacementRefusal::Land},
    };
    // The tower is not given to the manager, so it is only a candidate and there is no other tower
    // to overlap.
    CBaseTower tower(0);
    tower.m_Properties.PlacementRadius = 5.0f;
    for (const auto& test : cases)
    {
        SCOPED_TRACE(PlacementRefusalName(test.Refusal));
        tower.SetXY(test.Centre);
        tower.m_Properties.CanBePlacedOnLand = !test.Water;
        tower.m_Properties.CanBePlacedInWater = test.Water;
        EXPECT_EQ(map->FindPlacementRefusal(&tower, nullptr), test.Refusal);
    }

    // A rectangular footprint: 20 x 10 around the tower.
    tower.m_Properties.CanBePlacedOnLand = true;
    tower.m_Properties.CanBePlacedInWater = false;
    tower.m_Properties.UseRadiusPlacement = false;
    tower.m_Properties.PlacementW = 20.0f;
    tower.m_Properties.PlacementH = 10.0f;
    // Half the width is 10, so the right side is at 299, one column before the pond. Two units
    // further it is at 301 and in the water.
    tower.SetXY(289.0f, 150.0f);
    EXPECT_TRUE(map->CanPlaceTower(&tower, nullptr));
    tower.SetXY(291.0f, 150.0f);
    EXPECT_EQ(map->FindPlacementRefusal(&tower, nullptr), ePlacementRefusal::Water);
}

TEST_F(MapWorld, ModifiersDecideWhatTheyContain)
{
    LoadField("{}");
    // Dry ground laid over the pond: a land tower inside it stands, one reaching out of it not.
    CAreaMapMaskModifier dry({350.0f, 150.0f}, {60.0f, 60.0f}, 0);
    // The area is given by its centre and size, so it covers x 320 to 380 and y 120 to 180. The
    // map is handed the address of a local object, which must be removed before the test ends.
    map->AddMaskModifier(&dry);
    CMapMaskModifier* decided = nullptr;
    EXPECT_TRUE(map->CanPlaceCircle({350.0f, 140.0f}, true, false, false, &decided, 5.0f));
    // The caller learns which modifier made the decision.
    EXPECT_EQ(decided, &dry);
    // The modifier replaces the mask under it, so a water tower is refused although the pond is
    // still there below.
    EXPECT_FALSE(map->CanPlaceCircle({350.0f, 140.0f}, false, true, false, nullptr, 5.0f));
    // 322 - 5 = 317 sticks out of the area on the left, so the modifier does not decide and the
    // pond refuses the tower.
    EXPECT_FALSE(map->CanPlaceCircle({322.0f, 140.0f}, true, false, false, nullptr, 5.0f));
    map->RemoveMaskModifier(&dry);
    EXPECT_FALSE(map->CanPlaceCircle({350.0f, 140.0f}, true, false, false, nullptr, 5.0f));
}

TEST_F(MapWorld, OverlapRefusesAFootprintTheMaskAccepts)
{
    LoadField("{}");
    AddTower(200.0f, 250.0f, 10.0f, false);
    CBaseTower tower(0);
    tower.m_Properties.PlacementRadius = 10.0f;
    tower.SetXY(212.0f, 250.0f);
    // CanPlaceCircle looks at the mask and not at other towers. The two stand 12 apart with radii
    // that need 20, which only the check with a whole tower notices. At x 240 they are 40 apart.
    EXPECT_TRUE(map->CanPlaceCircle(tower.GetXY(), true, false, false, nullptr, 10.0f));
    EXPECT_EQ(map->FindPlacementRefusal(&tower, nullptr), ePlacementRefusal::Overlap);
    tower.SetXY(240.0f, 250.0f);
    EXPECT_TRUE(map->CanPlaceTower(&tower, nullptr));
}

TEST_F(MapWorld, CrucibleLimit)
{
    LoadField("{}");
    // These are set after loading, so the map must read the rules when it is asked and not keep a
    // copy from Load.
    rules.WaterToCrucible = true;
    rules.CrucibleLimit = 1;
    rules.CrucibleRangeCheck = 100.0f;
    CBaseTower tower(0);
    tower.m_Properties.PlacementRadius = 5.0f;
    tower.SetXY(320.0f, 130.0f);
    EXPECT_TRUE(map->CanPlaceTower(&tower, nullptr));
    EXPECT_TRUE(map->IsTowerInCrucible(&tower, nullptr));
    // An unmarked tower nearby does not count; a marked one reaches the limit.
    AddTower(340.0f, 180.0f, 5.0f, false);
    EXPECT_TRUE(map->CanPlaceTower(&tower, nullptr));
    // Both towers are within the range of 100, about 54 and 78 units away, so it is the mark and
    // not the distance that makes the difference.
    AddTower(380.0f, 180.0f, 5.0f, true);
    EXPECT_EQ(map->FindPlacementRefusal(&tower, nullptr), ePlacementRefusal::Crucible);
    // Across the border, and a water-only tower anywhere.
    EXPECT_FALSE(map->CanPlaceCircle({300.0f, 150.0f}, true, false, false, nullptr, 5.0f));
    EXPECT_FALSE(map->CanPlaceCircle({200.0f, 250.0f}, false, true, false, nullptr, 5.0f));
    // Dry land away from the pond keeps its normal rule.
    EXPECT_TRUE(map->CanPlaceCircle({200.0f, 250.0f}, true, false, false, nullptr, 5.0f));
}

// The test pack's map as the game loads it, its definition made by the map tool.
TEST(MapTestPack, TestMapLoadsWithItsStartingTowerAndEntrances)
{
    ScreenGuard screen;
    *screen = CScreenInfo();
    CLinuxFileIO files;
    files.SetAssetRoot(SKYRALLY_TEST_PACK_DIR);
    CTextureLoader loader{&files};
    CTextureManager textures{&loader, &files};
    // The sprite descriptions are read before the map is loaded, as the game objects built by Load
    // may ask for their textures.
    textures.LoadTextureXMLFile("Assets/Textures/SpriteInfo.xml", false);
    CEventManager events;
    IBasePointers services;
    services.m_pFileIO = &files;
    services.m_pEventManager = &events;
    services.m_pTextureManager = &textures;
    std::unique_ptr<CGameSystemPointers> registry = BuildGameSystemPointers(services, {});
    CMap map(registry.get());
    ASSERT_TRUE(map.Load("TestMap", false, {40.0f, 0.0f}, false, false));
    EXPECT_EQ(map.GetMusic(), "test.ogg");
    // The x values include the offset of 40 that was passed to Load.
    EXPECT_EQ(map.GetEntryMarkers(),
              (std::vector<SEntryMarker>{{{92.0f, 160.0f}, 0.0f}, {{280.0f, 32.0f}, 90.0f}}));
    EXPECT_EQ(map.GetReverseEntryMarkers(), (std::vector<SEntryMarker>{{{468.0f, 160.0f}, 180.0f}}));

    const std::vector<CBaseTower*>& towers = registry->m_pTowerManager->GetAllTowers();
    // Stops the test if the count is wrong, since the lines below read the first tower.
    ASSERT_EQ(towers.size(), 1u);
    EXPECT_EQ(towers[0]->GetXY(), CVec2(140.0f, 100.0f));
    EXPECT_FALSE(towers[0]->m_CanBeSold);
    EXPECT_EQ(towers[0]->m_RangeColour, CRGBA(0, 0, 0, 64));

    // A new game without its starting towers, the other way round.
    registry->m_pTowerManager->Clear();
    CMap reversed(registry.get());
    ASSERT_TRUE(reversed.Load("TestMap", true, {}, true, false));
    // The manager was emptied before this load, so an empty list shows that the load itself added
    // no starting tower.
    EXPECT_TRUE(registry->m_pTowerManager->GetAllTowers().empty());
    // The game objects are reset while the maps, the events and the textures they may refer to
    // still exist.
    registry->ResetGameObjects();
}
