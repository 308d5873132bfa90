/*
 * Checks how upgrade files become maps from name to record, and how the factory keeps them. The
 * tests write JSON into the asset folder and read it back through the factory of a registry, which
 * remembers a file by its name. There are two ways in: GetInfo hands out the cached map and throws
 * on malformed input, while FindUpgrade turns the same failure into a null result and a log
 * message.
 */
#include "Game/Factories/UpgradeFactory.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

namespace
{
struct UpgradeFiles : ProfileRegistry
{
    CUpgradeFactory& Upgrades() { return *registry.m_pUpgradeFactory; }
    void Write(const std::string& name, const std::string& json)
    {
        t.folder.Write(TestFileIO::AssetFolder() + CUpgradeFactory::UpgradeFolder + name, json);
    }
    // Only the first successful read of a name sees its text: a second call with the same name
    // rewrites the file but gets the map already cached. Malformed text makes this throw.
    tUpgradeMap* Read(const std::string& name, const std::string& json)
    {
        Write(name, json);
        return Upgrades().GetInfo(name);
    }
};

std::vector<std::string> NamesOf(const tUpgradeMap& upgrades)
{
    std::vector<std::string> names;
    for (const auto& [name, record] : upgrades)
        names.push_back(name);
    return names;
}
} // namespace

TEST(UpgradeFactory, ReadsEntriesByNameWithTheirFragmentsAndPresence)
{
    UpgradeFiles world;
    const tUpgradeMap* upgrades = world.Read("Kit.upgrades", R"({"Upgrades": [
        {"Name": "b_two", "TowerUpgrade": {"EnableSlot": 1}, "Unknown": 3},
        {"Name": "B_one", "WeaponUpgrade": {"SlotIndex": 2}, "IsAircraftUpgrade": true},
        {"Name": "a_bare"},
        {"Name": "a_empty", "TowerUpgrade": {}, "WeaponUpgrades": []},
        {"Name": "c_list", "WeaponUpgrades": [{"SlotIndex": 0}, {}]},
        {"Name": "b_two", "WeaponUpgrade": {}}]})");
    ASSERT_TRUE(upgrades);
    // Byte-wise name order, whatever the file's.
    EXPECT_EQ(NamesOf(*upgrades),
              (std::vector<std::string>{"B_one", "a_bare", "a_empty", "b_two", "c_list"}));

    // The flags tell an empty member from an absent one. "a_empty" has {} and [], so tower and
    // weapons are true with nothing listed, while "a_bare" has neither. "c_list" counts 2 because
    // an empty object is still an element.
    const struct
    {
        const char* name;
        bool tower, weapon, weapons, aircraft;
        size_t listed;
    } cases[] = {
        {"a_bare", false, false, false, false, 0},
        {"a_empty", true, false, true, false, 0},
        {"B_one", false, true, false, true, 0},
        {"c_list", false, false, true, false, 2},
        // The later entry of a name replaces the earlier one whole, presence flags included.
        {"b_two", false, true, false, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SUpgradeInfo& record = upgrades->at(c.name);
        EXPECT_EQ(record.HasTowerUpgrade, c.tower);
        EXPECT_EQ(record.HasWeaponUpgrade, c.weapon);
        EXPECT_EQ(record.HasWeaponUpgrades, c.weapons);
        EXPECT_EQ(record.IsAircraftUpgrade, c.aircraft);
        EXPECT_EQ(record.WeaponUpgrades.size(), c.listed);
    }
    // The first "b_two" had a tower fragment; finding none here rules out a merge of the two
    // entries.
    EXPECT_TRUE(upgrades->at("b_two").TowerUpgrade.empty());
    EXPECT_EQ(upgrades->at("B_one").WeaponUpgrade.at("SlotIndex").get_int(), 2);
    EXPECT_EQ(upgrades->at("c_list").WeaponUpgrades[0].at("SlotIndex").get_int(), 0);
}

TEST(UpgradeFactory, AnEmptyFileIsCachedAndCopiesAreIndependent)
{
    UpgradeFiles world;
    tUpgradeMap* empty = world.Read("Empty.upgrades", R"({"Upgrades": []})");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    // The file now has an entry, yet the same pointer comes back: an empty map is a valid cached
    // result, not a sign that the file has still to be read.
    world.Write("Empty.upgrades", R"({"Upgrades": [{"Name": "late"}]})");
    EXPECT_EQ(world.Upgrades().GetInfo("Empty.upgrades"), empty);

    tUpgradeMap* cached =
        world.Read("One.upgrades", R"({"Upgrades": [{"Name": "x", "TowerUpgrade": {"a": 1}}]})");
    ASSERT_TRUE(cached);
    std::unique_ptr<tUpgradeMap> copy = world.Upgrades().Instantiate(cached, 7);
    ASSERT_TRUE(copy);
    // Changes a nested value, a flag and the set of names, so a copy that shared one of these with
    // the cached map would be caught below.
    copy->at("x").TowerUpgrade["a"] = 2;
    copy->at("x").HasWeaponUpgrade = true;
    (*copy)["y"] = SUpgradeInfo{};
    EXPECT_EQ(cached->at("x").TowerUpgrade.at("a").get_int(), 1);
    EXPECT_FALSE(cached->at("x").HasWeaponUpgrade);
    EXPECT_EQ(cached->size(), 1u);
}

TEST(UpgradeFactory, AMalformedFileThrowsAndIsNotCachedWhileTheLookUpAnswersNoRecord)
{
    // The last column picks the exception: a member of the wrong kind gives
    // JSON_IncompatibleTypeException, while an absent required member or text that is not JSON
    // gives JSON_PropertyException.
    const struct
    {
        const char* what;
        const char* json;
        bool incompatible;
    } cases[] = {
        {"no Upgrades", R"({"Other": []})", false},
        {"Upgrades not an array", R"({"Upgrades": {}})", true},
        {"an entry not an object", R"({"Upgrades": [3]})", true},
        {"no Name", R"({"Upgrades": [{"TowerUpgrade": {}}]})", false},
        {"Name not a string", R"({"Upgrades": [{"Name": 4}]})", true},
        {"TowerUpgrade not an object", R"({"Upgrades": [{"Name": "n", "TowerUpgrade": []}]})", true},
        {"WeaponUpgrade not an object", R"({"Upgrades": [{"Name": "n", "WeaponUpgrade": 1}]})", true},
        {"IsAircraftUpgrade not a bool", R"({"Upgrades": [{"Name": "n", "IsAircraftUpgrade": 1}]})", true},
        {"WeaponUpgrades not an array", R"({"Upgrades": [{"Name": "n", "WeaponUpgrades": {}}]})", true},
        {"a WeaponUpgrades element not an object",
         R"({"Upgrades": [{"Name": "n", "WeaponUpgrades": [{}, 1]}]})", true},
        {"not JSON", "{\"Upgrades\": [", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share the name Bad.upgrades, so each needs its own factory; a shared one would
        // remember the failed look-up of the case before.
        UpgradeFiles world;
        world.Write("Bad.upgrades", c.json);
        if (c.incompatible)
            EXPECT_THROW(world.Upgrades().GetInfo("Bad.upgrades"), JSON_IncompatibleTypeException);
        else
            EXPECT_THROW(world.Upgrades().GetInfo("Bad.upgrades"), JSON_PropertyException);
        EXPECT_TRUE(world.Upgrades().GetInfoStore()->Infos.empty());
        LogCapture log;
        EXPECT_EQ(world.Upgrades().FindUpgrade("Bad.upgrades", "n"), nullptr);
        EXPECT_TRUE(log.Contains("Bad.upgrades cannot be read"));
        // Read and told once: later look-ups answer no record in silence.
        const size_t lines = log.Lines().size();
        // Asks for another name on purpose: the silence belongs to the file, not to the upgrade
        // first looked for.
        EXPECT_EQ(world.Upgrades().FindUpgrade("Bad.upgrades", "m"), nullptr);
        EXPECT_EQ(log.Lines().size(), lines);
    }

    UpgradeFiles world;
    world.Write("Good.upgrades", R"({"Upgrades": [{"Name": "n"}]})");
    LogCapture log;
    EXPECT_NE(world.Upgrades().FindUpgrade("Good.upgrades", "n"), nullptr);
    // The file reads well here, so the message names the absent upgrade instead of an unreadable
    // file.
    EXPECT_EQ(world.Upgrades().FindUpgrade("Good.upgrades", "m"), nullptr);
    EXPECT_TRUE(log.Contains("Good.upgrades has no upgrade \"m\""));
    EXPECT_EQ(world.Upgrades().FindUpgrade("Missing.upgrades", "n"), nullptr);
    EXPECT_TRUE(log.Contains("Missing.upgrades cannot be read"));
}
