/*
 * Checks how CTowerFactory::ReadStatModifier turns a JSON object into a CTowerStatModifier. The
 * tests feed it inline JSON, mostly through ReadModifierText, and ExpectStats compares the whole
 * stat array, so a value that lands in the wrong stat fails too. Bad input takes two routes: a
 * short or mistyped stat pair is logged and stays neutral, while a short element in a nested list
 * throws. The targeting filter and the texture manager are optional arguments, covered by the last
 * two tests.
 */
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/TargetingFilter.h"
#include "Game/Objects/Weapons/StatModifiers/TowerStatModifier.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"
#include "Support/TestJson.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

#include <gtest/gtest.h>

namespace
{
// Passes no texture manager, so display keys are tested with a direct call instead. The name
// "test.json" is what the log test later searches for.
CTowerStatModifier ReadModifierText(const std::string& text, CTargetingFilter* filter = nullptr)
{
    CTowerStatModifier modifier;
    CTowerFactory::ReadStatModifier(ParseJsonObject(text), modifier, filter, nullptr, "test.json");
    return modifier;
}

// Every stat neutral except those listed.
void ExpectStats(const CTowerStatModifier& modifier, const std::vector<std::pair<eTowerStat, SStatPair>>& set)
{
    // Walks all stat indexes, not just the listed ones. A stat missing from the set is compared
    // with a default SStatPair, which stands for neutral.
    for (uint32_t index = 0; index < static_cast<uint32_t>(eTowerStat::Count); ++index)
    {
        SStatPair expected;
        for (const auto& [stat, pair] : set)
            if (static_cast<uint32_t>(stat) == index)
                expected = pair;
        EXPECT_EQ(modifier.Stats[index], expected) << "stat " << index;
    }
}
} // namespace

TEST(StatModifierReaderTest, StatArraysFillTheirOwnStatOnly)
{
    ExpectStats(ReadModifierText(R"({"Modifier": {"TargetRange": [1, 104]}})"),
                {{eTowerStat::TargetRange, {1.0f, 104.0f}}});
    ExpectStats(ReadModifierText(R"({"Modifier": {"Cost": [0.9, 0], "Damage": [1, 1]}})"),
                {{eTowerStat::Cost, {0.9f, 0.0f}}, {eTowerStat::Damage, {1.0f, 1.0f}}});
    // PlacementRect feeds two stats: the first inner pair goes to the width and the second to the
    // height, so [[0, 0], [40, 20]] gives width {0, 0} and height {40, 20}.
    ExpectStats(
        ReadModifierText(R"({"Modifier": {"Cooldown": [0.5, 0], "PlacementRect": [[0, 0], [40, 20]]}})"),
        {{eTowerStat::Cooldown, {0.5f, 0.0f}},
         {eTowerStat::PlacementWidth, {0.0f, 0.0f}},
         {eTowerStat::PlacementHeight, {40.0f, 20.0f}}});
    EXPECT_EQ(ReadModifierText(R"({"Modifier": {"DoublePierceChance": [0.25]}})").DoublePierceChance, 0.25f);
}

TEST(StatModifierReaderTest, ShortOrMistypedStatArraysAreLoggedAndLeftNeutral)
{
    const char* cases[] = {R"({"Modifier": {"Cooldown": [0.5]}})",
                           R"({"Modifier": {"Cooldown": [0.5, "x"]}})",
                           R"({"Modifier": {"DoublePierceChance": []}})"};
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        LogCapture log;
        const CTowerStatModifier modifier = ReadModifierText(text);
        ExpectStats(modifier, {});
        EXPECT_EQ(modifier.DoublePierceChance, 0.0f);
        EXPECT_TRUE(log.Contains("test.json"));
    }
    // A string where an array belongs counts as a missing key, so unlike the arrays above it must
    // leave no log line.
    LogCapture quiet;
    ExpectStats(ReadModifierText(R"({"Modifier": {"Cooldown": "fast"}})"), {}); // wrong type: absent
    EXPECT_TRUE(quiet.Lines().empty());
}

TEST(StatModifierReaderTest, OverridesAndTargetMode)
{
    struct Case
    {
        const char* text;
        bool sets;
        bool value;
    };
    // The first flag says whether the modifier overrides at all, the second is the value it
    // forces.
    const Case cases[] = {{R"([true, false])", true, false}, {R"([false, true])", false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const CTowerStatModifier modifier =
            ReadModifierText(std::string(R"({"Modifier": {"CanTargetCamo": )") + c.text + "}}");
        EXPECT_EQ(modifier.CamoOverride.Sets, c.sets);
        EXPECT_EQ(modifier.CamoOverride.Value, c.value);
        // Asking with true tells the cases apart: [true, false] forces false, while [false, true]
        // overrides nothing and hands the true back.
        EXPECT_TRUE(modifier.CanTargetCamo(true) == (c.sets ? c.value : true));
    }
    const CTowerStatModifier strong =
        ReadModifierText(R"({"Modifier": {"TargetMode": "Strong", "CanPopAllPuffets": [true, true]}})");
    EXPECT_EQ(strong.TargetMode, TargetMode::Strong);
    EXPECT_TRUE(strong.CanPopAllPuffets(false));
}

TEST(StatModifierReaderTest, SubtaskAndSlotSwitches)
{
    const CTowerStatModifier modifier = ReadModifierText(
        R"({"Modifier": {"EnabledSubtasks": [[0, [1, 2], true], [1, [0], false]], "ActiveWeapon": [[2, false], [0, true]]}})");
    // The second argument is matched with the first number of an EnabledSubtasks element, and the
    // inner list with its list. Slot 0 with {1, 2} is switched on although false is passed in.
    EXPECT_TRUE(modifier.IsSubtaskEnabled(false, 0, {0, {1, 2}}));
    EXPECT_FALSE(modifier.IsSubtaskEnabled(true, 1, {0, {0}}));
    // No element pairs 0 with the list {0}, so the true passed in stands.
    EXPECT_TRUE(modifier.IsSubtaskEnabled(true, 0, {0, {0}}));
    EXPECT_FALSE(modifier.IsSlotEnabled(true, 2, true));
    EXPECT_TRUE(modifier.IsSlotEnabled(false, 0, true));
}

TEST(StatModifierReaderTest, AShortListElementStopsTheReadWithTheKeysBeforeKept)
{
    // Declared here because ReadModifierText would lose the modifier when the reader throws, and
    // the test needs what was written before that.
    CTowerStatModifier modifier;
    EXPECT_THROW(CTowerFactory::ReadStatModifier(
                     ParseJsonObject(R"({"Modifier": {"Cost": [2, 0], "EnabledSubtasks": [[0, [1]]]}})"),
                     modifier, nullptr, nullptr, "test.json"),
                 JSON_PropertyException);
    EXPECT_EQ(modifier.Stat(eTowerStat::Cost), (SStatPair{2.0f, 0.0f}));
    // A short inner pair throws, whereas a short flat array such as a one-number Cooldown is just
    // logged.
    EXPECT_THROW(ReadModifierText(R"({"Modifier": {"PlacementRect": [[0, 0], [40]]}})"),
                 JSON_PropertyException);
}

TEST(StatModifierReaderTest, TheFilterIsReadOnlyWhenTheCallerGivesOne)
{
    const std::string text = R"({"Modifier": {"Cost": [0.5, 0]},
        "TargetingFilter": {"Include": {"TowerType": ["TestTower", "ZodaZuzeve"]}, "Exclude": {"TowerType": "BombTower"}}})";
    CTowerTargetingFilter filter;
    ReadModifierText(text, &filter);
    // The names of a list are joined into one mask, and a single string works as well as a list.
    // The last field tells the rules apart: 0 for Include, 1 for Exclude.
    EXPECT_EQ(filter.GetRules(CTargetingFilter::FLAG_RULES),
              (CTargetingFilter::tRules{{1, TowerType::TestTower | TowerType::ZodaZuzeve, 0},
                                           {1, TowerType::BombTower, 1}}));
    // Without a filter the same text still reads, and its TargetingFilter part does not disturb
    // the stats.
    ExpectStats(ReadModifierText(text), {{eTowerStat::Cost, {0.5f, 0.0f}}});
}

TEST(StatModifierReaderTest, DisplaysLoadFromTowerSpritesAndAMissingOneGivesNone)
{
    TestFileIO files;
    files.folder.Write(
        TestFileIO::AssetFolder() + "Assets/JSON/TowerSprites/halo.json",
        R"({"stageOptions": {"Version": 1, "StageLength": 1}, "actors": [], "timelines": [], "events": []})");
    CTextureLoader loader{files.io.get()};
    CTextureManager textures{&loader, files.io.get()};
    CTowerStatModifier modifier;
    CTowerFactory::ReadStatModifier(
        ParseJsonObject(R"({"Modifier": {"Display": "halo.json", "BaseDisplay": "missing.json"}})"), modifier,
        nullptr, &textures, "test.json");
    ASSERT_NE(modifier.Display, nullptr);
    // The texture manager keys a compound by file name followed by folder, hence the odd order in
    // this string.
    EXPECT_EQ(modifier.Display->GetCompound(),
              textures.GetCompoundPtr("halo.jsonAssets/JSON/TowerSprites/", false));
    // A display file that does not exist leaves a null pointer and does not stop the read.
    EXPECT_EQ(modifier.BaseDisplay, nullptr);
    EXPECT_TRUE(modifier.HasDisplay(false));
}
