/*
 * Feeds map definitions written as JSON text to CSkyMap and checks what it makes of them. Build
 * fills the path, map and mask texts of a level, BuildArt the props stage, its nested stages and
 * the drawing recipes, and BuildAll handles a folder of maps. Masks are read back with the game's
 * own CMapMaskHelper and stages with json_spirit, while path and map files are compared as exact
 * text. Bad input must make a call return false with an error that names the place of the fault.
 * The last test looks at the shipped track lists and textures instead.
 */
#include "skymap/SkyMap.h"

#include "Game/Objects/Maps/Masks/MapMaskHelper.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"
#include "Utilities/JsonSpirit.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// A 20 x 10 map with a lane along y = 5.
std::string Source(const std::string& mask, const std::string& extraNode = "",
                   const std::string& links = "[]")
{
    // The extra node follows the first one directly, so its text must begin with a comma. The
    // result starts with the opening brace, and tests add further top-level keys at index 1, right
    // behind it, each ending in a comma.
    return R"({"Size":[20,10],"Path":{"Nodes":[{"Points":[[0,5],[20,5]],"Flags":["Start","End"]})" +
           extraNode + R"(],"Links":)" + links + R"(},"Mask":)" + mask + "}";
}

// Two entrances joining one exit, and the given modifiers.
std::string Modifiers(const std::string& modifiers)
{
    // Nodes 0 and 1 are the starts and node 2 the end, so modifiers can use the spawn indices 0
    // and 1 only.
    return R"({"Size":[20,10],"Path":{"Nodes":[{"Points":[[0,5],[10,5]],"Flags":["Start"]},)"
           R"({"Points":[[10,0],[10,5]],"Flags":["Start"]},{"Points":[[10,5],[20,5]],"Flags":["End"]}],)"
           R"("Links":[{"Start":0,"End":2},{"Start":1,"End":2}]},"Mask":{"HudCorners":false},"Modifiers":[)" +
           modifiers + "]}";
}

void Decode(const CSkyMap::SLevelFiles& files, CMapMask& mask)
{
    // A failed load is recorded but doesn't stop the calling test, whose cell checks then run on
    // whatever the mask holds.
    EXPECT_TRUE(CMapMaskHelper::LoadFromBytes(files.mask.data(), files.mask.size(), mask, "test"));
}
} // namespace

TEST(SkyMap, MakesThePathAndTheMask)
{
    CSkyMap::SLevelFiles files;
    std::string error;
    // The extra node has a single point at x = 25, outside the 20 wide map. Path points may lie
    // there, unlike entry markers and lanterns, which are refused further down.
    ASSERT_TRUE(
        CSkyMap::Build(Source(R"({"Lane":{"HalfWidth":1},"HudCorners":false,
                                          "Water":[{"Rect":[2,0,6,3]},{"Polygon":[[14,8],[20,8],[20,10],[14,10]]}],
                                          "Blocked":[{"Circle":[10.5,1.5,1]},{"Ellipse":[3,8,2,1]}]})",
                              R"(,{"Points":[[25,5]],"Flags":["Underground","SpeedMult"],"SpeedMult":0.5})",
                              R"([{"Start":0,"End":1,"Flags":["NoGap"],"DrawLayer":2}])"),
                       files, error))
        << error;

    // Keys come out in alphabetical order whatever the order in the source, and flag names become
    // one number: Start with End gives 3, Underground with SpeedMult gives 20. The text is
    // compared exactly, so a changed number format fails as well.
    EXPECT_EQ(
        files.path,
        R"({"Links":[{"DrawLayer":2,"End":1,"Flags":5,"Start":0}],)"
        R"("Nodes":[{"Flags":3,"Points":[[0,5],[20,5]]},{"Flags":20,"Points":[[25,5]],"SpeedMult":0.5}]})");

    CMapMask mask;
    Decode(files, mask);
    ASSERT_EQ(mask.GetWidth(), 20u);
    ASSERT_EQ(mask.GetHeight(), 10u);
    struct Cell
    {
        uint32_t column, row;
        uint8_t flags;
    };
    // A shape covers a cell when it contains the cell's centre, half a unit in from the corner.
    // Cell 6,2 has its centre at x = 6.5, past the water's edge at 6, while 5,2 at 5.5 is inside.
    // For the ellipse around 3,8 with radii 2 and 1, the centre of 5,8 is 2.5 away in x and so
    // outside. Row 3 and row 6 lie 1.5 from the lane's middle and stay free.
    const Cell cells[] = {{0, 4, MAP_MASK_BLOCKED | MAP_MASK_TRACK}, // the lane: centres within 1 of y = 5
                          {19, 5, MAP_MASK_BLOCKED | MAP_MASK_TRACK},
                          {10, 3, 0},
                          {10, 6, 0},
                          {2, 0, MAP_MASK_WATER},
                          {5, 2, MAP_MASK_WATER},
                          {6, 2, 0},
                          {14, 9, MAP_MASK_WATER},
                          {10, 1, MAP_MASK_BLOCKED},
                          {3, 8, MAP_MASK_BLOCKED},
                          {5, 8, 0}};
    for (const Cell& c : cells)
        EXPECT_EQ(mask.GetCellFlags(c.column, c.row), c.flags) << c.column << "," << c.row;
}

TEST(SkyMap, TheMapFileCarriesTheModifiers)
{
    CSkyMap::SLevelFiles files;
    std::string error;
    ASSERT_TRUE(CSkyMap::Build(Modifiers(R"({"type":"pattern","pattern":[[0,1],1],"reversePattern":[1]},)"
                                         R"({"type":"random","pattern":[1,0]})"),
                               files, error))
        << error;
    // The modifiers keep their order, while the keys inside them are sorted. A pattern entry may
    // be a single spawn index or a group of them, as in [[0,1],1].
    EXPECT_EQ(files.map, R"({"Modifiers":[{"pattern":[[0,1],1],"reversePattern":[1],"type":"pattern"},)"
                         R"({"pattern":[1,0],"type":"random"}]})");
    // The same files object is used again, so Build has to replace the earlier modifiers. A map
    // without any still gets the empty array.
    ASSERT_TRUE(CSkyMap::Build(Source(R"({"HudCorners":false})"), files, error)) << error;
    EXPECT_EQ(files.map, R"({"Modifiers":[]})");

    // The rest of the definition, in the game's keys.
    const std::string definition =
        R"("Music":"game_meadow.ogg","EntryMarkers":[[[1,5],0]],"ReverseEntryMarkers":[[[19,5],180]],)"
        R"("Effects":["Snowfall"],"BossSpawn":0,)"
        R"("StartingTowers":[{"Type":"BombTower","Position":[4.5,2],"Upgrades":[2,1]}],)";
    // The definition goes in behind the opening brace. In the map file "EntryMarkers" turns into
    // "entryMarkers", and "StartingTowers" moves under "OnNewGame" as "Towers".
    ASSERT_TRUE(CSkyMap::Build(Source(R"({"HudCorners":false})").replace(1, 0, definition), files, error))
        << error;
    // Sorting goes by character code, which puts the keys with a capital first and the two marker
    // lists last.
    EXPECT_EQ(files.map,
              R"({"BossSpawn":0,"Effects":["Snowfall"],"Modifiers":[],"Music":"game_meadow.ogg",)"
              R"("OnNewGame":{"Towers":[{"Position":[4.5,2],"Type":"BombTower","Upgrades":[2,1]}]},)"
              R"("entryMarkers":[[[1,5],0]],"reverseEntryMarkers":[[[19,5],180]]})");
}

TEST(SkyMap, HudCornersAreBlockedAndKeptFreeOfTheLane)
{
    // There is no "Mask" at all here, so both the blocked corners and the lane come from the
    // defaults.
    const std::string wide =
        R"({"Size":[480,320],"Path":{"Nodes":[{"Points":[[0,160],[480,160]],"Flags":["Start","End"]}]}})";
    CSkyMap::SLevelFiles files;
    std::string error;
    ASSERT_TRUE(CSkyMap::Build(wide, files, error)) << error;
    CMapMask mask;
    Decode(files, mask);
    // This cell is blocked and 90,0 is not, which puts the right edge of the top-left corner at x
    // = 90. The corner cells carry no track flag, so they can't be mistaken for the lane.
    EXPECT_EQ(mask.GetCellFlags(89, 69), MAP_MASK_BLOCKED);
    EXPECT_EQ(mask.GetCellFlags(90, 0), 0);
    EXPECT_EQ(mask.GetCellFlags(0, 250), MAP_MASK_BLOCKED);
    EXPECT_EQ(mask.GetCellFlags(420, 109), MAP_MASK_BLOCKED);
    EXPECT_EQ(mask.GetCellFlags(479, 319), MAP_MASK_BLOCKED);
    EXPECT_EQ(mask.GetCellFlags(240, 160), MAP_MASK_BLOCKED | MAP_MASK_TRACK);

    // At y = 40 the lane enters the top-left corner, which the check of cell 89,69 shows to reach
    // down to row 69. The first map's lane at y = 160 passes clear of it.
    const std::string corner =
        R"({"Size":[480,320],"Path":{"Nodes":[{"Points":[[0,40],[480,40]],"Flags":["Start","End"]}]}})";
    EXPECT_FALSE(CSkyMap::Build(corner, files, error));
    EXPECT_EQ(error, "Mask: the lane crosses the HUD corner at the top-left");
}

TEST(SkyMap, RefusesBadSources)
{
    struct Bad
    {
        // Holds a string of its own because most sources are temporaries, and a plain pointer into
        // them would dangle once the table is built.
        std::string source;
        const char* error;
    };
    // The expected error starts with the path to the fault, counted from 0: the second number of
    // the first point of the extra node is Path.Nodes[1].Points[0][1]. In the modifier cases index
    // 2 is refused although the map has a node 2, because only its two start nodes count as
    // spawns. A 3 x 3 map has 9 cells, an odd number, and 0.0 is no integer even though its value
    // is whole.
    const Bad bad[] = {
        {"{", "map: not valid JSON"},
        {Source("{}").replace(1, 0, R"("Weather":"x",)"), "map: unknown key \"Weather\""},
        {Source("{}").replace(1, 0, R"("Music":5,)"), "Music: not a file name"},
        {Source("{}").replace(1, 0, R"("EntryMarkers":[[[1,5]]],)"), "EntryMarkers[0]: needs 2 elements"},
        {Source("{}").replace(1, 0, R"("EntryMarkers":[[[21,5],0]],)"),
         "EntryMarkers[0][0]: lies outside the map"},
        {Source("{}").replace(1, 0, R"("ReverseEntryMarkers":[[[1,5],"left"]],)"),
         "ReverseEntryMarkers[0][1]: not a number"},
        {Source("{}").replace(1, 0, R"("Effects":["Rain"],)"), "Effects: unknown effect \"Rain\""},
        {Source("{}").replace(1, 0, R"("BossSpawn":1,)"), "BossSpawn: not a start node of the path"},
        {Source("{}").replace(1, 0,
                              R"("StartingTowers":[{"Type":"Catapult","Position":[1,1],"Upgrades":[0,0]}],)"),
         "StartingTowers[0].Type: not a tower type: \"Catapult\""},
        {Source("{}").replace(
             1, 0, R"("StartingTowers":[{"Type":"BombTower","Position":[1,1],"Upgrades":[6,0]}],)"),
         "StartingTowers[0].Upgrades: counts are whole numbers from 0 to 5"},
        {Source("{}").replace(1, 0, R"("StartingTowers":[{"Type":"BombTower","Position":[1,1]}],)"),
         "StartingTowers[0]: needs exactly \"Type\", \"Position\" and \"Upgrades\""},
        {Source(R"({"Water":[{"Star":[1,2]}]})"), "Mask.Water[0]: unknown shape \"Star\""},
        {Source(R"({"Land":[{"Star":[1,2]}]})"), "Mask.Land[0]: unknown shape \"Star\""},
        {Source(R"({"Blocked":[{"Rect":[4,4,2,2]}]})"), "Mask.Blocked[0].Rect: needs x0 < x1 and y0 < y1"},
        {Source(R"({"Blocked":[{"Circle":[4,"4",2]}]})"), "Mask.Blocked[0].Circle[1]: not a number"},
        {Source(R"({"Lane":{"Flags":["Lava"]}})"), "Mask.Lane.Flags: unknown flag \"Lava\""},
        {Source("{}", "", R"([{"Start":0,"End":3}])"), "Path.Links[0]: node 3 does not exist"},
        {Source("{}", "", R"([{"Start":0,"End":0.0}])"), "Path.Links[0].End: not an integer"},
        {Source("{}", R"(,{"Points":[[1,1]],"Flags":["SpeedMult"]})"),
         "Path.Nodes[1]: the SpeedMult flag needs \"SpeedMult\""},
        {Source("{}", R"(,{"Points":[]})"), "Path.Nodes[1].Points: needs at least one point"},
        {Source("{}", R"(,{"Points":[[1]]})"), "Path.Nodes[1].Points[0]: needs 2 numbers"},
        {Source("{}", R"(,{"Points":[[1e300,1]]})"), "Path.Nodes[1].Points[0][0]: a number beyond +-1000000"},
        {Source("{}", R"(,{"Points":[[1,-2e6]]})"), "Path.Nodes[1].Points[0][1]: a number beyond +-1000000"},
        {Source(R"({"Blocked":[{"Circle":[4,4,1e39]}]})"),
         "Mask.Blocked[0].Circle[2]: a number beyond +-1000000"},
        {Source(R"({"Lane":{"HalfWidth":1e300}})"), "Mask.Lane.HalfWidth: a number beyond +-1000000"},
        {R"({"Size":[3,3],"Path":{"Nodes":[{"Points":[[0,1]],"Flags":["Start","End"]}]}})",
         "Size: width x height must be even"},
        {R"({"Size":[5000,2],"Path":{"Nodes":[]}})", "Size: sides are whole numbers from 1 to 4096"},
        {R"({"Size":[4,2],"Path":{"Nodes":[{"Points":[[0,1]],"Flags":["Start"]}]}})",
         "Path.Nodes: needs a Start node and an End node"},
        {Modifiers(R"({"type":"spiral","pattern":[0]})"),
         "Modifiers[0].type: neither \"pattern\" nor \"random\""},
        {Modifiers(R"({"type":"pattern"})"), "Modifiers[0]: missing \"pattern\""},
        {Modifiers(R"({"type":"pattern","pattern":[0,[1,2]]})"),
         "Modifiers[0].pattern[1][1]: spawn index 2 is not one of the map's 2 spawn nodes"},
        {Modifiers(R"({"type":"pattern","pattern":[0],"reversePattern":[2.5]})"),
         "Modifiers[0].reversePattern[0]: not an integer"},
        {Modifiers(R"({"type":"random","pattern":[[0]]})"), "Modifiers[0].pattern[0]: not an integer"},
        {Modifiers(R"({"type":"random","pattern":[-1]})"),
         "Modifiers[0].pattern[0]: spawn index -1 is not one of the map's 2 spawn nodes"},
        {Modifiers(R"({"type":"random","pattern":[0],"reversePattern":[1]})"),
         "Modifiers[0]: only a patterned modifier has \"reversePattern\""},
        {Modifiers(R"({"type":"pattern","pattern":[0],"seed":1})"), "Modifiers[0]: unknown key \"seed\""},
    };
    for (const Bad& b : bad)
    {
        // Both results are fresh for each source, so a message left by an earlier one can't
        // satisfy the comparison.
        CSkyMap::SLevelFiles files;
        std::string error;
        EXPECT_FALSE(CSkyMap::Build(b.source, files, error)) << b.source;
        EXPECT_EQ(error, b.error) << b.source;
    }
}

TEST(SkyMap, BuildsEveryMapOfAFolder)
{
    TempFolder folder;
    folder.Write("maps/good/map.src.json", Source(R"({"HudCorners":false})"));
    // This is valid JSON but an array, so the map fails on its structure and not on its syntax.
    folder.Write("maps/bad/map.src.json", "[]");
    // A folder without a map.src.json is passed over and adds no error.
    folder.Write("maps/notes/readme.txt", "not a map");
    std::vector<std::string> errors;
    // One failing map makes the whole call false, yet the good map is still written. The output
    // root doesn't exist beforehand.
    EXPECT_FALSE(CSkyMap::BuildAll(folder / "maps", folder / "root", errors));
    EXPECT_EQ(errors, std::vector<std::string>{"bad: map: not an object"});
    EXPECT_TRUE(folder.Exists("root/Assets/JSON/LevelDefinitions/good/good.path"));
    EXPECT_TRUE(folder.Exists("root/Assets/JSON/LevelDefinitions/good/good.mask"));
    EXPECT_TRUE(folder.Exists("root/Assets/JSON/LevelDefinitions/good/good.map"));
    EXPECT_TRUE(folder.Exists("root/Assets/JSON/LevelDefinitions/good/good.props"));
    // A map that fails leaves no folder behind.
    EXPECT_FALSE(folder.Exists("root/Assets/JSON/LevelDefinitions/bad"));
}

TEST(SkyMap, PropsAreTheBackgroundThenOnePropPerBlockedShape)
{
    CSkyMap::SMapArt art;
    std::string error;
    // The definition has one shape of each kind, so the sprite name chosen for each of them shows
    // up in the actors.
    ASSERT_TRUE(CSkyMap::BuildArt(
        "meadow",
        Source(
            R"({"HudCorners":false,"Blocked":[{"Rect":[1,1,5,3]},{"Circle":[15,8,2]},{"Ellipse":[9,1,2,1]}]})")
            .insert(1, R"("Props":{"Length":30,"ScissorArea":[0,-100,100],"TreeLayer":8},)"),
        art, error))
        << error;
    json_spirit::mValue stage;
    ASSERT_TRUE(json_spirit::read(art.props, stage));
    const json_spirit::mObject& root = stage.get_obj();
    EXPECT_EQ(root.at("stageOptions").get_obj().at("StageLength").get_real(), 30.0);
    const json_spirit::mArray& actors = root.at("actors").get_array();
    // The loop below indexes a table of four with the actor count, so a different count must end
    // the test here.
    ASSERT_EQ(actors.size(), 4u);
    // Positions are measured from the middle of the map, here 10,5. The rectangle from 1,1 to 5,3
    // has its centre at 3,2 and lands at -7,-3; the circle at 15,8 lands at 5,3. A rectangle
    // becomes a hedge, a circle a tree and an ellipse a bush, and the number in the name is the
    // actor's index.
    const struct
    {
        const char* sprite;
        double x, y;
    } expected[] = {
        {"meadow_bg", 0, 0}, {"meadow_hedge_1", -7, -3}, {"meadow_tree_2", 5, 3}, {"meadow_bush_3", -1, -4}};
    for (size_t i = 0; i < actors.size(); ++i)
    {
        SCOPED_TRACE(i);
        const json_spirit::mObject& actor = actors[i].get_obj();
        EXPECT_EQ(actor.at("uid").get_int(), static_cast<int>(i));
        EXPECT_EQ(actor.at("sprite").get_str(), expected[i].sprite);
        EXPECT_EQ(actor.at("Position").get_array()[0].get_real(), expected[i].x);
        EXPECT_EQ(actor.at("Position").get_array()[1].get_real(), expected[i].y);
        // Recipes run parallel to the actors, so index i describes the same sprite in both.
        EXPECT_EQ(art.recipes[i].first, expected[i].sprite);
    }
    // The background on the ground, the tree in its layer; the options as written.
    const json_spirit::mArray& options = root.at("customvariables").get_array();
    ASSERT_EQ(options.size(), 2u);
    // The value is a flat list of uid and layer pairs: 0, 1 and 3 are in layer 1, and the tree
    // with uid 2 is in layer 8 as "TreeLayer" asks.
    EXPECT_EQ(json_spirit::write(options[0]),
              R"({"Value":[0,1,1,1,2,8,3,1],"ValueType":5,"VariableName":"Layers"})");
    EXPECT_EQ(options[1].get_obj().at("VariableName").get_str(), "ScissorArea");

    // "Layers" is refused as input even though a variable of that name is in the output, because
    // the tool derives it from the actors. The art and error objects are reused, so a failing call
    // must set its own message.
    const struct
    {
        const char* props;
        const char* error;
    } bad[] = {{R"({"ScissorArea":[0,1]})", "Props.ScissorArea: needs groups of 3 numbers"},
               {R"({"AnimationRoundSteps":[0,1,2]})", "Props.AnimationRoundSteps: needs groups of 2 numbers"},
               {R"({"Length":0})", "Props.Length: must be above 0"},
               {R"({"Layers":[0,1]})", "Props: unknown key \"Layers\""},
               {R"({"Bridges":[[4,4,2,2]]})", "Props.Bridges[0].Rect: needs x0 < x1 and y0 < y1"},
               {R"({"Bridges":[[4,4,2]]})", "Props.Bridges[0].Rect: needs 4 numbers"},
               {R"({"Lanterns":[[21,5]]})", "Props.Lanterns[0]: lies outside the map"},
               {R"({"Lanterns":[5]})", "Props.Lanterns[0]: not an array"}};
    for (const auto& b : bad)
    {
        SCOPED_TRACE(b.props);
        EXPECT_FALSE(CSkyMap::BuildArt(
            "meadow", Source("{}").insert(1, std::string(R"("Props":)") + b.props + ","), art, error));
        EXPECT_EQ(error, b.error);
    }
}

// A 100 x 40 sea with an island, a bridge, a lantern and an underground, covered run from x = 40
// to 90, whose hill comes in 30 from either end (to its middle: the run is shorter than 60).
TEST(SkyMap, IslandsBridgesLanternsHillsAndTunnelMouths)
{
    // Water covers the whole map, and "Land" cuts the island out of it again. The covered run is
    // 50 long, so two stretches of 30 would overlap; they meet in the middle at x = 65 instead.
    const std::string source =
        R"({"Size":[100,40],"Path":{"Nodes":[{"Points":[[0,20],[40,20]],"Flags":["Start"]},)"
        R"({"Points":[[40,20],[90,20]],"Flags":["Underground","Covered"]},)"
        R"({"Points":[[90,20],[100,20]],"Flags":["End"]}],)"
        R"("Links":[{"Start":0,"End":1},{"Start":1,"End":2}]},)"
        R"("Mask":{"Lane":{"HalfWidth":2},"HudCorners":false,"Water":[{"Rect":[0,0,100,40]}],)"
        R"("Land":[{"Circle":[10,6,4]}]},)"
        R"("Props":{"Bridges":[[4,16,12,24]],"Lanterns":[[30,5]],"AnimationRoundSteps":[0,1]}})";
    CSkyMap::SLevelFiles files;
    std::string error;
    ASSERT_TRUE(CSkyMap::Build(source, files, error)) << error;
    CMapMask mask;
    Decode(files, mask);
    // Flags add up, so the lane keeps its water flag under the track and blocked ones, also where
    // the bridge lies. The cell at 65,5 is 15 above the lane's middle, far past its half width of
    // 2, so it is the hill that blocks it.
    const struct
    {
        uint32_t column, row;
        uint8_t flags;
    } cells[] = {{10, 6, 0},                                                    // the island is dry
                 {10, 12, MAP_MASK_WATER},                                      // the sea around it
                 {10, 20, MAP_MASK_WATER | MAP_MASK_TRACK | MAP_MASK_BLOCKED}, // the lane over water
                 {30, 5, MAP_MASK_WATER | MAP_MASK_BLOCKED},                    // a lantern's post
                 {24, 5, MAP_MASK_WATER},                                       // beyond its reach
                 {65, 5, MAP_MASK_WATER | MAP_MASK_BLOCKED},                    // under the hill
                 {95, 5, MAP_MASK_WATER}};                                      // past its end
    for (const auto& c : cells)
        EXPECT_EQ(mask.GetCellFlags(c.column, c.row), c.flags) << c.column << "," << c.row;

    CSkyMap::SMapArt art;
    // The same source serves both calls, so the props are checked against the layout whose mask
    // was read above. The map's name becomes the prefix of the sprites.
    ASSERT_TRUE(CSkyMap::BuildArt("sea", source, art, error)) << error;
    json_spirit::mValue stage;
    ASSERT_TRUE(json_spirit::read(art.props, stage));
    const json_spirit::mObject& root = stage.get_obj();
    std::vector<std::string> sprites;
    // Collects the names in actor order, which also fixes the uids that the layer list below
    // refers to.
    for (const json_spirit::mValue& actor : root.at("actors").get_array())
        sprites.push_back(actor.get_obj().at("sprite").get_str());
    // The bridge, the hill, the mouths at both ends of the covered run, the lantern and its glow.
    EXPECT_EQ(sprites, (std::vector<std::string>{"sea_bg", "sea_bridge_1", "sea_hill_2", "sea_tunnel_3",
                                                 "sea_tunnel_4", "sea_lantern_5", "sea_glow_6"}));
    // The mouths over the puffets, everything else on the ground.
    EXPECT_EQ(json_spirit::write(root.at("customvariables").get_array()[0].get_obj().at("Value")),
              "[0,1,1,1,2,1,3,4,4,4,5,1,6,1]");
    // The glow is dark at time 0 and lit at time 1; the others keep one keyframe.
    const json_spirit::mArray& timelines = root.at("timelines").get_array();
    // There is one timeline per actor in the same order, so index 6 is the glow and index 5 the
    // lantern. The count is asserted first because both are read by index.
    ASSERT_EQ(timelines.size(), 7u);
    const json_spirit::mArray& glow = timelines[6].get_obj().at("stage").get_array();
    ASSERT_EQ(glow.size(), 2u);
    EXPECT_EQ(glow[0].get_obj().at("Alpha").get_real(), 0.0);
    EXPECT_EQ(glow[1].get_obj().at("Time").get_real(), 1.0);
    EXPECT_EQ(glow[1].get_obj().at("Alpha").get_real(), 1.0);
    EXPECT_EQ(timelines[5].get_obj().at("stage").get_array().size(), 1u);
}

// A crucible map's two plinths: their cells blocked within reach, and per side the three compounds
// the game drives by name, drawn over the ground, the plinth's glow hidden until a tower lands.
TEST(SkyMap, CruciblePlinthsBlockTheirCellsAndCarryTheCompoundsTheGameNames)
{
    // The plinths stand at y = 8, clear of the lane, which covers only rows 4 and 5.
    const std::string source = Source(R"({"Lane":{"HalfWidth":1},"HudCorners":false})").insert(1, R"("Props":{"Plinths":[[5,8],[15,8]]},)");
    CSkyMap::SLevelFiles files;
    std::string error;
    ASSERT_TRUE(CSkyMap::Build(source, files, error)) << error;
    CMapMask mask;
    Decode(files, mask);
    // The centre of this cell is 5.5,9.5, about 1.6 from the plinth at 5,8, so the blocked area
    // reaches past the plinth's own point. The absent track flag shows that the lane isn't what
    // blocks it.
    EXPECT_EQ(mask.GetCellFlags(5, 9), MAP_MASK_BLOCKED);
    EXPECT_EQ(mask.GetCellFlags(15, 9), MAP_MASK_BLOCKED);

    CSkyMap::SMapArt art;
    ASSERT_TRUE(CSkyMap::BuildArt("pit", source, art, error)) << error;
    std::vector<std::string> stages;
    for (const auto& [file, stage] : art.stages)
        stages.push_back(file);
    // The names don't depend on the map's name "pit" and don't follow one pattern: "left" stands
    // before "plinth" in one and "right" after it in another. They have to match to the letter.
    // The left side's three come first, in the order plinth glow, icons glow, icons.
    const std::vector<std::string> expected{
        "the_crucible_left_plinth_glow.json",  "the_crucible_icons_glow_left.json",
        "the_crucible_plinth_icons_left.json", "the_crucible_plinth_glow_right.json",
        "the_crucible_icons_glow_right.json",  "the_crucible_right_plinth_icons.json"};
    EXPECT_EQ(stages, expected);
    json_spirit::mValue props;
    ASSERT_TRUE(json_spirit::read(art.props, props));
    const json_spirit::mArray& actors = props.get_obj().at("actors").get_array();
    // The background and three compounds for each of the two sides make 7.
    ASSERT_EQ(actors.size(), 7u);
    // Starts at 1 to pass over the background, so actor i belongs to expected[i - 1].
    for (size_t i = 1; i < actors.size(); ++i)
    {
        const json_spirit::mObject& actor = actors[i].get_obj();
        SCOPED_TRACE(i);
        EXPECT_EQ(actor.at("sprite").get_str(), expected[i - 1]);
        EXPECT_EQ(actor.at("type").get_int(), 2);
        // Only actors 1 and 4, the plinth glows, start hidden; the remainder is 1 for no other
        // index up to 6.
        EXPECT_EQ(actor.at("Shown").get_bool(), i % 3 != 1);
        // The map's middle is at x = 10, so plinths at 5 and 15 become -5 and 5. Actors 1 to 3 are
        // the left side.
        EXPECT_EQ(actor.at("Position").get_array()[0].get_real(), i <= 3 ? -5.0 : 5.0);
    }
    // The icons hold their empty frame: one sprite per tower icon, each shown for its second.
    json_spirit::mValue icons;
    // Index 2 is the left side's icons in the order checked above.
    ASSERT_TRUE(json_spirit::read(art.stages[2].second, icons));
    const json_spirit::mObject& held = icons.get_obj().at("customvariables").get_array()[0].get_obj();
    EXPECT_EQ(held.at("VariableName").get_str(), "HeldFrame");
    // The 17 icons take the seconds from 0 to 16, so a stage held at 17 is past the last one and
    // shows none.
    EXPECT_EQ(held.at("Value").get_real(), 17.0);
    ASSERT_EQ(icons.get_obj().at("actors").get_array().size(), 17u);
    std::vector<std::pair<double, bool>> keys;
    // The sixth icon is hidden at 0, appears at 5 and is hidden again at 6. The game can thus pick
    // an icon by holding the stage at its second.
    for (const json_spirit::mValue& key :
         icons.get_obj().at("timelines").get_array()[5].get_obj().at("stage").get_array())
        keys.emplace_back(key.get_obj().at("Time").get_real(), key.get_obj().at("Shown").get_bool());
    EXPECT_EQ(keys, (std::vector<std::pair<double, bool>>{{0.0, false}, {5.0, true}, {6.0, false}}));

    // The halves meet at x = 10 on this 20 wide map: a left plinth may stand on that line, a right
    // one must be beyond it, so [10,8] is refused as the right one. Swapped plinths fail on the
    // first of the two.
    const struct
    {
        const char* plinths;
        const char* error;
    } bad[] = {{"[[5,8]]", "Props.Plinths: needs two points, the left plinth's and the right one's"},
               {"[[15,8],[5,8]]", "Props.Plinths[0]: is the left plinth, at most half the map's width"},
               {"[[5,8],[10,8]]", "Props.Plinths[1]: is the right plinth, beyond half the map's width"},
               {"[[5,8],[25,8]]", "Props.Plinths[1]: lies outside the map"}};
    for (const auto& b : bad)
    {
        SCOPED_TRACE(b.plinths);
        EXPECT_FALSE(CSkyMap::BuildArt(
            "pit", Source("{}").insert(1, std::string(R"("Props":{"Plinths":)") + b.plinths + "},"), art, error));
        EXPECT_EQ(error, b.error);
    }
}

// Every track of both shipped track lists has its thumbnail in each size class, its preview
// frame in "map_preview_thumbs" and its unlock picture in "random_mission_map_thumbs".
TEST(SkyMap, EveryShippedTrackHasItsThumbnailPreviewAndUnlockFrames)
{
    const std::string root = std::string(SKYRALLY_ASSET_ROOT) + "/Assets/";
    // A file that can't be opened gives an empty text, so a sheet that isn't there fails the frame
    // searches below just as an absent frame does.
    const auto read = [](const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    for (const char* list : {"tracklist.json", "coop_tracklist.json"})
    {
        json_spirit::mValue tracks;
        ASSERT_TRUE(json_spirit::read(read(root + "JSON/" + list), tracks)) << list;
        for (const json_spirit::mValue& row : tracks.get_obj().at("Tracks").get_array())
        {
            // A row is an array, and its second element is the track's id, from which all the
            // names below are formed.
            const std::string& id = row.get_array()[1].get_str();
            // Both size classes are checked in full, since a picture could be present in one and
            // absent in the other.
            for (const char* sizeClass : {"Low", "High"})
            {
                SCOPED_TRACE(id + " " + sizeClass);
                const std::string textures = root + "Textures/" + sizeClass + "/";
                EXPECT_TRUE(std::filesystem::is_regular_file(textures + "track_thumbs/" + id + "_thumb.jpg"));
                // The search includes the quotes around the name, so a track whose id is only part
                // of a longer one can't pass on the other's frame.
                EXPECT_NE(read(textures + CSkyMap::PreviewSheet + ".xml").find("name=\"preview_" + id + "_thumb\""),
                          std::string::npos);
                EXPECT_NE(read(textures + CSkyMap::UnlockSheet + ".xml").find("name=\"random_" + id + "_thumb\""),
                          std::string::npos);
            }
        }
    }
}
