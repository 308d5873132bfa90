/*
 * Feeds JSON weapon definitions to a weapon factory and checks both what it keeps and what it
 * makes from that. Reading gives an SWeaponInfo, which holds a prototype weapon with its settings,
 * a targeting filter and a tree of task nodes; creating tasks then walks that tree and leaves out
 * children that are switched off or empty. The fixture's tests share one factory per test and read
 * each inline definition under a fresh name, while the later tests build their own factories to
 * check cloning and reading from files. Captured log lines tell a refused weapon from one that
 * merely lost a task.
 */
#include "Game/Factories/WeaponFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Weapons/StatModifiers/ModifierStack.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Firing/RandomFireTask.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerTasks/ChangeSubtaskEnabledTask.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerTasks/EnableWeaponSlotTask.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Support/LogCapture.h"
#include "Support/TestJson.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>
#include <string>

namespace
{
// A weapon definition around the given extra keys and task list.
json_spirit::mObject WeaponJson(const std::string& keys,
                                const std::string& tasks = R"([{"Type": "ChangeSubtaskEnabled"}])")
{
    // The fixed keys end in a comma, so the caller's keys bring a second one only when there are
    // some. With empty keys an unconditional comma would leave two in a row before "Tasks" and the
    // text would no longer be valid JSON.
    return ParseJsonObject(
        R"({"Type": "ZedezoBank", "TargetRange": 100, "CooldownTime": 1, "FireDelayTime": 0.5,)" + keys +
        (keys.empty() ? "" : ",") + R"("Tasks": )" + tasks + "}");
}

// Reduces created tasks to their child indices from the root, so one expectation checks which
// tasks were made and in what order. A result of {{0}, {4}} means the first and fifth top-level
// children and nothing else.
std::vector<std::vector<uint32_t>> Paths(const std::vector<std::unique_ptr<CWeaponTask>>& tasks)
{
    std::vector<std::vector<uint32_t>> paths;
    for (const auto& task : tasks)
        paths.emplace_back(task->m_Address.Path.begin(), task->m_Address.Path.end());
    return paths;
}

class WeaponFactoryTest : public testing::Test
{
protected:
    // Each call counts up before it builds the name, giving "case1", "case2" and so on. The
    // factory keeps definitions by name, so distinct names keep several reads within one test
    // apart.
    SWeaponInfo* Read(const std::string& keys,
                      const std::string& tasks = R"([{"Type": "ChangeSubtaskEnabled"}])")
    {
        return factory.GetInfo(WeaponJson(keys, tasks), "case" + std::to_string(++cases));
    }

    CWeaponFactory factory;
    int cases = 0;
};
} // namespace

// Covers the values that are converted while reading and those that stand in for absent keys. Four
// definitions are read in turn, each adding only the keys its expectations are about.
TEST_F(WeaponFactoryTest, ReadsScaledRangeLaunchAngleArcAndDefaults)
{
    const SWeaponInfo* plain = Read("");
    ASSERT_NE(plain, nullptr);
    const SWeaponSettings& s = plain->Prototype->Settings;
    EXPECT_EQ(s.WeaponType, WeaponType::ZedezoBank);
    // Distances in the file are scaled by 0.625 on reading: 100 becomes 62.5. The two times below
    // are taken as they are.
    EXPECT_FLOAT_EQ(s.TargetRange, 62.5f);
    EXPECT_FLOAT_EQ(s.CooldownTime, 1.0f);
    EXPECT_FLOAT_EQ(s.FireDelayTime, 0.5f);
    EXPECT_EQ(s.CostToFire, 0u);
    EXPECT_EQ(s.TaskLimit, -1);
    EXPECT_TRUE(s.ShowRange);
    EXPECT_TRUE(s.RequiresTargetToFire);
    EXPECT_EQ(plain->Prototype->TotalAmmo, -1);
    // The prototype points back at the definition that holds it, so code that has only a weapon
    // can reach the task tree and filter it came from.
    EXPECT_EQ(plain->Prototype->GetDefinition(), plain);

    const SWeaponInfo* launched = Read(R"("LaunchOffset": [0, -1])");
    ASSERT_NE(launched, nullptr);
    // The angle of the offset [0, -1] is given as three quarters of a turn, about 4.712, and not
    // as the equal angle of minus a quarter turn. The tolerance allows for rounding in the float
    // arithmetic.
    EXPECT_NEAR(launched->Prototype->Settings.LaunchAngle, 3.0f * std::numbers::pi_v<float> / 2.0f, 1e-5f);

    // An arc width alone has no effect. Without "SelfTargetMode" the mode counts as not set and
    // the half arc stays at 0, even though the file gives 90.
    const SWeaponInfo* arcOnly = Read(R"("TargetingArc": 90)");
    ASSERT_NE(arcOnly, nullptr);
    EXPECT_FALSE(arcOnly->Prototype->Settings.SelfTargetModeSet);
    EXPECT_FLOAT_EQ(arcOnly->Prototype->Settings.HalfArc, 0.0f);

    const SWeaponInfo* arc = Read(R"("SelfTargetMode": "Arc", "TargetingArc": 90)");
    ASSERT_NE(arc, nullptr);
    EXPECT_TRUE(arc->Prototype->Settings.SelfTargetModeSet);
    EXPECT_EQ(arc->Prototype->Settings.SelfTargetMode, TargetMode::Arc);
    // The file gives the full width of the arc and the settings keep half of it, still in degrees:
    // 90 becomes 45.
    EXPECT_FLOAT_EQ(arc->Prototype->Settings.HalfArc, 45.0f);
}

// A refused weapon gives a null definition, a stop key naming the key that ended the read, and a
// log line. "LaunchOffset" may be left out, as the other tests do, but once given it needs two
// numbers.
TEST_F(WeaponFactoryTest, RefusesWeaponsMissingRequiredKeysOrWithShortArrays)
{
    struct SCase
    {
        const char* name;
        json_spirit::mObject object;
        const char* stopKey;
    };
    // The first three objects each lack one required key and have the rest, so the stop key can
    // only be the one left out. The empty object lacks them all and still stops at "Type", which
    // shows that it is asked for first.
    const SCase cases[] = {
        {"no Tasks", ParseJsonObject(R"({"Type": "ZedezoBank", "TargetRange": 1, "CooldownTime": 1,
                                          "FireDelayTime": 1})"),
         "Tasks"},
        {"no TargetRange", ParseJsonObject(R"({"Type": "ZedezoBank", "CooldownTime": 1, "FireDelayTime": 1,
                                                "Tasks": []})"),
         "TargetRange"},
        {"no CooldownTime", ParseJsonObject(R"({"Type": "ZedezoBank", "TargetRange": 1, "FireDelayTime": 1,
                                                 "Tasks": []})"),
         "CooldownTime"},
        {"one-number LaunchOffset", WeaponJson(R"("LaunchOffset": [3])"), "LaunchOffset"},
        {"empty file", json_spirit::mObject{}, "Type"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(factory.GetInfo(c.object, c.name), nullptr);
        // The stop key belongs to the factory and not to the returned value, so it is read
        // straight after the call that failed, before the next case reads another weapon.
        EXPECT_EQ(factory.GetStopKey(), c.stopKey);
        EXPECT_TRUE(log.Contains("weapon refused"));
    }
}

// A cooldown of 0 readies the weapon on its next pass, as shipped weapons ask; one below 0 is
// read as 0 with its line.
TEST_F(WeaponFactoryTest, ACooldownBelowZeroIsReadAsZero)
{
    // The cooldown is kept as text because it is pasted into the JSON and also into the
    // definition's name. The first pair is spelled out so that the list has an element type; the
    // others can then be plain braces.
    for (const auto& [cooldown, read] : {std::pair{"0.0", 0.0f}, {"-3", 0.0f}, {"2.5", 2.5f}})
    {
        SCOPED_TRACE(cooldown);
        LogCapture log;
        const SWeaponInfo* info = factory.GetInfo(
            ParseJsonObject(std::string(R"({"Type": "ZedezoBank", "TargetRange": 1, "CooldownTime": )") + cooldown +
                            R"(, "FireDelayTime": 0, "Tasks": [{"Type": "ChangeSubtaskEnabled"}]})"),
            std::string("cooldown") + cooldown);
        ASSERT_NE(info, nullptr);
        // An exact comparison is enough here, since 0 and 2.5 both have exact float values and the
        // cooldown is not scaled.
        EXPECT_EQ(info->Prototype->Settings.CooldownTime, read);
        // The line about the range must appear for -3 and must be absent for the two valid values,
        // so one expectation checks both directions. The text is wrapped in a std::string because
        // comparing two character pointers would compare addresses.
        EXPECT_EQ(log.Contains("\"CooldownTime\" is -3, beyond 0 to "), std::string(cooldown) == "-3");
    }
}

// Leaving "CanTargetUnderground" out means the same as false: two exact rules keep underground and
// covered puffets from being targeted. Setting it to true adds neither rule.
TEST_F(WeaponFactoryTest, UndergroundRulesAndTargetingFilter)
{
    struct SCase
    {
        const char* keys;
        size_t exactRules;
    };
    const SCase cases[] = {
        {"", 2}, {R"("CanTargetUnderground": false)", 2}, {R"("CanTargetUnderground": true)", 0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.keys);
        const SWeaponInfo* info = Read(c.keys);
        ASSERT_NE(info, nullptr);
        const auto& rules = info->TargetingFilter.GetRules(CTargetingFilter::EXACT_RULES);
        // The size is asserted and not just expected, because the checks below index the rules and
        // would read past the end of a shorter list.
        ASSERT_EQ(rules.size(), c.exactRules);
        if (c.exactRules == 2)
        {
            EXPECT_EQ(rules[0], (STargetingRule{CPuffetTargetingFilter::UNDERGROUND, 1, 1}));
            EXPECT_EQ(rules[1], (STargetingRule{CPuffetTargetingFilter::COVERED, 1, 1}));
        }
    }

    // Underground targeting is allowed here, and the "TargetingFilter" rules land in the separate
    // list of flag rules. In that list the last member of a rule is 0 for "Include" and 1 for
    // "Exclude".
    const SWeaponInfo* filtered = Read(R"("CanTargetUnderground": true, "TargetingFilter": {
        "Include": {"PuffetType": ["Red", "Blue"]}, "Exclude": {"DamageImmunity": "Piercing", "StatusEffect": "Camo"}})");
    ASSERT_NE(filtered, nullptr);
    const auto& rules = filtered->TargetingFilter.GetRules(CTargetingFilter::FLAG_RULES);
    ASSERT_EQ(rules.size(), 3u);
    // Two names under one key are joined into a single rule with both type bits set, so three
    // rules come out of four names.
    EXPECT_EQ(rules[0],
              (STargetingRule{CPuffetTargetingFilter::TYPE, PuffetType::Red | PuffetType::Blue, 0}));
    // The status effect rule comes before the damage immunity rule although the file names them
    // the other way round. The order follows the reader's own sequence, and these checks by index
    // depend on it.
    EXPECT_EQ(rules[1], (STargetingRule{CPuffetTargetingFilter::STATUS_EFFECTS, StatusEffect::Camo, 1}));
    EXPECT_EQ(rules[2], (STargetingRule{CPuffetTargetingFilter::DAMAGE_IMMUNITY, DamageType::Piercing, 1}));
}

// A task's address is the list of child positions leading to it, so a node that cannot get a task
// must still take up its place. If it were dropped, the siblings after it would move down, and
// switches and upgrades that name a child by index would hit the wrong one.
TEST_F(WeaponFactoryTest, TreeKeepsIndicesAddressesAndDisabledChildren)
{
    LogCapture log;
    const SWeaponInfo* info = Read(R"("DisabledTasks": [65])", R"([
        {"Type": "ChangeSubtaskEnabled", "Tasks": [
            {"Type": "ChangeSubtaskEnabled"},
            {"Type": "ChangeSubtaskEnabled", "Tasks": [{"Type": "EnableWeaponSlot", "SlotIndex": 3}]}]},
        {"Type": "EnableWeaponSlot"},
        {"Type": "FireTaskAtLocation"},
        {"Type": "FireTaskAtLocation"},
        {"Type": "ChangeSubtaskEnabled"}])");
    ASSERT_NE(info, nullptr);
    const SWeaponTaskNode& root = *info->Tasks;
    // All five elements have a node, although elements 1, 2 and 3 get no task: the first lacks
    // "SlotIndex" and the other two have a type without a kind.
    ASSERT_EQ(root.Children.size(), 5u);
    // A task whose own keys fail, and a type without a kind, leave empty nodes in place.
    EXPECT_EQ(root.Children[1]->Task, nullptr);
    EXPECT_EQ(root.Children[2]->Task, nullptr);
    EXPECT_EQ(root.Children[1]->TaskType, static_cast<int32_t>(TaskType::EnableWeaponSlot));
    EXPECT_EQ(root.Children[2]->TaskType, static_cast<int32_t>(TaskType::FireTaskAtLocation));
    EXPECT_NE(root.Children[4]->Task, nullptr);
    EXPECT_TRUE(log.Contains("SlotIndex"));

    // The path reads from the top: child 0 of the root, its child 1, then that one's child 0,
    // which is the task with slot index 3.
    const SWeaponTaskAddress deep{WeaponType::ZedezoBank, {0, 1, 0}};
    SWeaponTaskNode* innermost = info->Tasks->FindByAddress(deep);
    ASSERT_NE(innermost, nullptr);
    ASSERT_NE(innermost->Task, nullptr);
    EXPECT_EQ(innermost->Task->m_Address, deep);
    EXPECT_EQ(innermost->Task->m_TaskType, TaskType::EnableWeaponSlot);
    EXPECT_EQ(static_cast<CEnableWeaponSlotTask&>(*innermost->Task).SlotIndex, 3);
    // Child 1 of the root carries the same task type but has no task. The search answers with the
    // deeper node, which has one.
    EXPECT_EQ(info->Tasks->FindByType(TaskType::EnableWeaponSlot), innermost);
    // Child 0 has just two children, at 0 and 1, so index 2 leads off the tree and gives null.
    EXPECT_EQ(info->Tasks->FindByAddress({WeaponType::ZedezoBank, {0, 2}}), nullptr);

    // [65] switches child 1 off (65 mod 64); the empty nodes make nothing.
    const auto tasks = factory.CreateWeaponTasks(*info->Prototype);
    // Only top-level tasks are made here. The children nested under child 0 are absent from the
    // result; they come from a separate CreateSubTasks call on their parent.
    EXPECT_EQ(Paths(tasks), (std::vector<std::vector<uint32_t>>{{0}, {4}}));
    EXPECT_EQ(tasks[0]->m_Key.WeaponType, WeaponType::ZedezoBank);
}

// The keys a task type cannot go without: a task object missing one leaves its node without a
// task, logged with the key. "RandomFire" reads its placement keys only without
// "OnlyTargetPathLocations", and "PlacementTowerType" whenever "OnlyTargetPlacementLocations" is
// given.
TEST_F(WeaponFactoryTest, ATaskWithoutARequiredKeyLeavesItsNodeEmpty)
{
    // Each row is a single task object with the key it lacks, if there is one. The order matters:
    // the check after the loop picks the last row by its index.
    const struct
    {
        const char* what;
        const char* task;
        const char* missing; // nullptr: the task is made
    } cases[] = {
        {"Damage", R"({"Type": "Damage", "Amount": 1, "DamageType": "Piercing"})", nullptr},
        {"Damage without DamageType", R"({"Type": "Damage", "Amount": 1})", "DamageType"},
        {"StatusEffect", R"({"Type": "StatusEffect", "Status": "Stun"})", nullptr},
        {"StatusEffect without Status", R"({"Type": "StatusEffect", "Duration": 1})", "Status"},
        {"CreateTower", R"({"Type": "CreateTower", "TowerType": "ZodaZuzeve", "TowerColour": [1, 2, 3, 4]})",
         nullptr},
        {"CreateTower without TowerType", R"({"Type": "CreateTower", "TowerColour": [1, 2, 3, 4]})",
         "TowerType"},
        {"CreateTower without TowerColour", R"({"Type": "CreateTower", "TowerType": "ZodaZuzeve"})",
         "TowerColour"},
        {"AddChildSprite without SpriteName", R"({"Type": "AddChildSprite"})", "SpriteName"},
        {"RandomFire", R"({"Type": "RandomFire", "Range": 20, "FireFullRange": false})", nullptr},
        {"RandomFire without FireFullRange", R"({"Type": "RandomFire", "Range": 20})", "FireFullRange"},
        {"RandomFire asking for placements without a type",
         R"({"Type": "RandomFire", "OnlyTargetPlacementLocations": false, "Range": 20, "FireFullRange": true})",
         "PlacementTowerType"},
        {"RandomFire on the path reads no placement keys",
         R"({"Type": "RandomFire", "OnlyTargetPathLocations": false, "OnlyTargetPlacementLocations": true,
             "Range": 20, "FireFullRange": true})",
         nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const SWeaponInfo* info = Read("", std::string("[") + c.task + "]");
        // A task that lacks a key costs the weapon only that task. The definition itself must
        // still be read, and its node must still be there for at(0).
        ASSERT_NE(info, nullptr);
        const CWeaponTask* task = info->Tasks->Children.at(0)->Task.get();
        // Both sides are true when a key is missing and both are false when the task is complete,
        // so one line covers a task wrongly made and a task wrongly dropped.
        EXPECT_EQ(task == nullptr, c.missing != nullptr);
        if (c.missing)
        {
            EXPECT_TRUE(log.Contains(c.missing));
        }
    }
    // Index 11 is the last row, the one that gives both location keys; a row added before it would
    // shift the index. The definition is read again under a new name because the loop keeps no
    // pointers.
    const SWeaponInfo* onPath = Read("", std::string("[") + cases[11].task + "]");
    const auto* random = dynamic_cast<const CRandomFireTask*>(onPath->Tasks->Children.at(0)->Task.get());
    ASSERT_NE(random, nullptr);
    // The file sets this key to true, yet the task keeps false. The mere presence of
    // "OnlyTargetPathLocations" skips the placement keys, even with the value false, and that is
    // also why the missing "PlacementTowerType" does no harm.
    EXPECT_FALSE(random->OnlyTargetPlacementLocations);
}

// Two tasks share a type that has no kind, and the definition must log it once and not once per
// task. The same tree shows that such nodes, and one without a type, keep their place.
TEST_F(WeaponFactoryTest, TypeWithoutKindIsLoggedOncePerDefinition)
{
    LogCapture log;
    const SWeaponInfo* info =
        Read("",
             R"([{"Type": "FireTaskAtLocation", "Tasks": [{"Type": "ChangeSubtaskEnabled"}]},
            {"Type": "FireTaskAtLocation"}, {}, {"Type": "ChangeSubtaskEnabled"}])");
    ASSERT_NE(info, nullptr);
    size_t lines = 0;
    // Lines are counted by the text "29", so any other captured line holding those digits would be
    // counted too.
    for (const std::string& line : log.Lines())
        lines += line.find("29") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1u);
    // A task without "Type" stays an empty node; its sibling still fires.
    EXPECT_EQ(info->Tasks->Children[2]->Task, nullptr);
    // An element without "Type" is marked with -1, which tells it from a node whose type is known
    // but has no kind.
    EXPECT_EQ(info->Tasks->Children[2]->TaskType, -1);
    // A node without a kind keeps its children where the file puts them.
    const SWeaponTaskNode* child = info->Tasks->FindByAddress({WeaponType::ZedezoBank, {0, 0}});
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->TaskType, static_cast<int32_t>(TaskType::ChangeSubtaskEnabled));
    // Children 0 and 1 have no kind and child 2 has no type, so only child 3 is made. The task
    // under child 0 exists in the tree, but with no parent task to make it, it does not appear.
    EXPECT_EQ(Paths(factory.CreateWeaponTasks(*info->Prototype)), (std::vector<std::vector<uint32_t>>{{3}}));
}

// Adjust adds to what the node's task holds and Replace overwrites it; in both modes a key missing
// from the upgrade leaves its value alone. The steps build on each other, so their order matters.
TEST_F(WeaponFactoryTest, UpgradeModesAdjustOrReplaceTheNodesTask)
{
    SWeaponInfo* info = Read("", R"([{"Type": "EnableWeaponSlot", "SlotIndex": 2, "DisabledTasks": [1]}])");
    ASSERT_NE(info, nullptr);
    SWeaponTaskNode& node = *info->Tasks->Children[0];
    // The reference is taken once and read after each upgrade, which works because ReadTask
    // changes the node's existing task and does not put a new one in its place.
    auto& task = static_cast<CEnableWeaponSlotTask&>(*node.Task);

    factory.ReadTask(ParseJsonObject(R"({"SlotIndex": 3, "DisabledTasks": [2]})"), node, true,
                     eTaskReadMode::Adjust);
    // The number is added: 2 from the definition plus 3 from the upgrade. The disabled children
    // are added as well, so the rule for child 2 joins the one for child 1.
    EXPECT_EQ(task.SlotIndex, 5);
    EXPECT_EQ(task.m_SubtaskFilter.GetRules(CTargetingFilter::FLAG_RULES).size(), 2u);

    factory.ReadTask(ParseJsonObject(R"({"Enable": false, "DisabledTasks": [4]})"), node, true,
                     eTaskReadMode::Replace);
    EXPECT_EQ(task.SlotIndex, 5); // absent in the upgrade: unchanged
    EXPECT_FALSE(task.Enable);
    const auto& rules = task.m_SubtaskFilter.GetRules(CTargetingFilter::FLAG_RULES);
    // Replacing drops both earlier rules and leaves only the new one, whose value is a mask with
    // bit 4 set, so 16 stands for child 4.
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].Value, uint64_t(1) << 4);
    // "Tasks" is never read in an upgrade.
    factory.ReadTask(ParseJsonObject(R"({"Tasks": [{"Type": "EnableWeaponSlot", "SlotIndex": 1}]})"), node,
                     true, eTaskReadMode::Replace);
    EXPECT_TRUE(node.Children.empty());
}

// Tower modifiers can override a weapon's own switches, but only for children 0 to 19. Children on
// both sides of that limit are set against the definition: 3 and 21 start off and are turned on, 5
// and 20 start on and are turned off.
TEST_F(WeaponFactoryTest, ModifiersSwitchOnlyTheFirstTwentyChildren)
{
    std::string tasks = "[";
    for (int i = 0; i < 22; ++i)
        tasks += std::string(i ? "," : "") + R"({"Type": "ChangeSubtaskEnabled"})";
    SWeaponInfo* info = Read(R"("DisabledTasks": [3, 21])", tasks + "]");
    ASSERT_NE(info, nullptr);

    CTowerStatModifier modifier;
    for (uint32_t child : {3u, 21u})
        modifier.SetSubtaskRule({-1, {0, {child}}}, true);
    for (uint32_t child : {5u, 20u})
        modifier.SetSubtaskRule({-1, {0, {child}}}, false);
    CModifierStack stack;
    stack.AddModifier(modifier, 0);

    // A task standing at the root's place: its sub-tasks are the weapon's top level, and the
    // weapon's own rules stand in for the task's.
    CEnabledSubtaskFilter filter = info->Prototype->GetSubtaskFilter();
    // A clone is changed so that the definition's own task stays as it was read. Its address is
    // set to the root's, which makes the created children carry one-element paths, and it needs
    // the weapon to find the tree.
    std::unique_ptr<CWeaponTask> parent = info->Tasks->Children[0]->Task->Clone();
    parent->m_ModifierStack = stack;
    parent->m_Key.WeaponType = WeaponType::ZedezoBank;
    parent->m_Address = info->Tasks->Address;
    parent->SetWeapon(info->Prototype.get());
    const auto created = factory.CreateSubTasks(*parent, &filter);
    std::vector<uint32_t> made;
    for (const auto& task : created)
        made.push_back(task->m_Address.Path[0]);
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 22; ++i)
        if (i != 5 && i != 21) // 3 is switched back on; 20 and 21 are out of the modifiers' reach
            expected.push_back(i);
    // Twenty of the 22 children remain. Child 21 stays off through the definition and child 20
    // stays on, because the modifier rules for both lie past the limit.
    EXPECT_EQ(made, expected);
}

// A shallow clone hands out the very same definitions, while a deep clone must have its own
// prototype, tree and back pointers. The source is destroyed halfway so that the later checks rest
// on the deep copy alone.
TEST(WeaponFactoryCloneTest, DeepCloneOwnsItsDefinitionsAndShallowCloneShares)
{
    auto source = std::make_unique<CWeaponFactory>();
    SWeaponInfo* info = source->GetInfo(
        WeaponJson(R"("TaskLimit": 2)", R"([{"Type": "ChangeSubtaskEnabled", "ToDisable": [1, 2]}])"),
        "bank");
    ASSERT_NE(info, nullptr);
    // Switching a child off after reading puts the prototype in a state that the JSON does not
    // hold. The single rule found in the copy below therefore shows that the deep clone copies the
    // live prototype.
    info->Prototype->DisableSubtask(7);

    std::unique_ptr<CWeaponFactory> shallow = source->Clone(nullptr, false);
    EXPECT_EQ(shallow->GetInfo("bank"), info);

    std::unique_ptr<CWeaponFactory> deep = source->Clone(nullptr, true);
    SWeaponInfo* copy = deep->GetInfo("bank");
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, info);
    // Back pointers have to be aimed at the copy. One copied as it stands would still point into
    // the source and be left dangling once the source is gone.
    EXPECT_EQ(copy->Prototype->GetDefinition(), copy);
    EXPECT_EQ(copy->Tasks->Children[0]->Parent, copy->Tasks.get());

    // The source and its store go; the copy works on its own (ASan sees any shared piece).
    shallow.reset();
    source.reset();
    EXPECT_EQ(copy->Prototype->Settings.TaskLimit, 2);
    EXPECT_EQ(copy->Prototype->GetSubtaskFilter().GetRules(CTargetingFilter::FLAG_RULES).size(), 1u);
    const auto tasks = deep->CreateWeaponTasks(*copy->Prototype);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(static_cast<CChangeSubtaskEnabledTask&>(*tasks[0]).ToDisable, (std::vector<uint32_t>{1, 2}));
}

TEST(WeaponFactoryFileTest, TowerAndWeaponTypeNameTheFile)
{
    CLinuxFileIO files;
    files.SetAssetRoot(SKYRALLY_TEST_PACK_DIR);
    CWeaponFactory factory;
    factory.AssignServices(nullptr, nullptr, &files);
    SWeaponInfo* bank = factory.GetWeaponInfo(TowerType::TestTower, WeaponType::ZedezoBank);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->Prototype->Settings.MaxMoney, 1050u);
    EXPECT_FLOAT_EQ(bank->Prototype->Settings.InterestMultiplier, 1.1f);
    // A second request for the same pair returns the same definition, so pointers compared or kept
    // by callers stay equal across requests.
    EXPECT_EQ(factory.GetWeaponInfo(TowerType::TestTower, WeaponType::ZedezoBank), bank);
    // The caller owns the new weapon, while the weapon only refers to its definition; the factory
    // that holds the definition has to outlive it.
    std::unique_ptr<CWeapon> weapon = factory.Instantiate(bank, 0);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->GetDefinition(), bank);
    EXPECT_EQ(factory.Instantiate(nullptr, 0), nullptr);
}

// Reads the real definitions and holds each to the naming rule that its file name, without the
// extension, equals the name of the weapon type inside.
TEST(WeaponFactoryContentTest, EveryShippedWeaponReadsUnderItsOwnType)
{
    CLinuxFileIO files;
    files.SetAssetRoot(SKYRALLY_ASSET_ROOT);
    CWeaponFactory factory;
    factory.AssignServices(nullptr, nullptr, &files);
    const std::filesystem::path folder =
        std::filesystem::path(SKYRALLY_TEST_DATA_DIR) / "../../Content/JSON/WeaponDefinitions";
    int read = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if (entry.path().extension() != CWeaponFactory::Extension)
            continue;
        // The factory is asked by the last folder and the file name joined with a slash, so a file
        // nested deeper is still named by its nearest folder alone.
        const std::string name =
            entry.path().parent_path().filename().string() + "/" + entry.path().filename().string();
        SCOPED_TRACE(name);
        const SWeaponInfo* info = factory.GetInfo(name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(factory.FlagToString(0, info->Prototype->Settings.WeaponType),
                  entry.path().stem().string());
        EXPECT_FALSE(info->Tasks->Children.empty());
        ++read;
    }
    // Without this count the test would pass on a folder that holds no definitions, since the loop
    // body would never reach a check.
    EXPECT_GT(read, 0);
}
