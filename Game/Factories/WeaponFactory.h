#pragma once

#include "Game/Factories/BaseFactory.h"
#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Factories/UpgradedTaskTrees.h"
#include "Game/Factories/WeaponTaskTree.h"
#include "Game/Objects/TargetingFilter.h"
#include "Game/Objects/Weapons/Weapon.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CCompoundSprite;
class CMissingTaskKinds;
class CModifierStack;
class CSprite;
class CWeaponTask;
enum class eTaskReadMode : uint32_t;
struct SWeaponTaskKey;

// A weapon definition: the prototype weapon every tower's weapon is cloned from, the tree of
// task templates it fires and the filter of the puffets it may target.
struct SWeaponInfo
{
    SWeaponInfo();
    ~SWeaponInfo();
    SWeaponInfo(const SWeaponInfo&) = delete;
    SWeaponInfo& operator=(const SWeaponInfo&) = delete;

    // A copy owning its own prototype and tree (a second player's factory).
    std::unique_ptr<SWeaponInfo> Copy() const;

    std::unique_ptr<CWeapon> Prototype;
    std::unique_ptr<SWeaponTaskNode> Tasks; // the root carries no task
    CPuffetTargetingFilter TargetingFilter;
    // The task upgrades weapons of this definition received, and the trees they make.
    CUpgradedTaskTrees UpgradedTrees;
};

// Reads weapon definitions ("Assets/JSON/WeaponDefinitions/<Tower>/<Weapon>.weapon") with their
// task trees, makes weapons as clones of the prototypes, upgrades them and, when a weapon fires,
// makes the clones of its tasks from the tree of its upgrades. One thread at a time; only the
// upgraded trees (see CUpgradedTaskTrees) may be read while another thread builds.
class CWeaponFactory : public CBaseFactory<SWeaponInfo, CWeapon>, public CFlagStringConvertor
{
public:
    static constexpr const char* WeaponFolder = "Assets/JSON/WeaponDefinitions/";
    static constexpr const char* SpriteFolder = "Assets/JSON/TowerSprites/";
    static constexpr const char* Extension = ".weapon";
    static constexpr uint32_t TaskTypeCategory = 2;
    static constexpr uint32_t UpgradeOperationCategory = 4;

    explicit CWeaponFactory(std::shared_ptr<tFactoryData> store = nullptr);

    // Remembers the file so that bad data is logged with its name.
    // Null, with a log line, when a required key is missing or a value is malformed.
    std::unique_ptr<SWeaponInfo> Create(const json_spirit::mObject& object) override;
    std::unique_ptr<CWeapon> Instantiate(SWeaponInfo* info, int32_t value) override;

    // The definition "<tower name>/<weapon name>.weapon" of a one-bit tower type.
    SWeaponInfo* GetWeaponInfo(uint64_t towerType, uint32_t weaponType);
    // Adds the rules of one "Include" (ruleFlag 0) or "Exclude" (ruleFlag 1) object.
    void ReadTargetingFilter(const json_spirit::mObject& rules, CTargetingFilter& filter, int32_t ruleFlag);

    // Reads each task object into a new child node of parent.
    void ReadTasks(const json_spirit::mArray& tasks, SWeaponTaskNode& parent);
    // Reads a new task into the node, or (upgrade) changes the node's task by adding to or
    // replacing its values. A failed read is logged and goes no further.
    void ReadTask(const json_spirit::mObject& object, SWeaponTaskNode& node, bool upgrade,
                  eTaskReadMode mode);

    // Applies one weapon upgrade object of an upgrade on path (0 or 1): its "TaskUpgrade" counts
    // towards the weapon's upgraded task tree, its "Replace" and "Adjust" change the weapon's own
    // values. False for a null weapon or one without a definition.
    bool ApplyUpgrade(CWeapon* weapon, const json_spirit::mObject& upgrade, uint32_t path);
    // Applies one "TaskUpgrade" array to a tree in place: each element selects a node (by
    // location or by type) or adjusts or replaces the selected node's task. The key's counts
    // decide "RequiresMinUpgradeCounters", its weapon type the addresses.
    void ApplyTaskUpgrades(const json_spirit::mArray& taskUpgrade, SWeaponTaskNode& root,
                           const SWeaponTaskKey& key);
    // The definition's tree with the key's task-upgrade counts applied, built on first use.
    const SWeaponTaskNode& GetUpgradedTree(SWeaponInfo& definition, const SWeaponTaskKey& key);
    // Builds the upgraded tree of the weapon's counts ahead of its first shot.
    void PrebuildWeaponTasks(const CWeapon& weapon);

    // The tasks the weapon fires now: clones of its upgraded tree's top level that the weapon's
    // and its tower's modifiers leave enabled, keyed to the weapon.
    std::vector<std::unique_ptr<CWeaponTask>> CreateWeaponTasks(const CWeapon& weapon);
    // The enabled children of a live task, cloned from its place in its upgraded tree; filter replaces
    // the task's own sub-task filter when given.
    std::vector<std::unique_ptr<CWeaponTask>> CreateSubTasks(const CWeaponTask& parent,
                                                             const CEnabledSubtaskFilter* filter = nullptr);
    // The definition a live task was made from: its weapon's, or the one of its key's tower and
    // weapon types; null when there is none.
    SWeaponInfo* FindTaskDefinition(const CWeaponTask& task);

    // A factory with the same settings; deep gives it copies of every cached definition,
    // otherwise it shares this one's. Pointers (when given) replace the registry.
    std::unique_ptr<CWeaponFactory> Clone(CGameSystemPointers* systemPointers, bool deep) const;

    // The key where reading of the last definition stopped ("" when it read through).
    const std::string& GetStopKey() const { return StopKey; }

    // Swaps the weapon sprites of every cached definition that the skin's projectile map names,
    // and of definitions read later, until ClearProjectileSkin. The factory keeps a copy.
    void SetProjectileSkin(const SProjectileSkinInfo& skin);
    // Every swapped sprite goes back to the one it replaced.
    void ClearProjectileSkin();

private:
    using tSpriteMap = std::map<std::string, SSpriteReplacement>;
    // Switches a sprite whose frame (by name, in its sheet) or compound the map names; recording
    // keeps what it replaced for the clear.
    void ApplySkinToSprite(CSprite* sprite, const tSpriteMap& map, bool record);
    // Every task of the tree, children first, by the picture its kind lets skins swap.
    void ApplySkinToTaskTree(SWeaponTaskNode& node, const tSpriteMap& map, bool record);
    void ApplySkinToCompound(CCompoundSprite& sprite, const tSpriteMap& map, bool record);
    void ApplySkinToFrame(CSprite& sprite, const tSpriteMap& map, bool record);
    // The prototype weapon's sprite, the base tree and every built upgraded tree.
    void ApplySkinToDefinition(SWeaponInfo& info, const tSpriteMap& map, bool record);

    void ReadWeaponKeys(CWeapon& weapon);
    void ReadWeaponSprite(CWeapon& weapon);
    // The compound sprite of a "DefaultSprite" name, skinned when a skin is active; null, logged,
    // when the compound cannot be loaded.
    std::unique_ptr<CCompoundSprite> LoadWeaponSprite(const std::string& name);
    // The definition the weapon was cloned from, or the one of its tower and weapon types.
    SWeaponInfo* FindWeaponDefinition(const CWeapon& weapon);
    static SWeaponTaskKey MakeTaskKey(const CWeapon& weapon);
    void CountTaskUpgrade(CWeapon& weapon, SWeaponInfo& definition, const json_spirit::mArray& taskUpgrade,
                          uint32_t path);
    void ApplyWeaponKeyUpgrade(CWeapon& weapon, const json_spirit::mObject& upgrade);
    void ReadDefinitionTail(SWeaponInfo& info, const json_spirit::mObject& object);
    void ReadNewTask(const json_spirit::mObject& object, SWeaponTaskNode& node);
    void ReadChildTasks(SWeaponTaskNode& node);
    void ReadCommonTaskKeys(const json_spirit::mObject& object, SWeaponTaskNode& node, eTaskReadMode mode);
    std::vector<std::unique_ptr<CWeaponTask>>
    CloneEnabledChildren(const SWeaponTaskNode& node, CEnabledSubtaskFilter filter, const SWeaponTaskKey& key,
                         const CModifierStack* stack, CGameSystemPointers* systemPointers);

    std::string StopKey;
    CMissingTaskKinds* MissingKinds = nullptr; // of the definition being read
    std::optional<SProjectileSkinInfo> ActiveSkin;
    tSpriteMap SkinRestoreMap;
};
