/*
 * Checks how a game's rules and starting setup are put together from mode files, an optional extra
 * object and the lab items of the player and a co-op partner. CollectLabAdjustments turns the
 * loadout into an ordered list of adjustments for either the rules or the setup, and the composing
 * functions apply the sources one after another, so a later one overrides an earlier one. LabWorld
 * writes the lab and mode files to a test folder and connects the lab factory to the registry.
 */
#include "Game/Factories/GameRuleFactory.h"
#include "Game/Factories/GameSetupFactory.h"
#include "Game/Factories/LabFactory.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"
#include "Support/TestJson.h"

#include <gtest/gtest.h>

namespace
{
// Lab items of three levels whose adjustment names the item and its level: each adds its level
// to the setup's money and, through "Health", tells which item it was.
struct LabWorld : ProfileRegistry
{
    LabWorld()
    {
        // The registry gets a plain pointer to a member of this struct. It is set before the
        // pointers are distributed, so that the lab factory is included.
        registry.m_pLabFactory = &lab;
        registry.DistributeSystemPointers();
        // The hundreds name the item and the last digit the level, so 303 reads as AttackSpeed at
        // level 3 and a list of numbers shows both choice and order.
        for (const auto& [item, health] : {std::pair{"BigPuffetSabotage", 100},
                                           std::pair{"StartingLives", 200}, std::pair{"AttackSpeed", 300}})
            Lab(item, health);
    }
    // The lab member is destroyed before the base class with the registry, so the pointer is
    // cleared while the lab still exists.
    ~LabWorld() { registry.m_pLabFactory = nullptr; }

    void Lab(const std::string& item, int health)
    {
        std::string levels;
        for (int level = 1; level <= 3; ++level)
            levels += (level > 1 ? "," : "") + std::string(R"({"FactoryData": {"Setup": {"Health": )") +
                      std::to_string(health + level) + "}}}";
        // LevelGateway holds the amounts needed for levels 1, 2 and 3. An item with 9 has no
        // level, one with 10 has level 1, and one with 35 has passed all three.
        t.folder.Write(TestFileIO::AssetFolder() + CLabFactory::LabFolder + item + ".json",
                       R"({"Name": ")" + item +
                           R"(", "Description": "D", "LevelDescription": "L", "Icon": "i",
                           "LevelGateway": [10, 20, 30], "Upgrades": [)" +
                           levels + "]}");
    }
    void Mode(const std::string& name, const std::string& text)
    {
        t.folder.Write(TestFileIO::AssetFolder() + CGameRuleFactory::FolderName + name, text);
    }

    // The lab adjustments' health values, in the order they apply.
    std::vector<int> Adjusted(const SLabLoadout& loadout, eLabTarget target, const std::string& blocked = "")
    {
        // The filter refuses the blocked item and lets the others through. Order is kept, because
        // the tests compare it too.
        std::vector<int> healths;
        for (const json_spirit::mObject& adjustment : CollectLabAdjustments(
                 &lab, loadout, target, [&](const std::string& item) { return item != blocked; }))
            healths.push_back(adjustment.at("Setup").get_obj().at("Health").get_int());
        return healths;
    }

    CLabFactory lab;
};

// Exactly the first threshold, so these cases also show that reaching it is enough.
constexpr uint32_t Level1 = 10;
constexpr uint32_t Level3 = 35;
} // namespace

TEST(GameComposition, LabItemsApplyAtTheirLevelsAndSharedItemsTakeTheCoopMaximumOnce)
{
    LabWorld world;
    // A loadout holds the player's items, the partner's items and whether the game is at
    // Zarodazeze. BigPuffetSabotage and StartingLives are shared: the higher level of the two
    // players applies once, so 1 against 3 gives {103}, not {101, 103}. A shared item that just
    // the partner has comes after the player's own, as in {301, 103}. Other items of the partner
    // are ignored, and StartingLives changes the setup but not the rules.
    const struct
    {
        const char* name;
        SLabLoadout loadout;
        eLabTarget target;
        std::string blocked;
        std::vector<int> healths;
    } cases[] = {
        {"levels in the player's order",
         {{{"AttackSpeed", Level3}, {"BigPuffetSabotage", Level1}}, {}, false},
         eLabTarget::Rules,
         "",
         {303, 101}},
        {"below the first threshold nothing", {{{"AttackSpeed", 9}}, {}, false}, eLabTarget::Rules, "", {}},
        {"the partner's sabotage 3 against the player's 1 applies once",
         {{{"BigPuffetSabotage", Level1}}, {{"BigPuffetSabotage", Level3}}, false},
         eLabTarget::Rules,
         "",
         {103}},
        {"a partner's level the player lacks follows on its own",
         {{{"AttackSpeed", Level1}}, {{"BigPuffetSabotage", Level3}}, false},
         eLabTarget::Setup,
         "",
         {301, 103}},
        {"the partner's other items do nothing",
         {{}, {{"AttackSpeed", Level3}}, false},
         eLabTarget::Rules,
         "",
         {}},
        {"starting lives adjust the setup",
         {{{"StartingLives", Level3}}, {}, false},
         eLabTarget::Setup,
         "",
         {203}},
        {"starting lives never adjust the rules",
         {{{"StartingLives", Level3}}, {}, false},
         eLabTarget::Rules,
         "",
         {}},
        {"no starting lives at Zarodazeze",
         {{{"StartingLives", Level3}}, {{"StartingLives", Level3}}, true},
         eLabTarget::Setup,
         "",
         {}},
        {"starting lives take the co-op maximum",
         {{{"StartingLives", Level1}}, {{"StartingLives", Level3}}, false},
         eLabTarget::Setup,
         "",
         {203}},
        {"an item the rules block",
         {{{"AttackSpeed", Level3}, {"BigPuffetSabotage", Level1}}, {}, false},
         eLabTarget::Rules,
         "AttackSpeed",
         {101}},
        {"an item without a definition", {{{"Unknown", Level3}}, {}, false}, eLabTarget::Rules, "", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(world.Adjusted(c.loadout, c.target, c.blocked), c.healths);
    }
}

TEST(GameComposition, AdditionalRulesReplaceTheLastFilesRulesWhileTheSetupReadsEveryFileThenThem)
{
    LabWorld world;
    world.Mode("Default/Default.mode", R"({"Rules": {"CanEarnMoney": true, "CanSave": true,
        "PauseBetweenRounds": true, "TargetRound": 40, "CashPerPopModifier": 1, "SpeedModifier": 1},
        "Setup": {"Health": 100, "Money": 650, "StartRound": 1}})");
    world.Mode("Maps/m.mode", R"({"Rules": {"TargetRound": 50}, "Setup": {"Money": 800}})");
    // The order matters: the map file comes second, so its values win where both files name the
    // same key.
    const std::vector<std::string> modes{"Default/Default.mode", "Maps/m.mode"};
    const json_spirit::mObject additional = ParseJsonObject(R"({"Rules": {"PauseBetweenRounds": false},
        "Setup": {"Health": 7}})");
    const SLabLoadout labs{{{"StartingLives", Level1}}, {}, false};

    const std::unique_ptr<CGameRules> plain = ComposeGameRules(&world.registry, modes, nullptr, labs);
    ASSERT_TRUE(plain);
    // 50 from the map file replaces the default 40, while PauseBetweenRounds, which the map file
    // does not name, is still true from the first file.
    EXPECT_EQ(plain->TargetRound, 50);
    EXPECT_TRUE(plain->PauseBetweenRounds);
    const std::unique_ptr<CGameRules> replaced = ComposeGameRules(&world.registry, modes, &additional, labs);
    ASSERT_TRUE(replaced);
    EXPECT_FALSE(replaced->PauseBetweenRounds);
    EXPECT_EQ(replaced->TargetRound, 50) << "the object changes only what it names";
    LogCapture log;
    // The extra object cannot stand in for a mode file: with an empty list there are no rules to
    // change, so the result is null and the log says so.
    EXPECT_EQ(ComposeGameRules(&world.registry, {}, &additional, labs), nullptr);
    EXPECT_TRUE(log.Contains("No game rules"));

    const SGameSetup setup = ComposeGameSetup(
        &world.registry, modes, &additional,
        CollectLabAdjustments(&world.lab, labs, eLabTarget::Setup, [](const std::string&) { return true; }));
    EXPECT_EQ(setup.Money, 800.0f);
    // Health starts at 100, the extra object sets it to 7, and the level 1 lab item adds 201,
    // giving 208. The lab value is added rather than assigned, so applying it before the object
    // would lose it.
    EXPECT_EQ(setup.Health, 7 + 201) << "the object after every file, then the lab items";
}
