/*
 * Applies upgrades to weapons and checks the settings and task trees that result. Weapon keys
 * change the settings of the one weapon, while each task upgrade is stored with the shared
 * definition and raises the weapon's count on that path. The pair of counts then selects an
 * upgraded tree, which is built when first needed and shared by every weapon with the same pair.
 * Most tests read the same small tree of two projectiles and an area hit, apply operations to it
 * and look at the numbers. The last ones cover modifiers, deep copies of a definition and sprite
 * changes.
 */
#include "Game/Objects/Weapons/WeaponWorld.h"

#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Weapons/StatModifiers/ModifierStack.h"
#include "Game/Objects/Weapons/WeaponTasks/Damage/AreaOfEffectTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/ForwardMovement.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"
#include "Graphics/Management/StageData.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"

namespace
{
// Child 0: a projectile that flies forward and does damage; child 1: an area hit whose own
// child [1, 0] is a second projectile.
constexpr const char* UpgradeTasks = R"([
    {"Type": "Projectile", "NumPersists": 1, "TerminateOnZeroPersists": true, "CollisionType": "Once",
     "Movement": {"Type": "Forward", "Speed": 480, "CutOffDistance": 320},
     "Tasks": [{"Type": "Damage", "DamageType": "Piercing", "Amount": 1}]},
    {"Type": "AreaOfEffect", "Range": 80, "MaxTargets": 5, "Tasks": [
        {"Type": "Projectile", "NumPersists": 1, "TerminateOnZeroPersists": true, "CollisionType": "Once"}]}])";

// The path must lead to a node that holds a projectile, since the cast does not check the type. In
// the tree above those are {0} and {1, 0}.
const CProjectile& ProjectileAt(const SWeaponTaskNode& tree, std::vector<uint32_t> path)
{
    const SWeaponTaskNode* node = tree.FindByAddress({WeaponType::ZedezoBank, std::move(path)});
    EXPECT_NE(node, nullptr);
    return static_cast<const CProjectile&>(*node->Task);
}

// Relies on the area hit being the second top-level child, as it is in UpgradeTasks.
const CAreaOfEffectTask& AreaHit(const SWeaponTaskNode& tree)
{
    return static_cast<const CAreaOfEffectTask&>(*tree.Children[1]->Task);
}

// Adds shortcuts for the usual sequence: wrap operations in an upgrade, apply it to a new weapon,
// then fetch the tree its counts select. Tests that need several upgrades on one weapon take the
// steps themselves.
class WeaponUpgradeTest : public WeaponWorld
{
protected:
    // A weapon upgrade carrying only the given "TaskUpgrade" array.
    static json_spirit::mObject TaskUpgrade(const std::string& operations)
    {
        return ParseJsonObject(R"({"TaskUpgrade": )" + operations + "}");
    }
    // The tree the weapon's counts give, as a shot would use it.
    const SWeaponTaskNode& TreeOf(const CWeapon& weapon)
    {
        // The weapon stores only how many task upgrades each path has had, and the definition
        // holds the trees. Counts of 2 and 0 therefore ask for the tree with the first two path-0
        // upgrades applied.
        return factory.GetUpgradedTree(
            *weapon.GetDefinition(),
            {static_cast<uint32_t>(weapon.UpgradeLevels[0]), static_cast<uint32_t>(weapon.UpgradeLevels[1])});
    }
    // The tree of one path-0 task upgrade made of the operations, on a fresh definition.
    const SWeaponTaskNode& TreeAfter(const std::string& operations)
    {
        CWeapon& weapon = AddWeapon("", UpgradeTasks);
        // The new weapon starts with counts of 0 and 0, so this upgrade takes it to 1 and 0. Cases
        // that require a minimum count depend on that.
        EXPECT_TRUE(factory.ApplyUpgrade(&weapon, TaskUpgrade(operations), 0));
        return TreeOf(weapon);
    }

    // Selecting by type takes the first match in the tree. With UpgradeTasks that is the
    // projectile at {0}, and the one at {1, 0} stays unselected.
    static constexpr const char* SelectProjectile = R"({"Operation": "SelectByType", "Type": "Projectile"})";
};
} // namespace

TEST_F(WeaponUpgradeTest, UpgradeWithoutTaskUpgradeKeepsTheBaseTree)
{
    CWeapon& weapon = AddWeapon("", UpgradeTasks);
    // The address is kept, not a copy, so the check after the upgrade can tell whether the very
    // same tree is still in use.
    const SWeaponTaskNode* before = &TreeOf(weapon);
    EXPECT_TRUE(factory.ApplyUpgrade(&weapon, ParseJsonObject(R"({"Adjust": {"CooldownTime": 1}})"), 0));
    // Only an upgrade with a "TaskUpgrade" key raises the count. This one changes the cooldown
    // from 1 to 2 and leaves the weapon on its base tree.
    EXPECT_EQ(weapon.UpgradeLevels[0], 0);
    EXPECT_EQ(&TreeOf(weapon), before);
    EXPECT_FLOAT_EQ(weapon.Settings.CooldownTime, 2.0f);
    EXPECT_FALSE(factory.ApplyUpgrade(nullptr, TaskUpgrade("[]"), 0));
}

// Two weapons on different towers share a definition and receive the same two upgrades. The
// upgrade arrays must be stored once per level, and the tree for the pair must be built once.
TEST_F(WeaponUpgradeTest, TwoTowersShareOneTreePerPairAndTheArraysAreKeptOnce)
{
    CWeapon& first = AddWeapon("", UpgradeTasks);
    CBaseTower other{0};
    // The clone keeps the same definition, which is what lets both weapons share trees. The
    // reference stays valid when the pointer moves into the slot, because the weapon object itself
    // does not move.
    std::unique_ptr<CWeapon> secondWeapon = first.Clone();
    CWeapon& second = *secondWeapon;
    second.SetTower(&other, false);
    other.AddWeaponSlot(std::make_unique<CWeaponSlot>(std::move(secondWeapon), 0));

    const std::string sharp =
        std::string("[") + SelectProjectile + R"(, {"Operation": "Adjust", "NumPersists": 1}])";
    const std::string razor =
        std::string("[") + SelectProjectile + R"(, {"Operation": "Adjust", "NumPersists": 2}])";
    // The first weapon gets both upgrades before the second gets any. When the second catches up,
    // its levels already have their arrays, so the count on path 0 stays at 2 and does not reach
    // 4.
    for (CWeapon* weapon : {&first, &second})
        for (const std::string& operations : {sharp, razor})
            ASSERT_TRUE(factory.ApplyUpgrade(weapon, TaskUpgrade(operations), 0));
    SWeaponInfo& definition = *first.GetDefinition();
    EXPECT_EQ(definition.UpgradedTrees.GetArrayCount(0), 2u);
    EXPECT_EQ(definition.UpgradedTrees.GetArrayCount(1), 0u);

    // The first shot at the pair (2, 0) builds the tree. The second weapon's shot must find that
    // tree and leave it in place, as the equal pointers below show.
    const auto firstShot = factory.CreateWeaponTasks(first);
    const SWeaponTaskNode* built = definition.UpgradedTrees.Find(2, 0);
    ASSERT_NE(built, nullptr);
    const auto secondShot = factory.CreateWeaponTasks(second);
    EXPECT_EQ(definition.UpgradedTrees.Find(2, 0), built);
    // No shot was fired with just one upgrade applied, so no tree was made for that pair: trees
    // are built on demand and not at each upgrade.
    EXPECT_EQ(definition.UpgradedTrees.Find(1, 0), nullptr);
    ASSERT_EQ(secondShot.size(), 2u);
    // Both upgrades are in effect: 1 from the definition, plus 1, plus 2 gives 4. The definition's
    // own tree still says 1, so upgrades work on a copy.
    EXPECT_EQ(static_cast<const CProjectile&>(*secondShot[0]).m_Settings.PersistCount, 4);
    EXPECT_EQ(secondShot[0]->m_Key.UpgradeCountA, 2u);
    EXPECT_EQ(secondShot[0]->m_Key.WeaponSlotIndex, 0);
    EXPECT_EQ(ProjectileAt(*definition.Tasks, {0}).m_Settings.PersistCount, 1);

    // The sub-tasks of a shot come from the same tree.
    firstShot[1]->SetWeapon(&first);
    // Child 1 of the shot is the area hit, and its only child is the second projectile. The
    // sub-task takes over its parent's key, so it stays with the same weapon and upgrade counts.
    const auto subTasks = factory.CreateSubTasks(*firstShot[1]);
    ASSERT_EQ(subTasks.size(), 1u);
    EXPECT_EQ(subTasks[0]->m_Address.Path, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(subTasks[0]->m_Key, firstShot[1]->m_Key);
}

// Operations run in order and act on the current selection, which starts empty. Every case checks
// three values, so a change that lands on the wrong task shows up as well.
TEST_F(WeaponUpgradeTest, OperationsSelectAndChangeOnlyTheSelectedTask)
{
    struct SCase
    {
        const char* name;
        std::string operations;
        int32_t firstPersists, secondPersists;
        float range;
    };
    const std::string select = SelectProjectile;
    // Ranges are scaled by 0.625, so the base 80 reads as 50 and an upgrade of 16 is worth 10:
    // adjusted it gives 60, replaced it gives 10. A location off the tree clears the earlier
    // selection and leaves 50, while a malformed location is skipped and keeps it, giving 60.
    // Minimum counters include the upgrade being applied, so [1, 0] is reached by the first one
    // and [2, 0] is not.
    const SCase cases[] = {
        {"the first projectile by type", "[" + select + R"(, {"Operation": "Adjust", "NumPersists": 2}])", 3,
         1, 50.0f},
        {"adjust before any selection", R"([{"Operation": "Adjust", "NumPersists": 2}])", 1, 1, 50.0f},
        {"by location", R"([{"Operation": "SelectByLocation", "Location": [1, 0]},
                            {"Operation": "Replace", "NumPersists": 7}])",
         1, 7, 50.0f},
        {"a location off the tree selects nothing", R"([{"Operation": "SelectByType", "Type": "AreaOfEffect"},
            {"Operation": "SelectByLocation", "Location": [1, 5]}, {"Operation": "Adjust", "Range": 16}])",
         1, 1, 50.0f},
        {"scaled key adjusted", R"([{"Operation": "SelectByType", "Type": "AreaOfEffect"},
                                    {"Operation": "Adjust", "Range": 16}])",
         1, 1, 60.0f},
        {"scaled key replaced", R"([{"Operation": "SelectByType", "Type": "AreaOfEffect"},
                                    {"Operation": "Replace", "Range": 16}])",
         1, 1, 10.0f},
        {"a broken element is skipped", R"([{"Operation": "SelectByType", "Type": "AreaOfEffect"},
            {"Operation": "SelectByLocation", "Location": "zero"}, {"Operation": "Adjust", "Range": 16}])",
         1, 1, 60.0f},
        {"an unknown operation does nothing", "[" + select + R"(, {"Operation": ["Adjust", "Replace"],
                                                   "NumPersists": 2}])",
         1, 1, 50.0f},
        {"task counters not reached", "[" + select + R"(, {"Operation": "Adjust", "NumPersists": 2,
                                                   "RequiresMinUpgradeCounters": [2, 0]}])",
         1, 1, 50.0f},
        {"task counters reached", "[" + select + R"(, {"Operation": "Adjust", "NumPersists": 2,
                                                   "RequiresMinUpgradeCounters": [1, 0]}])",
         3, 1, 50.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // Each case runs on a weapon and definition of its own; on a shared one the counts would
        // rise from case to case and the changes would pile up.
        const SWeaponTaskNode& tree = TreeAfter(c.operations);
        EXPECT_EQ(ProjectileAt(tree, {0}).m_Settings.PersistCount, c.firstPersists);
        EXPECT_EQ(ProjectileAt(tree, {1, 0}).m_Settings.PersistCount, c.secondPersists);
        EXPECT_FLOAT_EQ(AreaHit(tree).Range, c.range);
    }
}

// Keys inside "Movement" are scaled just as when a definition is read. The base speed of 480 is
// 300 in game units and the upgrade's 16 is 10, so adjusting gives 310 and replacing gives 10.
TEST_F(WeaponUpgradeTest, MovementKeysAreScaledInBothModes)
{
    const std::string select = SelectProjectile;
    const struct
    {
        const char* mode;
        float speed;
    } cases[] = {{"Adjust", 310.0f}, {"Replace", 10.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        const SWeaponTaskNode& tree = TreeAfter("[" + select + R"(, {"Operation": ")" + c.mode +
                                                R"(", "Movement": {"Type": "Forward", "Speed": 16}}])");
        const auto* movement = dynamic_cast<const CForwardMovement*>(ProjectileAt(tree, {0}).GetMovement());
        ASSERT_NE(movement, nullptr);
        EXPECT_FLOAT_EQ(movement->m_Speed, c.speed);
        // The cut-off distance is not in the upgrade, so it keeps its 320 times 0.625, which is
        // 200, even when the mode is Replace.
        EXPECT_FLOAT_EQ(movement->m_CutOffDistance, 200.0f);
    }
}

// Unlike task keys, a replaced "TargetRange" is taken unscaled: 100 stays 100. An adjusted one is
// scaled, so 16 adds 10 and turns 62.5 into 72.5. With both blocks present the replacement comes
// first, giving 100 plus 10.
TEST_F(WeaponUpgradeTest, WeaponKeysReplaceOrAdjust)
{
    struct SCase
    {
        const char* upgrade;
        float range, cooldown, fireDelay;
        uint32_t costToFire;
    };
    // The definition: range 100 (62.5 in game units), cooldown 1, firing delay 0.5, cost 3.
    const SCase cases[] = {
        {R"({"Replace": {"TargetRange": 100}})", 100.0f, 1.0f, 0.5f, 3},
        {R"({"Adjust": {"TargetRange": 16}})", 72.5f, 1.0f, 0.5f, 3},
        {R"({"Replace": {"TargetRange": 100}, "Adjust": {"TargetRange": 16}})", 110.0f, 1.0f, 0.5f, 3},
        {R"({"Adjust": {"CooldownTimeMultiplier": -0.5, "FireDelayTimeMultiplier": -0.5}})", 62.5f, 0.5f,
         0.25f, 3},
        {R"({"Replace": {"CooldownTime": 4, "CooldownTimeMultiplier": 0.25}})", 62.5f, 1.0f, 0.5f, 3},
        {R"({"Replace": {"CostToFire": 9}})", 62.5f, 1.0f, 0.5f, 9},
        {R"({"Adjust": {"CostToFire": 2}})", 62.5f, 1.0f, 0.5f, 5},
        {R"({"TargetRange": 100, "CooldownTime": 9})", 62.5f, 1.0f, 0.5f, 3},
    };
    // The multipliers act on the finished times. Adjusting by -0.5 turns a factor of 1 into 0.5,
    // so the cooldown of 1 becomes 0.5 and the delay of 0.5 becomes 0.25; replacing the cooldown
    // by 4 with a factor of 0.25 gives 1. Keys outside "Replace" and "Adjust" change nothing, as
    // the last case shows.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.upgrade);
        CWeapon& weapon = AddWeapon(R"("CostToFire": 3)", UpgradeTasks);
        EXPECT_TRUE(factory.ApplyUpgrade(&weapon, ParseJsonObject(c.upgrade), 1));
        EXPECT_FLOAT_EQ(weapon.Settings.TargetRange, c.range);
        EXPECT_FLOAT_EQ(weapon.Settings.CooldownTime, c.cooldown);
        EXPECT_FLOAT_EQ(weapon.Settings.FireDelayTime, c.fireDelay);
        // The cost is a plain whole number: replacing gives 9, and adjusting adds 2 to the 3 from
        // the definition.
        EXPECT_EQ(weapon.Settings.CostToFire, c.costToFire);
    }
}

// The minimum inside "Replace" is compared with the tower's levels, not with the weapon's count of
// task upgrades. The two are told apart by giving the tower 0, 1 or 2 levels while the weapon
// receives a single upgrade.
TEST_F(WeaponUpgradeTest, WeaponKeyMinimumsCountTowerLevelsWhileTaskUpgradesStillCount)
{
    const json_spirit::mObject upgrade = ParseJsonObject(R"({"TaskUpgrade": [],
        "Replace": {"TargetRange": 100, "RequiresMinUpgradeCounters": [2, 0]}})");
    const struct
    {
        uint32_t towerLevelA;
        float range;
    } cases[] = {{0, 62.5f}, {1, 62.5f}, {2, 100.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.towerLevelA);
        // Every case has its own tower and its own definition name, so levels raised in one case
        // cannot satisfy the minimum in the next.
        CBaseTower upgraded{0};
        CWeapon& weapon =
            AddTestWeapon(factory, upgraded, "levels" + std::to_string(c.towerLevelA), "", UpgradeTasks);
        for (uint32_t level = 0; level < c.towerLevelA; ++level)
            upgraded.RaiseUpgradeLevel(0);
        EXPECT_TRUE(factory.ApplyUpgrade(&weapon, upgrade, 0));
        EXPECT_FLOAT_EQ(weapon.Settings.TargetRange, c.range);
        // The count rises in all three cases, even when the range was held back and although the
        // "TaskUpgrade" array is empty. A skipped count would leave later upgrades on the wrong
        // level.
        EXPECT_EQ(weapon.UpgradeLevels[0], 1);
    }
}

// Each path has room for four task upgrades. One more is logged and not stored, yet the call still
// succeeds, so its weapon keys would not be lost with it.
TEST_F(WeaponUpgradeTest, AFifthTaskUpgradeIsReportedAndTheWeaponStaysOnItsLastTree)
{
    CWeapon& weapon = AddWeapon("", UpgradeTasks);
    const std::string adjust =
        std::string("[") + SelectProjectile + R"(, {"Operation": "Adjust", "NumPersists": 1}])";
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(factory.ApplyUpgrade(&weapon, TaskUpgrade(adjust), 1));
    LogCapture log;
    EXPECT_TRUE(factory.ApplyUpgrade(&weapon, TaskUpgrade(adjust), 1));
    EXPECT_TRUE(log.Contains("Too many upgrades"));
    // The count must stop at 4 together with the stored arrays; a count of 5 would ask for a level
    // that has no array.
    EXPECT_EQ(weapon.UpgradeLevels[1], 4);
    EXPECT_EQ(weapon.GetDefinition()->UpgradedTrees.GetArrayCount(1), 4u);
    const auto shot = factory.CreateWeaponTasks(weapon);
    ASSERT_FALSE(shot.empty());
    // Four upgrades of 1 on top of the base value 1 give 5. A sixth persist would mean that the
    // refused upgrade had been applied.
    EXPECT_EQ(static_cast<const CProjectile&>(*shot[0]).m_Settings.PersistCount, 5);
    // A key past the table reads its last row and column.
    const SWeaponTaskNode* pastTheTable = &factory.GetUpgradedTree(*weapon.GetDefinition(), {9, 9});
    // The counts (9, 9) are cut to (4, 4), and the tree returned is the one stored for that pair.
    // Path 0 has no upgrades here, which does not stop a tree from being built there.
    EXPECT_EQ(pastTheTable, weapon.GetDefinition()->UpgradedTrees.Find(4, 4));
}

// Modifiers on the tower reach children 0 to 19 of the weapon. Both 3 and 25 are told to switch
// off, but only 3 obeys, so 25 of the 26 tasks are made.
TEST_F(WeaponUpgradeTest, TowerModifiersSwitchChildrenUpToNineteen)
{
    std::string tasks = "[";
    for (int i = 0; i < 26; ++i)
        tasks += std::string(i ? "," : "") + R"({"Type": "ResetCooldown"})";
    CWeapon& weapon = AddWeapon("", tasks + "]");
    CTowerStatModifier modifier;
    for (const uint32_t child : {3u, 25u})
        modifier.SetSubtaskRule({weapon.SlotIndex, {WeaponType::ZedezoBank, {child}}}, false);
    // The modifier goes on the tower and not on the weapon; creating the tasks has to pick it up
    // from there, with the rule matched by slot and weapon type.
    tower.GetModifierStack().AddModifier(modifier, 0);

    std::vector<uint32_t> fired;
    for (const auto& task : factory.CreateWeaponTasks(weapon))
        fired.push_back(task->m_Address.Path[0]);
    EXPECT_EQ(fired.size(), 25u);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), 3u), 0);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), 25u), 1);
}

// Copying a definition takes along its upgrade arrays and the trees already built, as separate
// objects. A copy that shared trees would depend on the source staying alive.
TEST_F(WeaponUpgradeTest, DeepFactoryCopyKeepsTheListsAndBuiltTrees)
{
    CWeapon& weapon = AddWeapon("", UpgradeTasks);
    ASSERT_TRUE(factory.ApplyUpgrade(
        &weapon,
        TaskUpgrade(std::string("[") + SelectProjectile + R"(, {"Operation": "Adjust", "NumPersists": 1}])"),
        0));
    // Builds the tree for the weapon's present counts, (1, 0), without firing, so there is
    // something in the table to copy.
    factory.PrebuildWeaponTasks(weapon);
    const SWeaponInfo& source = *weapon.GetDefinition();
    ASSERT_NE(source.UpgradedTrees.Find(1, 0), nullptr);

    const std::unique_ptr<SWeaponInfo> copy = source.Copy();
    const SWeaponTaskNode* copied = copy->UpgradedTrees.Find(1, 0);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, source.UpgradedTrees.Find(1, 0));
    // The copied tree has the upgrade in it, 1 plus 1, and was not reset to the base values.
    EXPECT_EQ(ProjectileAt(*copied, {0}).m_Settings.PersistCount, 2);
    EXPECT_EQ(copy->UpgradedTrees.GetArrayCount(0), 1u);
    // Nothing was built for the pair (0, 0), and copying must not fill that place.
    EXPECT_EQ(copy->UpgradedTrees.Find(0, 0), nullptr);
}

// A weapon starts with the sprite of its definition, and an upgrade may give it another. The
// change must stay with that one weapon, because the prototype serves every weapon made later.
TEST(WeaponUpgradeSprites, DefaultSpriteSwapsTheWeaponsSpriteOnly)
{
    ProfileRegistry world;
    CTextureLoader loader{world.t.io.get()};
    CTextureManager textures{&loader, world.t.io.get()};
    // Both sprite files are put in place before the definition is read, as the first is needed by
    // the definition and the second by the upgrade.
    for (const char* sprite : {"test_tower_0", "test_tower_a"})
        world.CopyFromPack(std::string("TowerSprites/") + sprite + ".json");
    CWeaponFactory factory;
    factory.AssignServices(&world.registry, &textures, world.t.io.get());
    SWeaponInfo* info = factory.GetInfo(ParseJsonObject(R"({"Type": "ZedezoBank", "TargetRange": 100,
        "CooldownTime": 1, "FireDelayTime": 0.5, "DefaultSprite": "test_tower_0.json", "Tasks": []})"),
                                        "sprite");
    ASSERT_NE(info, nullptr);
    std::unique_ptr<CWeapon> weapon = factory.Instantiate(info, 0);
    // The sprite is looked up afresh on each call, so the name read after the upgrade belongs to
    // whichever sprite the weapon then holds.
    const auto spriteName = [&] { return weapon->GetSprite()->GetCompound()->name; };
    const std::string folder = CWeaponFactory::SpriteFolder;

    EXPECT_TRUE(factory.ApplyUpgrade(
        weapon.get(), ParseJsonObject(R"({"Replace": {"DefaultSprite": "test_tower_a.json"}})"), 0));
    // A compound's name is the file name followed by the folder, so both parts are joined in that
    // order for the comparison.
    EXPECT_EQ(spriteName(), "test_tower_a.json" + folder);
    EXPECT_EQ(info->Prototype->GetSprite()->GetCompound()->name, "test_tower_0.json" + folder);
}
