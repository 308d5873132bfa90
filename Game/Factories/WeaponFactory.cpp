/*
 * Reads weapon definitions into a weapon prototype and a tree of task prototypes, and clones
 * weapons and tasks from them during play. Create reads the weapon's keys, the task tree and the
 * targeting filter in turn through one shared Reader, so nested reads must put its state back.
 * CreateWeaponTasks clones the top level of the tree upgraded for the weapon's key, and
 * CreateSubTasks later clones the next level below a given task. A live task does not lead to its
 * child prototypes directly: its key selects the tree and its address the node, so both must stay
 * in step with the definition.
 */
#include "Game/Factories/WeaponFactory.h"

#include "Game/Factories/TargetingFilterReader.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/PuffetStore.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/SubtaskOverrides.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovementKinds.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"

#include <limits>

namespace
{
// Applies to "TargetRange" alone; the other weapon keys are read at scale 1, and "LaunchOffset" is
// taken from the array as written.
constexpr float WeaponDistanceScale = 0.625f;

// A number of an array element (integer or real); anything else ends reading at key.
float WeaponArrayNumber(const json_spirit::mValue& value, const char* key)
{
    // json_spirit gives 12 and 12.0 different types, so a file may write either only because both
    // are tested.
    if (value.type() == json_spirit::int_type)
        return static_cast<float>(value.get_int64());
    if (value.type() == json_spirit::real_type)
        return static_cast<float>(value.get_real());
    throw JSON_IncompatibleTypeException(key, "number");
}

// The indices are positions in the "Tasks" array, the same count CloneEnabledChildren tests. Rules
// are added to those the filter already holds; a caller that wants a fresh list clears it first.
void AddSubtaskExclusions(CEnabledSubtaskFilter& filter, const std::vector<int32_t>& indices)
{
    for (const int32_t index : indices)
        filter.AddRule(CTargetingFilter::FLAG_RULES,
                       CEnabledSubtaskFilter::Exclusion(static_cast<uint32_t>(index)));
}
} // namespace

// The root node exists from the start, so Copy and ReadDefinitionTail use Tasks without a null
// test. The root only holds the top-level tasks as children.
SWeaponInfo::SWeaponInfo() : Tasks(std::make_unique<SWeaponTaskNode>()) {}
SWeaponInfo::~SWeaponInfo() = default;

std::unique_ptr<SWeaponInfo> SWeaponInfo::Copy() const
{
    auto copy = std::make_unique<SWeaponInfo>();
    if (Prototype)
    {
        copy->Prototype = Prototype->Clone();
        // The cloned weapon must point at the new definition. Left on the old one,
        // FindWeaponDefinition would go on taking tasks from the source's tree, and the pointer
        // would dangle once the source is gone.
        copy->Prototype->SetDefinition(copy.get());
    }
    copy->Tasks = Tasks->Clone(nullptr);
    copy->TargetingFilter = TargetingFilter;
    copy->UpgradedTrees.CopyFrom(UpgradedTrees);
    return copy;
}

// A null store is allowed: a deep Clone passes one and then fills the copy's own InfoStore.
CWeaponFactory::CWeaponFactory(std::shared_ptr<tFactoryData> store) : CBaseFactory(std::move(store))
{
    Folder = WeaponFolder;
    // The factory is itself the convertor for weapon names, which is why reads of weapon
    // vocabularies pass "this" with a category from 0 to 8.
    RegisterWeaponCategories(*this);
}

// The definition's name is built from two convertors: the tower's bit goes through the shared
// tower names, the weapon's index through this factory's category 0. Weapon type 2, for instance,
// yields the tower's name, a slash, "TackTower" and Extension.
SWeaponInfo* CWeaponFactory::GetWeaponInfo(uint64_t towerType, uint32_t weaponType)
{
    return GetInfo(TowerCategoryNames().FlagToString(0, towerType) + "/" + FlagToString(0, weaponType) +
                   Extension);
}

// Without a definition or a prototype the result is null, so callers must test it.
std::unique_ptr<CWeapon> CWeaponFactory::Instantiate(SWeaponInfo* info, int32_t /*value*/)
{
    return info && info->Prototype ? info->Prototype->Clone() : nullptr;
}

// Returns null when a weapon key cannot be read, leaving the key's name in StopKey; after a
// successful read StopKey is empty. An error inside a single task does not refuse the weapon,
// because ReadTask catches it.
std::unique_ptr<SWeaponInfo> CWeaponFactory::Create(const json_spirit::mObject& object)
{
    auto info = std::make_unique<SWeaponInfo>();
    StopKey.clear();
    CMissingTaskKinds missing(Folder + CurrentFile);
    // One collector serves the whole task tree of this file. It is a local object, so the member
    // has to be cleared again before returning.
    MissingKinds = &missing;
    Reader.ClearSources();
    Reader.PropertyObject = &object;
    try
    {
        SPropertyScaleGuard guard{Reader};
        bool usePuffetStore = false;
        uint64_t type = 0;
        Reader.ReadFlags(type, "Type", this, 0);
        // Read ahead of the other keys because it picks the class of the prototype, which must
        // exist before its settings can be filled.
        Reader.ReadIfPresent(usePuffetStore, "UsePuffetStore");
        if (usePuffetStore)
            info->Prototype = std::make_unique<CPuffetStore>(SystemPointers, this);
        else
            info->Prototype = std::make_unique<CWeapon>(SystemPointers, this);
        info->Prototype->Settings.WeaponType = static_cast<uint32_t>(type);
        // The raw pointer stays good after the return, since moving the unique_ptr does not move
        // the SWeaponInfo it owns.
        info->Prototype->SetDefinition(info.get());
        ReadWeaponKeys(*info->Prototype);
        ReadDefinitionTail(*info, object);
    }
    catch (const JSON_PropertyException& error)
    {
        StopKey = error.GetPropertyName();
        SKY_LOG("%s%s: weapon refused at \"%s\": %s", Folder.c_str(), CurrentFile.c_str(), StopKey.c_str(),
                error.what());
        // Drops the half-read definition, so that nobody gets a weapon with only some of its keys.
        info.reset();
    }
    MissingKinds = nullptr;
    // The reader holds the address of the caller's object, which may not outlive this call.
    Reader.ClearSources();
    return info;
}

// Keys read with ReadIfPresent keep the value the new weapon was built with when the file omits
// them. The order matters in two places: the scale must be back at 1 before "CooldownTime", and
// "LaunchOffset" must come before the sprite.
void CWeaponFactory::ReadWeaponKeys(CWeapon& weapon)
{
    SWeaponSettings& s = weapon.Settings;
    Reader.PropertyScale = WeaponDistanceScale;
    Reader.Read(s.TargetRange, "TargetRange");
    Reader.PropertyScale = 1.0f;
    // 0 readies the weapon again on its next pass; below 0 would be the same, and is logged.
    Reader.ReadWithin(s.CooldownTime, "CooldownTime", 0.0f, std::numeric_limits<float>::max());
    Reader.Read(s.FireDelayTime, "FireDelayTime");
    Reader.ReadIfPresent(s.ManuallyFired, "ManuallyFired");
    Reader.ReadIfPresent(s.RequiresTargetToFire, "RequiresTargetToFire");
    Reader.ReadIfPresent(s.TaskLimit, "TaskLimit");
    Reader.ReadIfPresent(s.AllowFiringOnlyOnRoundStart, "AllowFiringOnlyOnRoundStart");
    Reader.ReadIfPresent(weapon.TotalAmmo, "TotalAmmo");
    Reader.ReadIfPresent(weapon.RemainingAmmo, "RemainingAmmo");
    Reader.ReadIfPresent(s.MaxMoney, "MaxMoney");
    Reader.ReadIfPresent(s.InterestMultiplier, "InterestMultiplier");
    Reader.ReadIfPresent(s.MaxShots, "MaxShots");
    Reader.ReadIfPresent(s.DontResetAnimation, "DontResetAnimation");
    Reader.ReadIfPresent(s.DrawWhenOutOfAmmo, "DrawWhenOutOfAmmo");
    Reader.ReadIfPresent(s.DisableSlotWhenOutOfAmmo, "DisableSlotWhenOutOfAmmo");
    Reader.ReadIfPresent(s.CanTargetUnderground, "CanTargetUnderground");
    Reader.ReadIfPresent(s.RotatesToTarget, "RotatesToTarget");
    Reader.ReadIfPresent(s.ForwardFiring, "ForwardFiring");
    Reader.ReadIfPresent(s.ShowRange, "ShowRange");
    Reader.ReadIfPresent(s.CanSpotFromOtherTowers, "CanSpotFromOtherTowers");
    Reader.ReadIfPresent(s.ForceTargetWeaponOrigin, "ForceTargetWeaponOrigin");
    Reader.ReadIfPresent(s.CostToFire, "CostToFire");
    json_spirit::mArray offset;
    if (Reader.ReadIfPresent(offset, "LaunchOffset"))
    {
        // Both elements are indexed below, so a shorter array has to stop here. Elements past the
        // second are ignored.
        if (offset.size() < 2)
            throw JSON_IncompatibleTypeException("LaunchOffset", "[x, y]");
        s.LaunchOffset = {WeaponArrayNumber(offset[0], "LaunchOffset"),
                          WeaponArrayNumber(offset[1], "LaunchOffset")};
        // The angle is derived from the offset, so the two are always set together here.
        s.LaunchAngle = CWeapon::LaunchAngleOf(s.LaunchOffset);
    }
    // Remembers whether the key was in the file, so an explicit false can be told from a missing
    // key.
    s.CanSelfTargetCamoSet = Reader.ReadIfPresent(s.CanSelfTargetCamo, "CanSelfTargetCamo");
    // Category 1 must be looked up in the tower names, where it is the target modes; in this
    // factory's own categories 1 is the damage types.
    if (Reader.ReadFlagsIfPresent(s.SelfTargetMode, "SelfTargetMode", &TowerCategoryNames(), 1))
    {
        s.SelfTargetModeSet = true;
        float arc = 0.0f;
        if (Reader.ReadIfPresent(arc, "TargetingArc"))
            s.HalfArc = arc * 0.5f;
    }
    Reader.ReadIfPresent(s.FiresOnRoundEnd, "FiresOnRoundEnd");
    Reader.ReadIfPresent(s.RoundsBetweenShots, "NumberOfRoundsBetweenShots");
    ReadWeaponSprite(weapon);
    Reader.ReadIfPresent(s.TargetsIndependently, "TargetsIndependently");
    Reader.ReadIfPresent(s.CanFireWithNoTargetsAndRoundInProgress, "CanFireWithNoTargetsAndRoundInProgress");
    Reader.ReadIfPresent(s.StartsOnCooldown, "StartsOnCooldown");
    Reader.ReadFlagsIfPresent(s.DisabledOnTargetModes, "DisabledOnTargetModes", &TowerCategoryNames(), 1);
}

// A weapon stays usable without a sprite: a missing key, texture manager or sprite file leaves it
// unset and reading goes on.
void CWeaponFactory::ReadWeaponSprite(CWeapon& weapon)
{
    std::string spriteName;
    if (!Reader.ReadIfPresent(spriteName, "DefaultSprite") || !TextureManager)
        return;
    std::unique_ptr<CCompoundSprite> sprite = LoadWeaponSprite(spriteName);
    if (!sprite)
        return;
    // Saved before SetSprite, which may put the sprite's own fire position in their place.
    const CVec2 offset = weapon.Settings.LaunchOffset;
    const float angle = weapon.Settings.LaunchAngle;
    weapon.SetSprite(std::move(sprite));
    // A "LaunchOffset" given in the file outranks the sprite's fire position.
    if (offset != CVec2())
    {
        weapon.Settings.LaunchOffset = offset;
        weapon.Settings.LaunchAngle = angle;
    }
}

std::unique_ptr<CCompoundSprite> CWeaponFactory::LoadWeaponSprite(const std::string& name)
{
    SCompoundSprite* compound =
        TextureManager ? TextureManager->LoadCompound(SpriteFolder, name, true) : nullptr;
    if (!compound)
    {
        SKY_LOG("%s%s: \"DefaultSprite\" %s not found in %s", Folder.c_str(), CurrentFile.c_str(),
                name.c_str(), SpriteFolder);
        return nullptr;
    }
    // The sprite is built even without system pointers; it then gets a null event manager.
    auto sprite = std::make_unique<CCompoundSprite>(
        CVec2(), compound, SystemPointers ? SystemPointers->m_pEventManager : nullptr);
    if (ActiveSkin)
        ApplySkinToSprite(sprite.get(), ActiveSkin->ProjectileMap, true);
    return sprite;
}

// Runs after ReadWeaponKeys, because it uses the weapon type for the addresses and
// CanTargetUnderground for the filter. "Tasks" is read as a required key here, while a nested task
// may leave it out.
void CWeaponFactory::ReadDefinitionTail(SWeaponInfo& info, const json_spirit::mObject& object)
{
    json_spirit::mArray tasks;
    Reader.Read(tasks, "Tasks");
    ReadTasks(tasks, *info.Tasks);
    // Addresses are given once the whole tree stands, starting from the weapon type with an empty
    // path. CreateSubTasks depends on them to find a task's node again.
    info.Tasks->SetAddresses({static_cast<int32_t>(info.Prototype->Settings.WeaponType), {}});
    if (ActiveSkin)
        ApplySkinToTaskTree(*info.Tasks, ActiveSkin->ProjectileMap, true);
    // Points the reader at the weapon's own object again, so that the "DisabledTasks" below is the
    // weapon's list and not a task's.
    Reader.ClearSources();
    Reader.PropertyObject = &object;
    std::vector<int32_t> disabled;
    if (Reader.ReadIfPresent(disabled, "DisabledTasks"))
        for (const int32_t index : disabled)
            info.Prototype->DisableSubtask(static_cast<uint32_t>(index));
    ReadTargetingFilterObject(object, info.TargetingFilter);
    // The two rules are added on top of whatever the file's filter says, so a file must set
    // "CanTargetUnderground" to be free of them.
    if (!info.Prototype->Settings.CanTargetUnderground)
    {
        info.TargetingFilter.AddRule(CTargetingFilter::EXACT_RULES,
                                     {CPuffetTargetingFilter::UNDERGROUND, 1, 1});
        info.TargetingFilter.AddRule(CTargetingFilter::EXACT_RULES, {CPuffetTargetingFilter::COVERED, 1, 1});
    }
}

void CWeaponFactory::ReadTargetingFilter(const json_spirit::mObject& rules, CTargetingFilter& filter,
                                         int32_t ruleFlag)
{
    ReadTargetingFilterRules(rules, filter, ruleFlag);
}

// Appends one node per array element, in file order, and recurses through ReadTask for the nested
// arrays.
void CWeaponFactory::ReadTasks(const json_spirit::mArray& tasks, SWeaponTaskNode& parent)
{
    for (const json_spirit::mValue& element : tasks)
    {
        auto node = std::make_unique<SWeaponTaskNode>();
        if (element.type() == json_spirit::obj_type)
            ReadTask(element.get_obj(), *node, false, eTaskReadMode::New);
        else
            SKY_LOG("%s%s: a task that is not an object is left empty", Folder.c_str(), CurrentFile.c_str());
        // Pushed even when the element was no object or its read failed. Positions are what
        // addresses and "DisabledTasks" refer to: if element 0 of three were dropped, a disabled
        // index of 1 would hit the task written third.
        parent.Children.push_back(std::move(node));
    }
}

// Builds a new task, or changes an existing one when upgrade is set; an upgrade of a node without
// a task does nothing. A bad key ends the read of this task only: what was read before it stays,
// and the siblings are still read.
void CWeaponFactory::ReadTask(const json_spirit::mObject& object, SWeaponTaskNode& node, bool upgrade,
                              eTaskReadMode mode)
{
    // The reader is shared with the weapon being read: its sources, scales and Optional come back
    // afterwards.
    const CReaderPlace place(Reader);
    try
    {
        SPropertyScaleGuard scales{Reader};
        if (!upgrade)
            ReadNewTask(object, node);
        else if (node.Task)
        {
            Reader.ClearSources();
            // An upgrade lists just the keys it changes, so absent ones must leave the task's
            // values alone.
            Reader.Optional = true;
            (mode == eTaskReadMode::Adjust ? Reader.AdjustmentObject : Reader.PropertyObject) = &object;
            // The mode decides which of the reader's two sources holds the upgrade: Adjust fills
            // AdjustmentObject, and other modes fill PropertyObject.
            CWeaponTaskKinds::Get().ReadKeys(*node.Task, {this, &Reader, mode, CurrentFile});
            ReadCommonTaskKeys(object, node, mode);
        }
    }
    catch (const JSON_PropertyException& error)
    {
        SKY_LOG("%s%s: task read stops at \"%s\": %s", Folder.c_str(), CurrentFile.c_str(),
                error.GetPropertyName().c_str(), error.what());
    }
}

void CWeaponFactory::ReadNewTask(const json_spirit::mObject& object, SWeaponTaskNode& node)
{
    Reader.ClearSources();
    Reader.PropertyObject = &object;
    uint64_t type = 0;
    Reader.ReadFlags(type, "Type", this, TaskTypeCategory);
    // Stored before the task is made, so the node still knows its type when no task results.
    node.TaskType = static_cast<int32_t>(type);
    // Stands in when a task is read outside Create, where MissingKinds is null.
    CMissingTaskKinds fallback(Folder + CurrentFile);
    node.Task = CWeaponTaskKinds::Get().MakeTask(static_cast<uint32_t>(type),
                                                 {this, &Reader, eTaskReadMode::New, CurrentFile},
                                                 MissingKinds ? *MissingKinds : fallback);
    if (!node.Task)
    {
        // The node makes nothing until its type has a kind, but the tree keeps the file's shape
        // so that its children keep their addresses.
        ReadChildTasks(node);
        return;
    }
    node.Task->m_TaskType = static_cast<uint32_t>(type);
    ReadCommonTaskKeys(object, node, eTaskReadMode::New);
}

// Closes the recursion: ReadTasks, ReadTask, ReadNewTask and back here, ending at a task without a
// "Tasks" key. The array is a local copy that lives until its children are read, which matters
// because the reader points into it meanwhile.
void CWeaponFactory::ReadChildTasks(SWeaponTaskNode& node)
{
    json_spirit::mArray children;
    if (Reader.ReadIfPresent(children, "Tasks"))
        ReadTasks(children, node);
}

void CWeaponFactory::ReadCommonTaskKeys(const json_spirit::mObject& object, SWeaponTaskNode& node,
                                        eTaskReadMode mode)
{
    CWeaponTask& task = *node.Task;
    task.SetSystemPointers(SystemPointers);
    // Looked up in the object itself rather than through the reader, because the movement kinds
    // take the raw JSON value.
    if (const auto movement = object.find("Movement"); movement != object.end())
        CWeaponTaskMovementKinds::Get().Read(task, movement->second, {this, &Reader, mode, CurrentFile});
    std::vector<int32_t> disabled;
    if (Reader.ReadIfPresent(disabled, "DisabledTasks"))
    {
        // Replace starts from an empty filter while Adjust adds to it. With task 1 already
        // disabled and [3] in the upgrade, Replace leaves only 3 disabled and Adjust leaves 1 and
        // 3. An empty list under Replace clears the filter, whereas a missing key changes nothing
        // in any mode.
        if (mode == eTaskReadMode::Replace)
            task.m_SubtaskFilter.Clear();
        AddSubtaskExclusions(task.m_SubtaskFilter, disabled);
    }
    // Upgrades leave the child nodes as they are; a "Tasks" array is followed only for a new task.
    if (mode == eTaskReadMode::New)
        ReadChildTasks(node);
}

// Makes the weapon's top-level tasks only; their children come from CreateSubTasks. The result is
// empty when no definition is found, and a weapon without a tower is cloned without modifier
// overrides.
std::vector<std::unique_ptr<CWeaponTask>> CWeaponFactory::CreateWeaponTasks(const CWeapon& weapon)
{
    SWeaponInfo* definition = FindWeaponDefinition(weapon);
    if (!definition)
        return {};
    CBaseTower* tower = weapon.GetTower();
    const SWeaponTaskKey key = MakeTaskKey(weapon);
    return CloneEnabledChildren(GetUpgradedTree(*definition, key), weapon.GetSubtaskFilter(), key,
                                tower ? &tower->GetModifierStack() : nullptr, weapon.GetSystemPointers());
}

// The key names the upgraded tree a task comes from and is copied into each clone. Without a tower
// the tower type is 0, which is no tower's bit.
SWeaponTaskKey CWeaponFactory::MakeTaskKey(const CWeapon& weapon)
{
    const CBaseTower* tower = weapon.GetTower();
    return {static_cast<uint32_t>(weapon.UpgradeLevels[0]), static_cast<uint32_t>(weapon.UpgradeLevels[1]),
            tower ? tower->m_TowerType : 0, static_cast<int32_t>(weapon.Settings.WeaponType),
            weapon.SlotIndex};
}

// The weapon's own definition goes first, so a weapon from a copied definition keeps to that copy.
// Only without one is the definition looked up by name, which needs a tower.
SWeaponInfo* CWeaponFactory::FindWeaponDefinition(const CWeapon& weapon)
{
    if (SWeaponInfo* definition = weapon.GetDefinition())
        return definition;
    const CBaseTower* tower = weapon.GetTower();
    return tower ? GetWeaponInfo(tower->m_TowerType, weapon.Settings.WeaponType) : nullptr;
}

// The weapon's definition is used only if its type matches the one in the task's key; otherwise
// the address would be searched in another weapon's tree. The fallback needs nothing but the key,
// so it also serves a task that has no weapon.
SWeaponInfo* CWeaponFactory::FindTaskDefinition(const CWeaponTask& task)
{
    const CWeapon* weapon = task.GetWeapon();
    SWeaponInfo* definition =
        weapon && static_cast<int32_t>(weapon->Settings.WeaponType) == task.m_Key.WeaponType
            ? weapon->GetDefinition()
            : nullptr;
    return definition ? definition
                      : GetWeaponInfo(task.m_Key.TowerType, static_cast<uint32_t>(task.m_Key.WeaponType));
}

std::vector<std::unique_ptr<CWeaponTask>> CWeaponFactory::CreateSubTasks(const CWeaponTask& parent,
                                                                         const CEnabledSubtaskFilter* filter)
{
    SWeaponInfo* definition = FindTaskDefinition(parent);
    if (!definition)
        return {};
    // The same key as at the parent's creation selects the same upgraded tree, in which the
    // parent's address leads to its node.
    const SWeaponTaskNode* node = GetUpgradedTree(*definition, parent.m_Key).FindByAddress(parent.m_Address);
    if (!node)
        return {};
    // A filter passed in takes the place of the parent's own; the two are not merged.
    return CloneEnabledChildren(*node, filter ? *filter : parent.m_SubtaskFilter, parent.m_Key,
                                &parent.m_ModifierStack, parent.GetSystemPointers());
}

std::vector<std::unique_ptr<CWeaponTask>>
CWeaponFactory::CloneEnabledChildren(const SWeaponTaskNode& node, CEnabledSubtaskFilter filter,
                                     const SWeaponTaskKey& key, const CModifierStack* stack,
                                     CGameSystemPointers* systemPointers)
{
    if (stack)
        ApplySubtaskOverrides(filter, *stack, key.WeaponSlotIndex, node.Address);
    std::vector<std::unique_ptr<CWeaponTask>> tasks;
    for (size_t i = 0; i < node.Children.size(); ++i)
    {
        const SWeaponTaskNode& child = *node.Children[i];
        // Nodes without a task are skipped but still counted in i, so the later children keep
        // their indices. The index wraps at 64, which means child 70 is tested as 6. Because of
        // the skipping, a position in the result need not equal the child's index.
        if (!child.Task || !filter.Passes(CEnabledSubtaskFilter::IndexObject(static_cast<uint32_t>(i % 64))))
            continue;
        std::unique_ptr<CWeaponTask> clone = child.Task->Clone();
        // The prototype belongs to no particular weapon, so the clone needs the key here; without
        // it CreateSubTasks could not find the clone's tree.
        clone->m_Key = key;
        clone->SetSystemPointers(systemPointers);
        tasks.push_back(std::move(clone));
    }
    return tasks;
}

// A shallow clone shares the definition store, so definitions loaded through one factory are seen
// by the other. A deep clone gets its own copy of each definition and can change them without
// touching this factory's.
std::unique_ptr<CWeaponFactory> CWeaponFactory::Clone(CGameSystemPointers* systemPointers, bool deep) const
{
    auto copy = std::make_unique<CWeaponFactory>(deep ? nullptr : InfoStore);
    if (deep)
        for (const auto& [name, info] : InfoStore->Infos)
            copy->InfoStore->Infos[name] = info->Copy();
    CGameSystemPointers* pointers = systemPointers ? systemPointers : SystemPointers;
    copy->SystemPointers = pointers;
    // The texture manager and file access come from the same place as the system pointers: all
    // from the given set, or all from this factory when none is given.
    copy->TextureManager = systemPointers ? systemPointers->m_pTextureManager : TextureManager;
    copy->JSONWrapper.SetFileIO(systemPointers ? systemPointers->m_pFileIO : JSONWrapper.GetFileIO());
    copy->CurrentFile = CurrentFile;
    return copy;
}
