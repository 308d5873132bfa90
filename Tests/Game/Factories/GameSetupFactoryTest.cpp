/*
 * Checks how the "Setup" parts of mode files become the SGameSetup a game starts from: lives,
 * money, start round, round files, inventory and placed towers. The fixture writes mode files into
 * a test folder, Compose merges them in list order, and ComposeGameSetup goes on to apply the game
 * start's own object and the adjustments. The rules for merging differ by field and by source, and
 * most tests pin down one such rule. Others feed in bad or out-of-range values and check both what
 * survives and what is logged.
 */
#include "Game/Factories/GameSetupFactory.h"

#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"
#include "Support/TestJson.h"

#include <gtest/gtest.h>

namespace
{
// Mode files in the asset folder of a registry with a profile, and a factory over them.
struct SetupFactoryFixture : ::testing::Test
{
    SetupFactoryFixture() { factory.AssignServices(&world.registry, nullptr, world.t.io.get()); }

    void Mode(const std::string& name, const std::string& text)
    {
        world.t.folder.Write(TestFileIO::AssetFolder() + CGameSetupFactory::FolderName + name, text);
    }

    // Declared before the factory, which is given pointers to its registry and file access, so
    // that it is destroyed after the factory.
    ProfileRegistry world;
    CGameSetupFactory factory;
};

std::vector<uint64_t> InventoryTypes(const SGameSetup& setup)
{
    std::vector<uint64_t> types;
    for (const SInventoryEntry& entry : setup.Inventory)
        types.push_back(entry.TowerType);
    return types;
}

// Placements keep their type as text, not as a type bit like the inventory does, so cases below
// can use made-up names such as "A" and "B".
std::vector<std::string> TowerTypes(const SGameSetup& setup)
{
    std::vector<std::string> types;
    for (const STowerPlacement& tower : setup.Towers)
        types.push_back(tower.Type);
    return types;
}
} // namespace

TEST_F(SetupFactoryFixture, LaterFilesReplaceNumbersAndPutTheirListsFirstExceptTowers)
{
    Mode("Default/Default.mode", R"({"Rules":{},"Setup":{"Health":100,"Money":700,"StartRound":1,
        "RoundFiles":["Rounds/Standard.rounds"],"Inventory":[{"Type":"TackTower","Amount":2}],
        "Towers":[{"Type":"ZodaZuzeve","Position":[10,20],"Upgrades":[1,0]}]}})");
    Mode("Difficulty/Hard.mode", R"({"Rules":{},"Setup":{"Health":150,"Money":650.5}})");
    Mode("Maps/m.mode", R"({"Rules":{},"Setup":{"RoundFiles":["Maps/a.rounds","Maps/b.rounds"],
        "Inventory":[{"Type":"ZodaZuzeve","Amount":-3},{"Type":"BombTower","Amount":1}],
        "Towers":[{"Type":"TackTower","Position":[1.5,2],"Upgrades":[0,2]}]}})");
    Mode("Empty.mode", R"({"Rules":{},"Setup":{}})");
    Mode("NoSetup.mode", R"({"Rules":{"TargetRound":3}})");

    // Maps/m.mode puts its round files and inventory, in their own order, ahead of what
    // Default.mode gave, while its tower goes behind the earlier one. Naming it again at the end
    // changes nothing, or its lists would show up twice. Hard.mode has no "StartRound", so the 1
    // from Default.mode stays.
    const SGameSetup* composed =
        factory.Compose({"Default/Default.mode", "Difficulty/Hard.mode", "Maps/m.mode", "Empty.mode",
                         "NoSetup.mode", "Maps/m.mode"});
    ASSERT_NE(composed, nullptr);
    const SGameSetup& setup = *composed;
    EXPECT_EQ(setup.Health, 150);
    EXPECT_FLOAT_EQ(setup.Money, 650.5f);
    EXPECT_EQ(setup.StartRound, 1);
    EXPECT_EQ(setup.RoundFiles,
              (std::vector<std::string>{"Maps/a.rounds", "Maps/b.rounds", "Rounds/Standard.rounds"}));
    EXPECT_EQ(InventoryTypes(setup),
              (std::vector<uint64_t>{TowerType::ZodaZuzeve, TowerType::BombTower, TowerType::TackTower}));
    EXPECT_EQ(setup.Inventory[0].Amount, 0); // -3 stored as 0
    EXPECT_EQ(setup.Inventory[2].Amount, 2);
    EXPECT_EQ(TowerTypes(setup), (std::vector<std::string>{"ZodaZuzeve", "TackTower"}));
    EXPECT_EQ(setup.Towers[1].Position, (std::vector<double>{1.5, 2.0}));
    EXPECT_EQ(setup.Towers[1].Upgrades, (std::vector<uint32_t>{0, 2}));
}

TEST_F(SetupFactoryFixture, AdjustmentsAddToTheComposedSetupInPlace)
{
    Mode("Default/Default.mode",
         R"({"Rules":{},"Setup":{"Health":100,"Money":700,"RoundFiles":["s.rounds"]}})");
    Mode("Difficulty/Hard.mode", R"({"Rules":{},"Setup":{"Health":150}})");
    const json_spirit::mObject lab = ParseJsonObject(R"({"Setup":{"Health":5,"Money":0.5,
        "Inventory":[{"Type":"IceTower","Amount":1}],"RoundFiles":["lab.rounds"]}})");

    // Adjustments come after all modes and add to the numbers: Hard.mode first replaces 100 with
    // 150, then the lab's 5 makes 155. Lists still go in front, and an adjustment without "Setup"
    // changes nothing.
    const SGameSetup setup =
        ComposeGameSetup(&world.registry, {"Default/Default.mode", "Difficulty/Hard.mode"}, nullptr,
                         {lab, ParseJsonObject(R"({"Rules":{}})")});
    EXPECT_EQ(setup.Health, 155);
    EXPECT_FLOAT_EQ(setup.Money, 700.5f);
    EXPECT_EQ(InventoryTypes(setup), std::vector<uint64_t>{TowerType::IceTower});
    EXPECT_EQ(setup.RoundFiles, (std::vector<std::string>{"lab.rounds", "s.rounds"}));

    // A lab level's worth of lives, learnt on a blank record.
    SGameSetup blank;
    // CurrentInfo now points at a local record while the factory belongs to the fixture and
    // outlives it, so the pointer is set back to null before the test ends.
    factory.CurrentInfo = &blank;
    ASSERT_EQ(factory.ApplyAdjustments(ParseJsonObject(R"({"Setup":{"Health":5}})")), &blank);
    EXPECT_EQ(blank.Health, 5);
    factory.CurrentInfo = nullptr;
    EXPECT_EQ(factory.ApplyAdjustments(ParseJsonObject(R"({"Setup":{"Health":5}})")), nullptr);
}

TEST_F(SetupFactoryFixture, TheGameStartsOwnObjectComesAfterTheModes)
{
    Mode("Default/Default.mode", R"({"Rules":{},"Setup":{"Health":100,"StartRound":1}})");
    const json_spirit::mObject start = ParseJsonObject(R"({"Setup":{"StartRound":31}})");
    // The start object is read like one more mode file, not like an adjustment: its 31 replaces
    // the 1 instead of making 32, and Health, which it doesn't name, stays.
    const SGameSetup setup = ComposeGameSetup(&world.registry, {"Default/Default.mode"}, &start, {});
    EXPECT_EQ(setup.Health, 100);
    EXPECT_EQ(setup.StartRound, 31);
    EXPECT_EQ(ComposeGameSetup(&world.registry, {}, nullptr, {}).Health, 0);
}

TEST_F(SetupFactoryFixture, BadValuesAreSkippedOrEndTheFileLogged)
{
    struct Case
    {
        const char* name;
        // The whole value of "Setup", spliced into Bad.mode as it stands, so a case can also
        // supply something that is no object.
        const char* setup;
        int32_t health;
        std::vector<std::string> towers;
        std::vector<uint64_t> inventory;
        std::vector<std::string> roundFiles;
        bool logged;
    };
    // There are two grades of failure. A number of the wrong type, or an inventory object lacking
    // a usable "Type" or "Amount", is passed over silently and reading goes on. An inventory
    // element that is no object, a placement without "Position" or a round file that is no text is
    // logged and ends the reading. What was read by then stays: Health 20 and tower "B" survive
    // the bad "C", but "late.rounds" is not reached. The list that fails is kept up to the fault
    // for towers, yet dropped whole for inventory and round files.
    const Case cases[] = {
        {"mistyped numbers count as missing",
         R"({"Health":"many","Money":[1],"StartRound":2.5})",
         10,
         {"A"},
         {TowerType::TackTower},
         {"base.rounds"},
         false},
        {"inventory entries without both keys are skipped",
         R"({"Inventory":[{"Type":"BombTower"},{"Amount":3},{"Type":7,"Amount":1},{"Type":"IceTower","Amount":"2"}]})",
         10,
         {"A"},
         {TowerType::TackTower},
         {"base.rounds"},
         false},
        {"an inventory element that is no object drops the file's inventory",
         R"({"Inventory":[{"Type":"BombTower","Amount":1},5],"RoundFiles":["late.rounds"]})",
         10,
         {"A"},
         {TowerType::TackTower},
         {"base.rounds"},
         true},
        {"a placement without its position ends the reading after the towers before it",
         R"({"Health":20,"Towers":[{"Type":"B","Position":[1,1],"Upgrades":[0,0]},{"Type":"C","Upgrades":[0,0]}],
             "RoundFiles":["late.rounds"]})",
         20,
         {"A", "B"},
         {TowerType::TackTower},
         {"base.rounds"},
         true},
        {"short lists are accepted",
         R"({"Towers":[{"Type":"B","Position":[1],"Upgrades":[2]}]})",
         10,
         {"A", "B"},
         {TowerType::TackTower},
         {"base.rounds"},
         false},
        {"a round file that is no text ends the reading",
         R"({"RoundFiles":["x.rounds",3]})",
         10,
         {"A"},
         {TowerType::TackTower},
         {"base.rounds"},
         true},
        {"a setup that is no object is no setup",
         R"("nothing")",
         10,
         {"A"},
         {TowerType::TackTower},
         {"base.rounds"},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Bad.mode is rewritten for each case under the same name, and a factory may still hold
        // its earlier reading of that name, so each case needs a new one.
        CGameSetupFactory fresh;
        fresh.AssignServices(&world.registry, nullptr, world.t.io.get());
        Mode("Default/Default.mode", R"({"Rules":{},"Setup":{"Health":10,"RoundFiles":["base.rounds"],
            "Inventory":[{"Type":"TackTower","Amount":1}],"Towers":[{"Type":"A","Position":[0,0],"Upgrades":[0,0]}]}})");
        Mode("Bad.mode", std::string(R"({"Rules":{},"Setup":)") + c.setup + "}");
        LogCapture log;
        const SGameSetup* setup = fresh.Compose({"Default/Default.mode", "Bad.mode"});
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->Health, c.health);
        EXPECT_EQ(TowerTypes(*setup), c.towers);
        EXPECT_EQ(InventoryTypes(*setup), c.inventory);
        EXPECT_EQ(setup->RoundFiles, c.roundFiles);
        EXPECT_EQ(log.Contains("Game mode \"Bad.mode\", \"Setup\""), c.logged);
    }
}

// Lives, money and a start round a game could not be played with become the nearest bound, each
// with its line; a number no field holds is refused, the earlier file's kept.
TEST_F(SetupFactoryFixture, StartingNumbersBeyondTheirBoundsAreReplacedLogged)
{
    const struct
    {
        const char* setup;
        int32_t health;
        float money;
        int32_t startRound;
        // Null means that no line is checked, not that none is written. It is used for 5000000000,
        // which is too large for a 32-bit Health and leaves the 10 from Default.mode.
        const char* line;
    } cases[] = {
        {R"({"Health":-5})", 1, 650.0f, 3, "\"Health\" is -5, beyond 1 to 1000000; 1 is used"},
        {R"({"Health":5000000000})", 10, 650.0f, 3, nullptr},
        {R"({"Money":1e12})", 10, 1e9f, 3, "\"Money\" is 1e+12, beyond 0 to 1e+09; 1e+09 is used"},
        {R"({"Money":-100})", 10, 0.0f, 3, "\"Money\" is -100, beyond 0 to 1e+09; 0 is used"},
        {R"({"StartRound":2147483647})", 10, 650.0f, 10000,
         "\"StartRound\" is 2147483647, beyond 1 to 10000; 10000 is used"},
        {R"({"StartRound":0})", 10, 650.0f, 1, "\"StartRound\" is 0, beyond 1 to 10000; 1 is used"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setup);
        CGameSetupFactory fresh;
        fresh.AssignServices(&world.registry, nullptr, world.t.io.get());
        Mode("Default/Default.mode", R"({"Rules":{},"Setup":{"Health":10,"Money":650,"StartRound":3}})");
        Mode("Bad.mode", std::string(R"({"Rules":{},"Setup":)") + c.setup + "}");
        LogCapture log;
        const SGameSetup* setup = fresh.Compose({"Default/Default.mode", "Bad.mode"});
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->Health, c.health);
        // Exact comparison works here because 650, 1e9 and 0 can each be held in a float without
        // rounding.
        EXPECT_EQ(setup->Money, c.money);
        EXPECT_EQ(setup->StartRound, c.startRound);
        if (c.line)
        {
            EXPECT_TRUE(log.Contains(std::string("Assets/JSON/GameModeDefinitions/Bad.mode: ") + c.line));
        }
    }
}

TEST_F(SetupFactoryFixture, AMaxedAgentIsHandedOutAsItsProFormWhenThatHasADefinition)
{
    // The one rank needs 40 XP, so 40 makes an agent maxed and Pontoon, with 39, falls one short.
    for (const char* agent : {"MeerkatSpy", "TribalTurtle", "Pontoon"})
        world.DefineTower({agent, true, R"([{"Rank": 1, "XP": 40}])"});
    world.Profile().AddTowerXP(TowerType::MeerkatSpy, 40.0f);
    world.Profile().AddTowerXP(TowerType::TribalTurtle, 40.0f);
    world.Profile().AddTowerXP(TowerType::Pontoon, 39.0f);
    // Being there is enough for a Pro definition; its content is just "{}". TribalTurtle gets
    // none, so although maxed it is handed out in its plain form.
    for (const char* pro : {"MeerkatSpyPro.tower", "PontoonPro.tower"})
        world.t.folder.Write(TestFileIO::AssetFolder() + CGameSetupFactory::TowerFolder + pro, "{}");
    Mode("Default/Default.mode", R"({"Rules":{},"Setup":{"Inventory":[{"Type":"MeerkatSpy","Amount":1},
        {"Type":"TribalTurtle","Amount":1},{"Type":"Pontoon","Amount":1},{"Type":"Nobody","Amount":1}]}})");

    LogCapture log;
    // Maxed with a Pro definition; maxed without one; a Pro definition but not maxed; no such type.
    const SGameSetup* setup = factory.Compose({"Default/Default.mode"});
    ASSERT_NE(setup, nullptr);
    // The unknown name still takes up an entry, with type 0, so code that reads the inventory has
    // to expect a type without any bit set.
    EXPECT_EQ(
        InventoryTypes(*setup),
        (std::vector<uint64_t>{TowerType::MeerkatSpyPro, TowerType::TribalTurtle, TowerType::Pontoon, 0}));
    EXPECT_TRUE(log.Contains("\"Inventory\" names no tower type: \"Nobody\""));
}

TEST(GameSetupFactoryTest, InstantiateCopiesTheRecord)
{
    CGameSetupFactory factory;
    SGameSetup record;
    record.Health = 7;
    record.RoundFiles = {"a"};
    // The copy has its own owner and its own lists, so a game can change it without touching the
    // record. A null record gives null, which callers have to check for.
    const std::unique_ptr<SGameSetup> copy = factory.Instantiate(&record, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Health, 7);
    EXPECT_EQ(copy->RoundFiles, record.RoundFiles);
    LogCapture log;
    EXPECT_EQ(factory.Instantiate(nullptr, 0), nullptr);
    EXPECT_TRUE(log.Contains("Instantiate given NULL pointer"));
}
