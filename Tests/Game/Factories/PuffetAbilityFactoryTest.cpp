/*
 * Checks how puffet ability files are read and how their records are shared. The first test feeds
 * parsed JSON straight to Create and compares the record and the key at which reading stopped. The
 * second goes through a file on disk and GetAbilityInfo, where flags pick the file name and
 * repeated requests must reach the same record. Both rely on a record being returned even when the
 * input is bad or absent, with unread fields left at their defaults.
 */
#include "Game/Factories/PuffetAbilityFactory.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One input with the record it must give. The stop key is empty when reading got to the end, and
// otherwise names the key whose value ended it.
struct AbilityFileCase
{
    const char* name;
    const char* json;
    SPuffetAbilityInfo expected;
    const char* stopKey;
};

// Comparing field by field lets a failure name the field that differs. The float lists are
// compared exactly, so an expected value must be the same float the reader makes of the JSON
// number.
void ExpectSameRecord(const SPuffetAbilityInfo& actual, const SPuffetAbilityInfo& expected)
{
    EXPECT_EQ(actual.NumSections, expected.NumSections);
    EXPECT_EQ(actual.PuffetSpawns, expected.PuffetSpawns);
    EXPECT_EQ(actual.SlowModifer, expected.SlowModifer);
    EXPECT_EQ(actual.RadiusIncrease, expected.RadiusIncrease);
    EXPECT_EQ(actual.Cooldown, expected.Cooldown);
    EXPECT_EQ(actual.RegenPercentages, expected.RegenPercentages);
}

// The parse result is not checked here, so the text given must be a valid JSON object.
json_spirit::mObject ParseAbilityJson(const std::string& text)
{
    json_spirit::mValue value;
    json_spirit::read(text, value);
    return value.get_obj();
}
} // namespace

// Every key is optional; a value of the wrong kind ends the reading with what came before it.
TEST(PuffetAbilityFactoryTest, FilesKeepWhatWasReadBeforeABadValue)
{
    // Starts from a default record and lets the case fill in what it expects to be read, so fields
    // it leaves alone are checked against their defaults.
    const auto record = [](auto fill)
    {
        SPuffetAbilityInfo info;
        fill(info);
        return info;
    };
    // Bad values are treated differently by depth. A list of numbers keeps the elements before the
    // bad one, but a spawn level that breaks off is dropped whole: of [["Red"], ["Blue", 3]] just
    // the Red level stays. An unknown puffet name is no error at all; it is kept as 0 and reading
    // goes on.
    const std::vector<AbilityFileCase> cases = {
        {"empty", "{}", {}, ""},
        {"sections alone", R"({"NumSections": 4})", record([](auto& r) { r.NumSections = 4; }), ""},
        {"spawns per level", R"({"PuffetSpawns": [["Red", "Blue"], [], ["VAZI"]]})",
         record(
             [](auto& r) {
                 // The empty middle level keeps its place, so the third level is still found at
                 // index 2.
                 r.PuffetSpawns = {{PuffetType::Red, PuffetType::Blue}, {}, {PuffetType::VAZI}};
             }),
         ""},
        {"unknown name", R"({"PuffetSpawns": [["Nobody"]]})", record([](auto& r) { r.PuffetSpawns = {{0}}; }),
         ""},
        {"bad element", R"({"NumSections": 2, "Cooldown": [10, 8.5, "x", 5], "RegenPercentages": [0.5]})",
         record(
             [](auto& r)
             {
                 r.NumSections = 2;
                 // The string ends the list after 10 and 8.5. The 5 behind it and the
                 // RegenPercentages list are not read, though both are valid.
                 r.Cooldown = {10.0f, 8.5f};
             }),
         "Cooldown"},
        {"list not an array", R"({"SlowModifer": 0.5, "RadiusIncrease": [1]})", {}, "SlowModifer"},
        {"sections not a number", R"({"NumSections": "four", "Cooldown": [1]})", {}, "NumSections"},
        {"unfinished level dropped", R"({"PuffetSpawns": [["Red"], ["Blue", 3]], "Cooldown": [1]})",
         record([](auto& r) { r.PuffetSpawns = {{PuffetType::Red}}; }), "PuffetSpawns"},
        {"every list",
         R"({"SlowModifer": [1.5], "RadiusIncrease": [20, 40], "Cooldown": [12], "RegenPercentages": [0.2]})",
         record(
             [](auto& r)
             {
                 r.SlowModifer = {1.5f};
                 r.RadiusIncrease = {20, 40};
                 r.Cooldown = {12.0f};
                 r.RegenPercentages = {0.2f};
             }),
         ""},
    };
    // One factory serves all the cases, so the stop key of one must not last into the next: the
    // final case expects an empty key right after one that stopped at PuffetSpawns.
    CPuffetAbilityFactory factory;
    LogCapture log;
    for (const AbilityFileCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        const std::unique_ptr<SPuffetAbilityInfo> info = factory.Create(ParseAbilityJson(test.json));
        ASSERT_NE(info, nullptr);
        ExpectSameRecord(*info, test.expected);
        EXPECT_EQ(factory.GetStopKey(), test.stopKey);
    }
}

// Equal flags reach one cached record; several bits name the highest; Instantiate makes nothing.
TEST(PuffetAbilityFactoryTest, FlagsNameTheFileAndRecordsAreShared)
{
    TestFileIO files;
    // The file name is the flag's name, and the file must be there before the first request for
    // that flag.
    files.folder.Write(TestFileIO::AssetFolder() + "Assets/JSON/PuffetAbilities/ShieldAbility.json",
                       R"({"NumSections": 4, "RegenPercentages": [0.2, 0.2, 0.25, 0.25]})");
    CPuffetAbilityFactory factory;
    // Reading ability files needs the file access alone; the other two services may be null here.
    factory.AssignServices(nullptr, nullptr, files.io.get());
    LogCapture log;
    SPuffetAbilityInfo* shield = factory.GetAbilityInfo(PuffetAbility::ShieldAbility);
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->NumSections, 4);
    EXPECT_EQ(factory.GetAbilityInfo(PuffetAbility::ShieldAbility), shield);
    // The shield's bit is the higher of the two, so the combined flags lead to the same pointer as
    // the shield alone.
    EXPECT_EQ(factory.GetAbilityInfo(PuffetAbility::ShieldAbility | PuffetAbility::StunTowersAbility),
              shield);
    EXPECT_EQ(factory.Instantiate(shield, 0), nullptr);
    EXPECT_TRUE(log.Contains("Don't call CPuffetAbilityFactory::Instantiate()"));
    const SPuffetAbilityInfo* missing = factory.GetAbilityInfo(PuffetAbility::StunTowersAbility);
    ASSERT_NE(missing, nullptr) << "a missing file reads as {}";
    // A missing file gives a record of defaults, so null can't be used to detect it.
    EXPECT_EQ(missing->NumSections, 0);
}
