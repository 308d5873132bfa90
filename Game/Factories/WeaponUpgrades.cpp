// Weapon upgrades: the weapon's own values, and the task upgrades that make its upgraded trees.
#include "Game/Factories/WeaponFactory.h"

#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/PuffetStore.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Utilities/Assert.h"

#include <algorithm>

namespace
{
// Applied to an added "TargetRange" only: an added 16 becomes 10 game units.
constexpr float UpgradeRangeAdjustmentScale = 0.625f;

// "RequiresMinUpgradeCounters" as read: true when levels reach both minimums (a missing
// minimum asks for nothing).
bool MeetsUpgradeMinimums(const std::vector<int32_t>& minimums, int32_t levelA, int32_t levelB)
{
    // A short list is logged but still used: {2} against levels 3 and 0 tests the first path alone
    // and passes.
    if (minimums.size() < 2)
        SKY_LOG("\"RequiresMinUpgradeCounters\" has %zu of its two numbers; the missing ones ask for nothing",
                minimums.size());
    const int32_t levels[2] = {levelA, levelB};
    // The bound of two also keeps a longer list from reading past levels; numbers after the second
    // are ignored.
    for (size_t path = 0; path < std::min<size_t>(minimums.size(), 2); ++path)
        if (levels[path] < minimums[path])
            return false;
    return true;
}

// A multiplier key starts from 1, so an "Adjust" value a multiplies by 1 + a.
void ApplyUpgradeMultiplier(JSON_PropertyReader& reader, float& value, const char* key)
{
    // With an "Adjust" of -0.25 the multiplier becomes 0.75, and a value of 2 ends as 1.5. Without
    // the key the value is left untouched.
    float multiplier = 1.0f;
    if (reader.ReadIfPresent(multiplier, key))
        value *= multiplier;
}
} // namespace

bool CWeaponFactory::ApplyUpgrade(CWeapon* weapon, const json_spirit::mObject& upgrade, uint32_t path)
{
    if (!weapon)
        return false;
    SWeaponInfo* definition = FindWeaponDefinition(*weapon);
    if (!definition)
    {
        SKY_LOG("Weapon %u has no definition to upgrade", weapon->Settings.WeaponType);
        return false;
    }
    const auto taskUpgrade = upgrade.find("TaskUpgrade");
    // UpgradeLevels is indexed by path in CountTaskUpgrade, so a path of 2 or more skips the task
    // upgrade. The weapon's own values below are still changed.
    if (taskUpgrade != upgrade.end() && path < 2)
    {
        if (taskUpgrade->second.type() == json_spirit::array_type)
            CountTaskUpgrade(*weapon, *definition, taskUpgrade->second.get_array(), path);
        else
            SKY_LOG("Weapon %u: \"TaskUpgrade\" is not an array and is ignored", weapon->Settings.WeaponType);
    }
    // Runs whether or not the task upgrade was counted, so a weapon already on its last tree still
    // gets its own values changed.
    ApplyWeaponKeyUpgrade(*weapon, upgrade);
    return true;
}

void CWeaponFactory::CountTaskUpgrade(CWeapon& weapon, SWeaponInfo& definition,
                                      const json_spirit::mArray& taskUpgrade, uint32_t path)
{
    // A reference, so the increment below changes the weapon's own level.
    int32_t& count = weapon.UpgradeLevels[path];
    // The tree table ends at four per path: a fifth keeps the weapon on its last tree.
    if (!SKY_ASSERT(count < static_cast<int32_t>(CUpgradedTaskTrees::MaxCount), "Too many upgrades"))
        return;
    // The count is raised before the donation, so the first upgrade on a path is filed under 1 and
    // 0 stays the state without upgrades. The weapon's next task key then carries the number its
    // array was filed under.
    ++count;
    // The array goes to the definition, which other weapons of the same kind share. No tree is
    // built here; that waits for GetUpgradedTree.
    definition.UpgradedTrees.Donate(path, static_cast<uint32_t>(count), taskUpgrade);
}

void CWeaponFactory::ApplyWeaponKeyUpgrade(CWeapon& weapon, const json_spirit::mObject& upgrade)
{
    // A reader of its own: the factory's may be in the middle of a definition.
    JSON_PropertyReader reader;
    // The reader keeps pointers to these two objects, so they have to live until the last read of
    // this function.
    json_spirit::mObject replace;
    json_spirit::mObject adjust;
    reader.PropertyObject = &upgrade;
    const bool hasReplace = reader.ReadIfPresent(replace, "Replace");
    const bool hasAdjust = reader.ReadIfPresent(adjust, "Adjust");
    if (!hasReplace && !hasAdjust)
        return;
    // From here on keys are looked up inside "Replace" and "Adjust", no longer in the upgrade
    // object. A side that is missing becomes null.
    reader.PropertyObject = hasReplace ? &replace : nullptr;
    reader.AdjustmentObject = hasAdjust ? &adjust : nullptr;

    const CBaseTower* tower = weapon.GetTower();
    std::vector<int32_t> minimums;
    // The minimums are read from inside "Replace" or "Adjust" and hold back just the weapon's own
    // values; the caller has already counted the task upgrade. A weapon without a tower counts as
    // level 0 on both paths, so a minimum above 0 is not met.
    if (reader.ReadIfPresent(minimums, "RequiresMinUpgradeCounters") &&
        !MeetsUpgradeMinimums(minimums, tower ? tower->GetUpgradeLevel(0) : 0,
                              tower ? tower->GetUpgradeLevel(1) : 0))
        return;

    SWeaponSettings& s = weapon.Settings;
    // A replaced range is given in game units already; an added one in the content's.
    reader.AdjustmentScale = UpgradeRangeAdjustmentScale;
    reader.ReadIfPresent(s.TargetRange, "TargetRange");
    // The scale belongs to the range alone. Left in place, it would also shrink the added times,
    // ammo and money below.
    reader.AdjustmentScale = 1.0f;
    reader.ReadIfPresent(s.CooldownTime, "CooldownTime");
    // The multiplier comes after the plain value and scales its result: a cooldown of 1.0 adjusted
    // by -0.2 is 0.8, and a multiplier adjustment of -0.5 then gives 0.4.
    ApplyUpgradeMultiplier(reader, s.CooldownTime, "CooldownTimeMultiplier");
    reader.ReadIfPresent(s.FireDelayTime, "FireDelayTime");
    ApplyUpgradeMultiplier(reader, s.FireDelayTime, "FireDelayTimeMultiplier");
    reader.ReadIfPresent(s.ManuallyFired, "ManuallyFired");
    reader.ReadIfPresent(weapon.TotalAmmo, "TotalAmmo");
    reader.ReadIfPresent(s.MaxMoney, "MaxMoney");
    reader.ReadIfPresent(s.InterestMultiplier, "InterestMultiplier");
    reader.ReadIfPresent(s.CanSpotFromOtherTowers, "CanSpotFromOtherTowers");
    reader.ReadIfPresent(s.CostToFire, "CostToFire");
    if (auto* store = dynamic_cast<CPuffetStore*>(&weapon))
    {
        // Reading starts from the present capacity, so that an adjustment adds to it and does not
        // start from zero.
        uint32_t capacity = store->GetCapacity();
        if (reader.ReadIfPresent(capacity, "PuffetStoreCap"))
            store->SetCapacity(capacity);
    }
    std::string spriteName;
    // The sprite is replaced only when the new one loads; a failed load leaves the weapon with the
    // one it has.
    if (reader.ReadIfPresent(spriteName, "DefaultSprite") && TextureManager)
        if (std::unique_ptr<CCompoundSprite> sprite = LoadWeaponSprite(spriteName))
            weapon.SetSprite(std::move(sprite));
}

void CWeaponFactory::ApplyTaskUpgrades(const json_spirit::mArray& taskUpgrade, SWeaponTaskNode& root,
                                       const SWeaponTaskKey& key)
{
    // The selection carries over between elements, so one select can be followed by several
    // adjusts and replaces. A select that finds no node sets it to null, and changes are then
    // ignored until another select succeeds.
    SWeaponTaskNode* selected = nullptr;
    JSON_PropertyReader reader;
    for (const json_spirit::mValue& element : taskUpgrade)
    {
        if (element.type() != json_spirit::obj_type)
        {
            SKY_LOG("A task upgrade element that is not an object is skipped");
            continue;
        }
        const json_spirit::mObject& operation = element.get_obj();
        reader.ClearSources();
        reader.PropertyObject = &operation;
        // The try block sits inside the loop, so a malformed element costs only itself and the
        // later ones still run.
        try
        {
            uint64_t kind = 0;
            reader.ReadFlags(kind, "Operation", this, UpgradeOperationCategory);
            std::vector<int32_t> minimums;
            // An element whose minimums are not met is passed over whole. If it is a select, the
            // earlier selection stays in force.
            if (reader.ReadIfPresent(minimums, "RequiresMinUpgradeCounters") &&
                !MeetsUpgradeMinimums(minimums, static_cast<int32_t>(key.UpgradeCountA),
                                      static_cast<int32_t>(key.UpgradeCountB)))
                continue;
            if (kind == UpgradeOperation::SelectByLocation)
            {
                std::vector<uint32_t> location;
                reader.Read(location, "Location");
                // The location lists child indices from the root: [1, 0] selects the first
                // sub-task of the second top-level task.
                const SWeaponTaskAddress address{key.WeaponType, {location.begin(), location.end()}};
                selected = root.FindByAddress(address);
            }
            else if (kind == UpgradeOperation::SelectByType)
            {
                uint64_t type = 0;
                reader.ReadFlags(type, "Type", this, TaskTypeCategory);
                // When several tasks share the type, the first one in depth-first order is
                // selected.
                selected = root.FindByType(static_cast<uint32_t>(type));
            }
            else if (selected && (kind == UpgradeOperation::Adjust || kind == UpgradeOperation::Replace))
                ReadTask(operation, *selected, true,
                         kind == UpgradeOperation::Adjust ? eTaskReadMode::Adjust : eTaskReadMode::Replace);
        }
        catch (const JSON_PropertyException& error)
        {
            SKY_LOG("A task upgrade element is skipped at \"%s\": %s", error.GetPropertyName().c_str(),
                    error.what());
        }
    }
}

const SWeaponTaskNode& CWeaponFactory::GetUpgradedTree(SWeaponInfo& definition, const SWeaponTaskKey& key)
{
    CUpgradedTaskTrees& trees = definition.UpgradedTrees;
    // The usual case once a tree exists: it is returned without building or allocating anything.
    if (const SWeaponTaskNode* tree = trees.Find(key.UpgradeCountA, key.UpgradeCountB))
        return *tree;
    // The trees are kept with the definition, beyond any game: not from a game's pool.
    const CBlockPool::CUse heap(nullptr);
    // Counts beyond the table are clamped before building, so counts of 6 and 1 use the tree of 4
    // and 1. The clamped key is also the one that decides the elements' minimums.
    SWeaponTaskKey treeKey = key;
    treeKey.UpgradeCountA = std::min(key.UpgradeCountA, CUpgradedTaskTrees::MaxCount);
    treeKey.UpgradeCountB = std::min(key.UpgradeCountB, CUpgradedTaskTrees::MaxCount);
    // The first callback applies one task upgrade array to the tree being made, the second gives
    // the tree the active skin.
    return trees.Build(
        treeKey.UpgradeCountA, treeKey.UpgradeCountB, *definition.Tasks,
        [&](const json_spirit::mArray& taskUpgrade, SWeaponTaskNode& tree)
        { ApplyTaskUpgrades(taskUpgrade, tree, treeKey); },
        [this](SWeaponTaskNode& tree)
        {
            // Recorded like the swaps of SetProjectileSkin, so that ClearProjectileSkin can also
            // undo them in trees built after the skin was set.
            if (ActiveSkin)
                ApplySkinToTaskTree(tree, ActiveSkin->ProjectileMap, true);
        });
}

void CWeaponFactory::PrebuildWeaponTasks(const CWeapon& weapon)
{
    SWeaponInfo* definition = FindWeaponDefinition(weapon);
    if (!definition)
        return;
    // The returned tree is not needed here; the call is made so that the definition keeps it for
    // the first shot.
    GetUpgradedTree(*definition, MakeTaskKey(weapon));
}
