/*
 * Feeds stage JSON to CStageLoader and checks the SCompoundSprite that comes back. The fixture
 * puts one small sprite sheet on disk and loads it into a texture manager, and each stage refers
 * to its two cells by name. Read writes the JSON, runs the loader and returns its verdict, after
 * which the tests look at the objects, timelines, events and options, or at the captured log. Two
 * kinds of trouble are kept apart: malformed data refuses the whole file, while an unknown
 * reference costs only the part that holds it.
 */
#include "Graphics/Management/StageLoader.h"
#include "Graphics/Management/StageData.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Support/LogCapture.h"
#include "Support/SheetFixture.h"

#include <gtest/gtest.h>

namespace
{
class StageLoaderTest : public testing::Test
{
protected:
    StageLoaderTest()
    {
        // The two cells lie side by side in the 64 by 64 image: button covers x 0 to 19, star x 20
        // to 27.
        sheets.Image("Low/ui.png", 64, 64, CRGBA(255, 255, 255, 255));
        sheets.Sheet(
            "Low", "ui", "png", 64, 64,
            R"(<Cell name="button" x="0" y="0" w="20" h="10"/><Cell name="star" x="20" y="0" w="8" h="8"/>)");
        sheets.Xml("SpriteInfo.xml", R"(<SpriteInformation><SpriteInfoXml name="ui"/></SpriteInformation>)");
        // Comes last, so the image, the sheet and the list are on disk whenever the manager reads
        // them.
        manager.LoadTextureXMLFile("Assets/Textures/SpriteInfo.xml", false);
    }

    // Reads a stage written to Assets/JSON/<name>.
    bool Read(const std::string& name, const std::string& json, SCompoundSprite& compound)
    {
        // The test folder needs the extra leading "assets/"; the loader is given the path without
        // it.
        files.folder.Write("assets/Assets/JSON/" + name, json);
        compound.name = name;
        return CStageLoader::Load(&manager, files.io.get(), "Assets/JSON/", name, compound, false);
    }

    // Members are built in this order and destroyed in reverse. The manager holds pointers to the
    // loader and the file IO, so both must be declared before it.
    ScopedQuality quality{QUALITY_LOW};
    TestFileIO files;
    SheetWriter sheets{files};
    CTextureLoader loader{files.io.get()};
    CTextureManager manager{&loader, files.io.get()};
    LogCapture log;
};

// A fragment without braces or outer commas, so the text around each use has to supply them.
const char* ActorPlacement = R"("Position": [1, 2], "Scale": [1, 1], "Alignment": [0, 0])";
} // namespace

// The first actor sets nearly everything, the second leaves out type and alpha, and the third
// gives a point that its alignment does not use.
TEST_F(StageLoaderTest, ReadsActorsWithTheirLookAndPlacement)
{
    SCompoundSprite stage;
    ASSERT_TRUE(Read("look.json",
                     std::string(R"({"stageOptions": {"Version": 1, "StageLength": 3,
        "SpriteInfo": [{"SpriteInfo": "button", "Texture": "ui"}, {"SpriteInfo": "star", "Texture": "ui"}]},
      "actors": [
        {"type": 1, "uid": 7, "sprite": "art/button", )") +
                         ActorPlacement + R"(, "Colour": 4278190335, "Alpha": 0.5,
         "Angle": 30, "Flip": 3, "Shown": false},
        {"uid": 8, "sprite": "star", "Position": [0, 0], "Scale": [2, 3], "Alignment": [5, 0], "Point": [4, 5],
         "Flip": 2},
        {"type": 1, "uid": 9, "sprite": "star", "Position": [0, 0], "Scale": [1, 1], "Alignment": [0, 0],
         "Point": [4, 5], "Alpha": 1}],
      "timelines": [{"spriteuid": 7}, {"spriteuid": 8}, {"spriteuid": 9}],
      "Alignment": [5, 1], "Point": [6, 7]})",
                     stage));
    ASSERT_EQ(stage.objects.size(), 3u);
    const CStageObject& button = *stage.objects[0];
    EXPECT_EQ(button.type, STAGE_OBJECT_SPRITE);
    EXPECT_EQ(button.uid, 7);
    // The actor says "art/button" while the cell is called "button", so the folder part does not
    // count in the lookup. Comparing pointers shows that the stage refers to the manager's own
    // sprite info.
    EXPECT_EQ(static_cast<const CSpriteObject&>(button).sprite, manager.GetSpriteInfoPtr("ui", "button"));
    EXPECT_EQ(button.position, CVec2(1, 2));
    EXPECT_EQ(button.scale, CVec2(-1, -1)) << "flip 3 negates both axes";
    EXPECT_FLOAT_EQ(button.angle, 30.0f);
    // 4278190335 is 0xFF0000FF, whose top byte would give alpha 255. "Alpha" replaces it: 0.5 *
    // 255 = 127.5, cut to 127.
    EXPECT_EQ(button.colour, CRGBA(255, 0, 0, 127)) << "red in the lowest byte; alpha from \"Alpha\"";
    EXPECT_FALSE(button.shown);

    const CStageObject& star = *stage.objects[1];
    EXPECT_EQ(star.scale, CVec2(2, -3)) << "flip 2 negates y";
    EXPECT_EQ(star.colour.a, 0) << "an actor without \"Alpha\" is transparent";
    // Alignment [5, 0] has the custom value on one axis only, and that is enough for the point to
    // be read.
    EXPECT_EQ(star.customAlignmentPoint, CVec2(4, 5));
    EXPECT_EQ(stage.objects[2]->customAlignmentPoint, CVec2()) << "\"Point\" only with alignment 5";

    EXPECT_EQ(stage.texture, manager.GetTexture("ui"));
    // The stage's own "Alignment" [5, 1] uses one set of values for both axes, which is why y is
    // compared with a LEFT constant. The 5 on x makes "Point" count.
    EXPECT_EQ(stage.xAlignment, SPRITE_ALIGN_CUSTOM);
    EXPECT_EQ(stage.yAlignment, SPRITE_ALIGN_LEFT);
    EXPECT_EQ(stage.customOffset, CVec2(6, 7));
    // Must be an ASSERT, because the next line dereferences the animation.
    ASSERT_TRUE(stage.animation);
    EXPECT_FLOAT_EQ(stage.animation->GetLength(), 3.0f);

    // Version 0 ignores colours.
    SCompoundSprite old;
    ASSERT_TRUE(
        Read("old.json",
             std::string(R"({"stageOptions": {"SpriteInfo": [{"SpriteInfo": "star", "Texture": "ui"}]},
        "actors": [{"sprite": "star", )") +
                 ActorPlacement + R"(, "Colour": 255, "Alpha": 1}]})",
             old));
    // Without "Version" the stage counts as version 0. Had the colour been read, 255 would have
    // given red (255, 0, 0, 255), so white shows that it was skipped.
    EXPECT_EQ(old.objects[0]->colour, CRGBA(255, 255, 255, 255));
    // No "StageLength" is given, so this is the default length.
    EXPECT_FLOAT_EQ(old.animation->GetLength(), 20.0f);
}

// The first timeline has its keyframes out of order and one time twice. In each timeline only one
// property really changes, so the exact flag comparisons also catch a flag too many.
TEST_F(StageLoaderTest, TimelinesAreSortedDedupedAndFlagged)
{
    SCompoundSprite stage;
    // The part that the keyframes share. Position stays outside it because it differs between
    // them.
    const std::string key = R"("Scale": [1, 1], "Alignment": [0, 0])";
    ASSERT_TRUE(Read("keys.json",
                     std::string(R"({"stageOptions": {"Version": 1},
      "actors": [{"uid": 1, "sprite": "star", )") +
                         ActorPlacement + R"(, "Alpha": 1},
                 {"uid": 2, "sprite": "star", )" +
                         ActorPlacement + R"(, "Alpha": 1},
                 {"uid": 3, "sprite": "star", )" +
                         ActorPlacement + R"(, "Alpha": 1}],
      "timelines": [
        {"spriteuid": 1, "stage": [{"Time": 0.5, "Position": [5, 0], )" +
                         key + R"(},
                                   {"Time": 0, "Position": [0, 0], )" +
                         key + R"(},
                                   {"Time": 0.5, "Position": [9, 9], )" +
                         key + R"(}]},
        {"spriteuid": 2, "stage": [{"Time": 0, "Position": [0, 0], "Angle": 10, )" +
                         key + R"(},
                                   {"Time": 1, "Position": [0, 0], "Angle": 90, )" +
                         key + R"(}]},
        {"spriteuid": 3, "stage": [{"Time": 0, "Position": [0, 0], "Alpha": 1, )" +
                         key + R"(},
                                   {"Time": 1, "Position": [0, 0], "Shown": false, )" +
                         key + R"(}]}],
      "events": [{"Time": 0.5, "Key": "TimedEvent", "String": "hit"}, {"Time": 0.5, "Key": "Other"}],
      "customvariables": [{"VariableName": "speed", "ValueType": 1, "Value": 2.5},
                          {"Name": "ids", "Type": 5, "Value": [1, 2, 3]},
                          {"VariableName": "weights", "ValueType": 0, "Type": 6, "Value": [0.5, 1.5]},
                          {"VariableName": "offset", "ValueType": 4, "Value": [3, 4]},
                          {"VariableName": "count", "ValueType": 3},
                          {"VariableName": "odd", "ValueType": 9, "Value": "x"}]})",
                     stage));

    ASSERT_EQ(stage.timelines.size(), 3u);
    const tKeyframeVector& first = *stage.timelines[0];
    // Times 0.5, 0, 0.5 become 0, 0.5: sorted, with the second 0.5 dropped. The indexes below
    // follow the sorted order, not that of the file.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_FLOAT_EQ(first[0].time, 0.0f);
    EXPECT_EQ(first[0].index, 0);
    EXPECT_EQ(first[1].transform.position, CVec2(5, 0)) << "the first keyframe of a time stays";
    EXPECT_EQ(first[1].index, 1);
    // The remaining keyframes go from (0, 0) to (5, 0), and the first keyframe carries the flag
    // for that change.
    EXPECT_EQ(first[0].changeFlags, KEYFRAME_CHANGES_POSITION);
    EXPECT_EQ(first[1].transform.colour.a, 255) << "a keyframe without \"Alpha\" is opaque";
    EXPECT_EQ(stage.timelines[1]->front().changeFlags, KEYFRAME_CHANGES_ANGLE);
    // Only the first keyframe here writes "Alpha": 1, but a missing alpha is opaque too, so no
    // colour change is flagged. "Shown" goes from its default to false.
    EXPECT_EQ(stage.timelines[2]->front().changeFlags, KEYFRAME_CHANGES_VISIBILITY);
    EXPECT_EQ(stage.animation->GetTimelineChangeFlags(0), KEYFRAME_CHANGES_POSITION);

    // Both events have time 0.5 and both stay; the rule of one entry per time is for keyframes
    // only.
    ASSERT_EQ(stage.events.size(), 2u);
    SStageOption* speed = stage.animation->FindOption("speed");
    ASSERT_TRUE(speed);
    EXPECT_FLOAT_EQ(speed->floatValue, 2.5f);
    // This option is declared with "Name" and "Type", which work as well as "VariableName" and
    // "ValueType".
    EXPECT_EQ(stage.animation->FindOption("ids")->unsignedList, (std::vector<uint32_t>{1, 2, 3}));
    // "weights" has ValueType 0 as well as Type 6 and still becomes a float list, so a ValueType
    // of 0 gives way to "Type".
    EXPECT_EQ(stage.animation->FindOption("weights")->floatList, (std::vector<float>{0.5f, 1.5f}));
    EXPECT_EQ(stage.animation->FindOption("offset")->floatPair, CVec2(3, 4));
    // "count" has no "Value" and falls back to 0.
    EXPECT_EQ(stage.animation->FindOption("count")->integerValue, 0);
    // Type 9 is unknown. The option can still be found by name, but has no type.
    EXPECT_EQ(stage.animation->FindOption("odd")->type, STAGE_OPTION_NONE);
    EXPECT_EQ(stage.animation->FindOption("none"), nullptr);
}

// Each case must make the load return false, log its reason and leave the compound empty.
TEST_F(StageLoaderTest, BadFilesAreRefusedWithAReason)
{
    struct Case
    {
        const char* name;
        std::string json;
        // Text that the log must contain after the load.
        const char* logged;
    };
    // A complete actor, so that in the keyframe case the missing "Scale" is what gets reported.
    const std::string good = std::string(R"({"uid": 1, "sprite": "star", )") + ActorPlacement + R"(, "Alpha": 1})";
    const Case cases[] = {
        {"not json", "{\"actors\": [", "is not valid JSON"},
        {"text for a number", R"({"stageOptions": {"StageLength": "long"}})", "has a bad value"},
        {"missing position", R"({"actors": [{"uid": 1, "Scale": [1, 1], "Alignment": [0, 0]}]})",
         "\"Position\" must be an array of 2 numbers"},
        {"alignment text", R"({"actors": [{"Position": [0, 0], "Scale": [1, 1], "Alignment": ["a", 0]}]})",
         "has a bad value"},
        {"point missing", R"({"actors": [{"Position": [0, 0], "Scale": [1, 1], "Alignment": [5, 0]}]})",
         "\"Point\""},
        {"actors not an array", R"({"actors": {"a": 1}})", "\"actors\" must be an array"},
        {"keyframe without scale", R"({"actors": [)" + good + R"(], "timelines": [{"spriteuid": 1,
           "stage": [{"Time": 0, "Position": [0, 0], "Alignment": [0, 0]}]}]})",
         "\"Scale\""},
        {"negative uid", R"({"timelines": [{"spriteuid": -1}]})", "has a bad value"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Three cases expect the same "has a bad value" text, so a line left from an earlier round
        // could satisfy a later one.
        log.Clear();
        SCompoundSprite stage;
        EXPECT_FALSE(Read("bad.json", c.json, stage));
        EXPECT_TRUE(log.Contains(c.logged));
        // Holds even for the keyframe case, where the actor itself is well formed: a refused file
        // leaves no half-built stage behind.
        EXPECT_TRUE(stage.objects.empty());
        EXPECT_FALSE(stage.animation);
    }
    SCompoundSprite none;
    // Calls the loader directly, since Read would create the file first.
    EXPECT_FALSE(CStageLoader::Load(&manager, files.io.get(), "Assets/JSON/", "none.json", none, false));
    EXPECT_TRUE(log.Contains("CStageLoader: Couldn't load file (Assets/JSON/none.json)"));
}

// Unlike the malformed files above, these faults let the load succeed.
TEST_F(StageLoaderTest, LoosePartsAreLoggedAndLeftOut)
{
    // The compound that the first actor names, itself a stage with options only. It lies outside
    // Assets/JSON, so the actor gives its folder.
    files.folder.Write("assets/effects/spark.json", R"({"stageOptions": {"Version": 1}})");
    SCompoundSprite stage;
    ASSERT_TRUE(Read("loose.json",
                     std::string(R"({"stageOptions": {"Version": 1,
        "SpriteInfo": [{"SpriteInfo": "star", "Texture": "ui"}]},
      "actors": [{"type": 2, "uid": 1, "sprite": "effects/spark.json", )") +
                         ActorPlacement + R"(, "Alpha": 1},
                 {"type": 7, "uid": 2, )" +
                         ActorPlacement + R"(},
                 {"uid": 3, "sprite": "unlisted", )" +
                         ActorPlacement + R"(, "Alpha": 1}],
      "timelines": [{"spriteuid": 1}, {"spriteuid": 4}]})",
                     stage));
    // Three actors become two objects. The one of type 7 is gone, so index 1 is the actor with uid
    // 3.
    ASSERT_EQ(stage.objects.size(), 2u);
    // The key has the file name first and its folder after it.
    EXPECT_EQ(static_cast<const CCompoundObject&>(*stage.objects[0]).compound,
              manager.GetCompoundPtr("spark.jsoneffects/", false));
    // An actor whose sprite is not found keeps its place as an invalid object.
    EXPECT_FALSE(stage.objects[1]->IsValid());
    EXPECT_TRUE(log.Contains("actor of unknown type 7 left out"));
    EXPECT_TRUE(log.Contains("sprite 'unlisted' is not in its SpriteInfo list"));
    EXPECT_TRUE(log.Contains("timeline of actor 4, which it does not have, left out"));
    // One timeline is left for two objects, and that difference alone must not be logged as a
    // mismatch.
    EXPECT_FALSE(log.Contains("ActorPlacement/timeline list size mismatch"));
    EXPECT_EQ(stage.timelines.size(), 1u);
}
