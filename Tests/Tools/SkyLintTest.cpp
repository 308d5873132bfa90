/*
 * Writes small asset trees into a temporary folder, runs CSkyLint over them and compares the
 * issues it returns. The stage tests start from one well-formed stage with its sprite sheet and
 * nested stage, then spoil a single detail at a time, so the good case and the bad ones depend on
 * the same texts. Placeholder cells are tested apart from Run, through ListPlaceholders and
 * CheckRoad, and the last test applies CheckRoad to the shipped assets.
 */
#include "skylint/SkyLint.h"

#include "TestPaths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Owns a folder named after the process id, which keeps test processes running side by side apart.
// Two live objects in one process would share the folder, so a test holds one at a time.
struct TempRoot
{
    TempRoot() : path(fs::temp_directory_path() / ("skylint-" + std::to_string(getpid())))
    {
        // A killed run may have left a folder with the same process id, and its files would add
        // issues.
        fs::remove_all(path);
        fs::create_directories(path / "Assets/JSON");
    }
    ~TempRoot() { fs::remove_all(path); }
    void Write(const std::string& relative, const std::string& text)
    {
        fs::create_directories((path / relative).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the linter reads it.
        std::ofstream(path / relative) << text;
    }
    fs::path path;
};
} // namespace

TEST(SkyLint, ReportsEmptyFilesAndBrokenJson)
{
    TempRoot root;
    root.Write("Assets/JSON/good.json", "{\"a\":[1,2]}");
    root.Write("AssetBundles/packages.json", "{\"packages\":[]}");
    // The clean run comes first, to show that the issues below stem from the two files added next.
    EXPECT_TRUE(CSkyLint(root.path).Run().empty());

    root.Write("Assets/JSON/empty.txt", "");
    root.Write("Assets/JSON/broken.json", "{\"a\":");
    auto issues = CSkyLint(root.path).Run();
    ASSERT_EQ(issues.size(), 2u);
    // The paths are sorted because the order in which the linter visits files is not part of what
    // is tested.
    std::vector<std::string> paths{issues[0].path, issues[1].path};
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"Assets/JSON/broken.json", "Assets/JSON/empty.txt"}));
}

TEST(SkyLint, MissingAssetFolder)
{
    TempRoot root;
    // The constructor has already created Assets/JSON, so the folder must be taken away again.
    fs::remove_all(root.path / "Assets");
    EXPECT_EQ(CSkyLint(root.path).Run().size(), 1u);
}

namespace
{
// One sheet with a plain cell, a placeholder cell and an animation. The animation's block is 32
// wide with 4 frames, and the stage below refers to the last one as "spin_frame_4".
const char* LintSheetXml = R"(<SpriteInformation><FrameInformation name="ui" type="png" texw="64" texh="64">
  <Cell name="button" x="0" y="0" w="8" h="8"/>
  <Cell name="todo" x="8" y="0" w="8" h="8" placeholder="1"/>
  <Animation name="spin"><CellBlock name="spin" x="0" y="8" w="32" h="8" nFrames="4" nRows="1"/></Animation>
</FrameInformation></SpriteInformation>)";

// The actors' uids 3, 4 and 5 each have a timeline, and the sprites are listed in "SpriteInfo"
// without the folder part that actor 4 uses. The cases further down search this text literally,
// spaces and line breaks included, so an edit here must be repeated there.
const char* GoodStage = R"({"stageOptions": {"Version": 1, "StageLength": 2,
    "SpriteInfo": [{"SpriteInfo": "button", "Texture": "ui"}, {"SpriteInfo": "spin_frame_4", "Texture": "ui"}]},
  "actors": [
    {"type": 1, "uid": 3, "sprite": "button", "Position": [0, 0], "Scale": [1, 1], "Alignment": [0, 0], "Alpha": 1},
    {"type": 1, "uid": 4, "sprite": "art/spin_frame_4", "Position": [1, 2], "Scale": [1, 1], "Alignment": [5, 0],
     "Point": [1, 1], "Alpha": 1},
    {"type": 2, "uid": 5, "sprite": "inner.json", "Position": [0, 0], "Scale": [1, 1], "Alignment": [0, 0], "Alpha": 1}],
  "timelines": [{"spriteuid": 3, "stage": [{"Time": 0, "Position": [0, 0], "Scale": [1, 1], "Alignment": [0, 0]}]},
                {"spriteuid": 4, "stage": []}, {"spriteuid": 5, "stage": []}],
  "events": [{"Time": 0.5, "Key": "TimedEvent", "String": "hit"}]})";

// Actor 5 nests this stage; it also shows that empty options and absent timelines are accepted.
const char* InnerStage = R"({"stageOptions": {}, "actors": []})";
} // namespace

TEST(SkyLint, AcceptsAWellFormedStageAndListsPlaceholders)
{
    TempRoot root;
    root.Write("Assets/Textures/Low/ui.xml", LintSheetXml);
    // "optional" has no sheet file, and required="no" keeps that from being an issue.
    root.Write("Assets/Textures/SpriteInfo.xml", R"(<SpriteInformation><SpriteInfoXml name="ui"/>
        <SpriteInfoXml name="optional" required="no"/></SpriteInformation>)");
    root.Write("Assets/JSON/UILayout/good.json", GoodStage);
    root.Write("Assets/JSON/UILayout/inner.json", InnerStage);
    const CSkyLint lint(root.path);
    const auto issues = lint.Run();
    // Reporting the issues one by one shows their messages, which a plain check for emptiness
    // would hide.
    for (const SLintIssue& issue : issues)
        ADD_FAILURE() << issue.path << ": " << issue.message;
    EXPECT_EQ(lint.ListPlaceholders(), std::vector<std::string>{"ui/todo"});
}

TEST(SkyLint, ReportsStageFilesThatTheLoaderWouldMisread)
{
    struct Case
    {
        const char* change; // replaced in the good stage
        const char* with;
        const char* expected;
    };
    // A text that occurs more than once has to carry enough of its surroundings to be found at the
    // right place first. The first case therefore runs on into the next actor's uid, as actor 2
    // ends with the same "Alignment" and "Alpha" as actor 0.
    const Case cases[] = {
        {R"("Alignment": [0, 0], "Alpha": 1},
    {"type": 1, "uid": 4)",
         R"("Alignment": [0, 0]},
    {"type": 1, "uid": 4)",
         "actor 0: \"Alpha\" is missing"},
        {R"("Position": [1, 2])", R"("Position": [1])",
         "actor 1: \"Position\" must be an array of 2 numbers"},
        {R"("Point": [1, 1], )", "", "actor 1: \"Point\""},
        {R"("Alignment": [0, 0]}]},)", R"("Alignment": [0.5, 0]}]},)",
         "keyframe 0: \"Alignment\" must be an array of 2 integers"},
        {R"({"Time": 0, "Position": [0, 0], )", R"({"Time": 0, )", "keyframe 0: \"Position\""},
        {R"("sprite": "button")", R"("sprite": "knob")", "sprite 'knob' is not in stageOptions/SpriteInfo"},
        {R"({"SpriteInfo": "button", "Texture": "ui"})", R"({"SpriteInfo": "button", "Texture": "hud"})",
         "sprite 'button' is not in sheet 'hud'"},
        {R"("inner.json")", R"("gone.json")",
         "nested compound 'Assets/JSON/UILayout/gone.json' does not exist"},
        {R"({"spriteuid": 5, "stage": []})", R"({"spriteuid": 9, "stage": []})",
         "\"spriteuid\" names no actor"},
        {R"(, {"spriteuid": 5, "stage": []})", "", "has 3 actors but 2 timelines"},
        {R"("Time": 0.5)", R"("Time": "soon")", "event: \"Time\" must be a number"},
        {R"("StageLength": 2)", R"("StageLength": "2")", "\"StageLength\" must be a number"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        TempRoot root;
        root.Write("Assets/Textures/Low/ui.xml", LintSheetXml);
        root.Write("Assets/JSON/UILayout/inner.json", InnerStage);
        std::string stage = GoodStage;
        const size_t at = stage.find(c.change);
        // Stops the test when GoodStage no longer contains the text; otherwise the replacement
        // below would throw.
        ASSERT_NE(at, std::string::npos);
        stage.replace(at, std::string(c.change).size(), c.with);
        root.Write("Assets/JSON/UILayout/good.json", stage);
        const auto issues = CSkyLint(root.path).Run();
        // Exactly one issue is allowed, so a single mistake must not set off follow-up complaints.
        // The check for empty keeps the failure message from reading an element that isn't there.
        ASSERT_EQ(issues.size(), 1u) << (issues.empty() ? "" : issues[0].message);
        EXPECT_EQ(issues[0].path, "Assets/JSON/UILayout/good.json");
        EXPECT_NE(issues[0].message.find(c.expected), std::string::npos) << issues[0].message;
    }
}

TEST(SkyLint, ReportsListedSheetsWithoutSheetFiles)
{
    TempRoot root;
    root.Write("Assets/Textures/FullSpriteInfo.xml",
               R"(<SpriteInformation><SpriteInfoXml name="ui"/></SpriteInformation>)");
    const auto issues = CSkyLint(root.path).Run();
    ASSERT_EQ(issues.size(), 1u);
    // The issue is filed under the list that names the sheet, since there is no sheet file to
    // point at.
    EXPECT_EQ(issues[0].path, "Assets/Textures/FullSpriteInfo.xml");
    EXPECT_NE(issues[0].message.find("'ui'"), std::string::npos);
}

TEST(SkyLint, ARoadFailsOnlyOnThePlaceholdersOfItsMilestone)
{
    TempRoot root;
    // Four cells cover the combinations: drawn art on M1, placeholders on M1 and M4, and a
    // placeholder with no mark.
    root.Write("Assets/Textures/Low/menu.xml", R"(<SpriteInformation>
      <FrameInformation name="menu" type="png" texw="64" texh="64">
        <Cell name="drawn" x="0" y="0" w="8" h="8" mark="M1"/>
        <Cell name="sky" x="8" y="0" w="8" h="8" placeholder="1" mark="M1"/>
        <Cell name="quests" x="16" y="0" w="8" h="8" placeholder="1" mark="M4"/>
        <Cell name="someday" x="24" y="0" w="8" h="8" placeholder="1"/>
      </FrameInformation></SpriteInformation>)");
    const CSkyLint lint(root.path);
    // Without a milestone the unmarked "someday" is listed too, and the order is that of the
    // sheet.
    EXPECT_EQ(lint.ListPlaceholders(), (std::vector<std::string>{"menu/sky", "menu/quests", "menu/someday"}));
    const std::vector<SLintIssue> road = lint.CheckRoad("M1");
    ASSERT_EQ(road.size(), 1u);
    EXPECT_EQ(road[0].path, "Assets/Textures/Low/menu.xml");
    EXPECT_EQ(road[0].message, "menu/sky is still a placeholder on the M1 road");
    EXPECT_EQ(lint.ListPlaceholders("M4"), std::vector<std::string>{"menu/quests"});
    // No cell carries M2, so that road has nothing to report.
    EXPECT_TRUE(lint.CheckRoad("M2").empty());
}

// The first milestone's road, from launch to the end of a game, shows real art everywhere.
TEST(SkyLint, TheShippedContentHasNoPlaceholderOnTheM1Road)
{
    for (const SLintIssue& issue : CSkyLint(SKYRALLY_ASSET_ROOT).CheckRoad("M1"))
        ADD_FAILURE() << issue.message;
}
