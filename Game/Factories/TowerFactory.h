#pragma once

#include "Game/Factories/BaseFactory.h"
#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Math/Vec2.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

class CAircraft;
class CPlayerProfileV1;
class CTargetingFilter;
struct CSpecialtyInfo;
struct SCompoundSprite;
struct SSpecialtyTier;
class CTextureManager;
class CTowerStatModifier;
class CWeapon;
struct SSpriteInfo;
struct SUpgradeInfo;

// One level of an upgrade path: the player rank and the tower experience that open it.
struct STowerUpgradeGateway
{
    uint32_t Rank = 0;
    float XP = 0.0f;
};

// What keeps a tower's next upgrade on a path from the player.
enum class eUpgradeLock
{
    None,
    Rank,
    Experience,
};

// A tower type: its prototype (whose properties every tower of the type copies) and its shop
// and progression data. Path lists hold path A at index 0 and path B at index 1; entry k of a
// path list belongs to the (k+1)-th upgrade of that path.
struct STowerInfo
{
    std::unique_ptr<CBaseTower> Prototype;
    std::string Icon;
    std::string FE_Avatar;
    uint32_t BaseCost = 0;
    uint32_t RankToUnlock = 0;
    uint32_t PopsToUnlock = 0;
    std::array<std::vector<uint32_t>, 2> UpgradePrices;
    std::array<std::vector<STowerUpgradeGateway>, 2> UpgradeGateways;
    // Weapon names, one per slot in slot order; an empty name leaves its slot without a weapon.
    std::vector<std::string> DefaultWeapons;
    // Whether slot i starts enabled; a slot beyond the list is enabled.
    std::vector<bool> ActiveWeaponSlots;
    std::vector<CVec2> WeaponOffsets;
    // The length of a path's list is the number of levels of that path.
    std::array<std::vector<std::string>, 2> UpgradeNames;
    std::vector<std::string> AircraftList;
    // Target modes offered for the type, rebuilt by every instantiation.
    std::vector<uint32_t> TargetModes;
    bool ConfirmLevel4FirstUpgrade = false;
    // Frames of "upgrade_icons" and "in_game_hud"; null where the sheet has no such frame, or had
    // none yet when the definition was read (the look-ups try the names again).
    std::array<std::vector<const SSpriteInfo*>, 2> UpgradeIcons;
    std::array<std::vector<const SSpriteInfo*>, 2> UpgradeAvatars;
    std::array<std::vector<std::string>, 2> UpgradeIconNames;
    std::array<std::vector<std::string>, 2> UpgradeAvatarNames;
    // Per player slot, the compound of each upgrade pair [level A][level B] (from "TowerSprites/",
    // or a skin's); null where none. The texture manager owns the compounds.
    using tUpgradeSprites = std::array<std::array<SCompoundSprite*, 5>, 5>;
    std::array<tUpgradeSprites, 2> UpgradeSprites{};
    // Per player slot, a sprite for every pair; empty when the type uses UpgradeSprites.
    std::array<std::string, 2> DefaultSprites;
    bool NewTower = false;
    bool HideWhenLocked = false;
    bool UnlocksInGame = true;

    bool IsAgent() const { return Prototype && Prototype->m_Properties.IsAgent; }
};

// The bonuses a player brings to every tower placed: specialty buildings with their levels,
// premium upgrades and lab items with their experience.
struct STowerLoadout
{
    std::vector<std::pair<std::string, uint32_t>> Buildings;
    std::vector<std::string> PremiumUpgrades;
    std::vector<std::pair<std::string, uint32_t>> LabItems;
};

// A tower upgrade: path 0 (A) or 1 (B) and the level on it, 0 for the first upgrade.
struct STowerUpgradeId
{
    uint32_t Path = 0;
    uint32_t Level = 0;
};

// The factory of tower types: "Assets/JSON/TowerDefinitions/<TypeName>.tower" becomes an
// STowerInfo, cached by file name. It also holds the unlock and level-up checks that compare
// the definitions with the player's profile. Main thread only, except for the weapon caching
// run: while one is active, only its thread uses the tower, upgrade and weapon factories.
class CTowerFactory : public CBaseFactory<STowerInfo, CBaseTower>, public CFlagStringConvertor
{
public:
    static constexpr const char* TowerFolder = "Assets/JSON/TowerDefinitions/";
    static constexpr const char* SpriteUpgradeFolder = "Assets/JSON/TowerSpriteUpgradeDefinitions/";
    static constexpr const char* Extension = ".tower";
    // Ordinary tower types run from bit 1 to bit 23; these two unlock but never level up.
    static constexpr uint32_t FirstOrdinaryIndex = 1;
    static constexpr uint32_t LastOrdinaryIndex = 23;
    static constexpr uint32_t FlightModeCategory = 3;
    // The sheets of the upgrades' icons and avatars.
    static constexpr const char* IconSheet = "upgrade_icons";
    static constexpr const char* AvatarSheet = "in_game_hud";

    // The caching run visits these types, bit 1 ("ZodaZuzeve") to bit 45 ("BananaFarmerPro"), and
    // for each the upgrade pairs (a, b) up to level 4 on either path of which only one passes
    // level 2, path A's level outer: 21 pairs.
    static constexpr uint32_t FirstCachedIndex = 1;
    static constexpr uint32_t LastCachedIndex = 45;
    static constexpr uint32_t TopCachedLevel = 4;
    static constexpr bool IsCachedPair(uint32_t a, uint32_t b)
    {
        return a <= TopCachedLevel && b <= TopCachedLevel && (a <= 2 || b <= 2);
    }

    explicit CTowerFactory(std::shared_ptr<tFactoryData> store = nullptr);
    // Stops a caching run and joins its thread.
    ~CTowerFactory() override;

    // A definition file that does not exist gives null: no definition, no junk tower.
    STowerInfo* GetInfo(const std::string& name) override;
    using CBaseFactory::GetInfo;
    // Reads the keys in their fixed order; a required key missing or of the wrong type stops
    // reading there and the record keeps what came before. "IsAircraft" makes a CAircraft
    // prototype with the flight keys, and skips the shop, progression and footprint keys.
    std::unique_ptr<STowerInfo> Create(const json_spirit::mObject& object) override;
    // A tower of the definition for a player slot (0, or 1 for the co-op partner): the
    // prototype's properties and modifiers, the player's loadout bonuses, target modes, default
    // weapons, sprite and facing. The definition's TargetModes are rebuilt.
    std::unique_ptr<CBaseTower> Instantiate(STowerInfo* info, int32_t playerSlot) override;
    // The bonuses of the tower's player: a co-op partner's come from the match record.
    STowerLoadout GetLoadout(const CBaseTower& tower) const;
    // "zlt5biggerbeacons" widens a ZedezoVillage's range; every other upgrade does nothing here.
    static void ApplyPremiumUpgrade(CBaseTower& tower, const std::string& upgrade);
    // The lab item's level at that experience adds its level's modifier, when the level has one.
    void ApplyLabItem(CBaseTower& tower, const std::string& item, uint32_t experience);

    // Gives the tower the sprite of its type for its player, upgrade pair and skin; a pair with
    // no sprite leaves it without one. A null definition is looked up from the tower's type.
    void UpdateSpriteGraphic(CBaseTower* tower, STowerInfo* info);
    // Switches the sprites of every cached type that the skin maps, for the player slot, until
    // RestoreTowerSkins; towers made afterwards show them. The factory keeps a copy of the skin.
    void ApplyTowerSkin(const SProjectileSkinInfo& skin, uint32_t playerSlot);
    void RestoreTowerSkins();

    // Texts of a type and its upgrades, by their keys in the localisation table: a type without a
    // definition, or an upgrade it lacks, gives EmptyText.
    std::string GetTowerName(uint64_t type);
    std::string GetTowerNameKey(uint64_t type);
    std::string GetTowerNameCaps(uint64_t type);
    std::string GetTowerDescription(uint64_t type);
    std::string GetUpgradeName(uint64_t type, STowerUpgradeId upgrade);
    std::string GetUpgradeNameKey(uint64_t type, STowerUpgradeId upgrade);
    std::string GetUpgradeDescription(uint64_t type, STowerUpgradeId upgrade);
    std::string GetUpgradeDescriptionKey(uint64_t type, STowerUpgradeId upgrade);
    // The upgrade's frame; null when the definition names none.
    const SSpriteInfo* GetUpgradeIcon(uint64_t type, STowerUpgradeId upgrade);
    const SSpriteInfo* GetUpgradeAvatar(uint64_t type, STowerUpgradeId upgrade);
    // Agents come as a plain and a Pro type. The look-ups give 0, logged, for any other type.
    static bool IsProVersion(uint64_t type);
    static bool HasProVersion(uint64_t type);
    static uint64_t GetProVersion(uint64_t type);
    static uint64_t GetNonProVersion(uint64_t type);

    std::string EmptyText;
    // Makes the weapon "<typeName>/<weaponName>.weapon" with the weapon factory of the tower's
    // player slot and puts it in slot index, adding empty enabled slots below it as needed.
    // Null, with a log line, when the tower has no registry or the weapon no definition.
    CWeapon* CreateWeaponInSlot(const STowerInfo& info, CBaseTower* tower, const std::string& typeName,
                                const std::string& weaponName, uint32_t index, bool enabled);

    // The tiers of a specialty building active at a level (1 or more), lowest first: the last
    // tier always, and below it, counting down from the level, each tier that replaces its
    // predecessor skips it. Kept in the definition's scratch list, refilled on every call.
    static const std::vector<SSpecialtyTier*>& GetActiveSpecialtyTiers(CSpecialtyInfo& info, uint32_t level);
    // Adds the tower modifiers of the building's active tiers at the level, leaving out `skip`
    // tiers at each end of the list, to the tower when their filter passes it (priority 1). An
    // unknown building adds nothing.
    void ApplySpecialtyBuilding(CBaseTower& tower, const std::string& building, uint32_t level,
                                uint32_t skip);

    // An aircraft of the definition "<prefix><name>.tower" for the tower's player, attached to
    // the tower and waiting on the aircraft manager's pending list; null, logged, when there is
    // no such aircraft or no aircraft manager.
    CAircraft* AddAircraft(CBaseTower* tower, const std::string& prefix, const std::string& name);
    // An aircraft of the definition file for a player slot; null when the file holds no
    // aircraft. Only an aircraft's prototype is built: a tower that lists itself, or any other
    // tower, as its aircraft would build itself without end.
    std::unique_ptr<CAircraft> InstantiateAircraft(const std::string& file, int32_t playerSlot);

    // Applies one upgrade of the tower's type, {path, level}, to the tower (or to its aircraft
    // when the upgrade says so), handing its weapon fragments to the weapon factory with
    // weaponPath. False for a null definition or tower, an identity out of range, an upgrade
    // without a record, or a fragment that cannot be read; what was applied before a failed
    // read stays. The tower's levels are not raised here.
    bool ApplyUpgrade(const STowerInfo* info, CBaseTower* tower, STowerUpgradeId upgrade,
                      uint32_t weaponPath);
    // The tower fragment: "Weapons" (slots 0 to 34), "EnableSlot(s)", then the tower keys of
    // "Replace" and "Adjust". Throws the property reader's exception on a bad "FiringSequence".
    void ApplyTowerUpgrade(CBaseTower& target, const STowerInfo& info, const std::string& typeName,
                           const json_spirit::mObject& fragment);
    // One weapon fragment, for the slots it selects ("SlotIndex", else "SlotIndices", else 0)
    // that hold a weapon; a slot filter other than -1 keeps only that slot.
    void ApplyWeaponUpgrade(CBaseTower& target, const json_spirit::mObject& fragment, uint32_t path,
                            int32_t slotFilter);
    // Every fragment of the record's "WeaponUpgrades", in order.
    void ApplyWeaponUpgrades(CBaseTower& target, const SUpgradeInfo& record, uint32_t path,
                             int32_t slotFilter);
    // The record of an upgrade in "<typeName>.upgrades"; null, logged, when there is none.
    const SUpgradeInfo* GetUpgradeRecord(const std::string& fileName, const std::string& upgradeName);
    // The name of the type's upgrade {path, level}; EmptyText when the type has no such upgrade.
    std::string GetUpgradeDefinitionName(uint64_t type, STowerUpgradeId upgrade);
    // Offers one more target mode on the tower.
    static void AddTowerTargetMode(CBaseTower& tower, uint32_t mode);

    // The definition of a one-bit tower type (its name + ".tower"); null when there is none.
    STowerInfo* GetTowerInfo(uint64_t type);

    // Weapon caching: a run on the "Weapon Caching" thread builds a throwaway tower of every
    // cached type at every reachable upgrade pair, so that the weapon factory of player slot 0
    // holds the upgraded task trees before play needs them. The game thread must not read tower,
    // upgrade or weapon definitions, make towers or apply upgrades while a run is active.
    //
    // Starts a run; while one is active, first waits for it to end.
    void StartWeaponCaching();
    // Asks a run to stop after the type it is caching and waits until it has ended. Runs started
    // afterwards cache nothing.
    void StopWeaponCaching();
    // Returns once no run is active.
    void WaitForWeaponCaching();
    bool IsCachingWeapons() const { return CachingInProgress.load(); }
    // A tower of the definition for player slot 0 with its first levelA upgrades of path A applied,
    // then its first levelB of path B; an upgrade that cannot be applied leaves its level where it
    // was, so a path shorter than asked stays at its last level. Null without a definition.
    std::unique_ptr<CBaseTower> BuildUpgradedTower(STowerInfo* info, uint32_t levelA, uint32_t levelB);

    // Announces the tower unlocks and level-ups that the rank and the profile have reached; the
    // profile records them, so each is announced again until it does.
    void CheckTowerUnlocks(uint64_t rank);
    bool HasNewTowers();
    int32_t CountNewTowers();
    bool HasUnviewedAgents();
    int32_t CountUnviewedAgents();
    // Every ordinary tower type with a definition that unlocks by pops, in type order. Found once
    // per definitions cache (every pop asks, and a missing definition is looked for on disk).
    const std::vector<uint64_t>& GetPopUnlockTowerTypes()
    {
        return m_PopUnlockTypes ? *m_PopUnlockTypes : FindPopUnlockTowerTypes();
    }
    void RebuildCache() override;
    // How far the profile's experience of the tower's type has come toward the tower's next
    // level on the path, 0 to 1.
    float GetUpgradeXPProgress(const CBaseTower& tower, const STowerInfo* info, uint32_t path);
    // The gateway of the tower's next level on the path against the profile: below its rank
    // (unless the type's level-4 upgrade was unlocked), or below its experience of the type. A
    // profile that bypasses ranks, and a path with no level left, lock nothing.
    static eUpgradeLock FindUpgradeLock(const CPlayerProfileV1& profile, const CBaseTower& tower,
                                        const STowerInfo& info, uint32_t path);

    // Reads a stat-modifier definition ("Modifier", and "TargetingFilter" when a filter is
    // given) into a modifier the caller made neutral. Absent keys leave values as they were; a
    // short or mistyped element inside "PlacementRect", "EnabledSubtasks" or "ActiveWeapon"
    // throws JSON_PropertyException, the keys before it kept. Display sprites load through the
    // texture manager when one is given; source names the definition in log lines.
    static void ReadStatModifier(const json_spirit::mObject& object, CTowerStatModifier& modifier,
                                 CTargetingFilter* filter, CTextureManager* textures,
                                 std::string_view source);

    // The key where reading of the last definition stopped ("" when it read through).
    const std::string& GetStopKey() const { return StopKey; }

    // Set when what the meta-game gives towers changed (premium upgrades, lab items, specialty
    // buildings): the game screen rebuilds the cached definitions before the next game.
    bool DefinitionsStale = false;

protected:
    // Caches the upgraded task trees of one type's weapons at each pair; a type without a
    // definition is skipped.
    virtual void CacheTowerType(uint64_t type);
    virtual void OnCachingStarted();
    virtual void OnCachingFinished();
    bool IsCachingStopRequested() const { return AbortCaching.load(); }

private:
    const std::vector<uint64_t>& FindPopUnlockTowerTypes();

    std::optional<std::vector<uint64_t>> m_PopUnlockTypes;
    // The run's body; its caller holds RunLock throughout.
    void WeaponCachingThread();
    void ReadKeys(STowerInfo& info);
    void ReadProgression(STowerInfo& info, bool isAgent);
    void ReadPlacement(CBaseTower& prototype);
    void ReadBehaviour(STowerInfo& info, CBaseTower& prototype);
    void ReadSprites(STowerInfo& info);
    void ReadPathLists(std::array<std::vector<std::string>, 2>& out, const json_spirit::mArray& paths);
    void ReadGateways(STowerInfo& info);
    void ReadGatewayPaths(STowerInfo& info, const json_spirit::mArray& paths);
    void ReadWeaponSlotLists(STowerInfo& info);
    void ReadFrames(std::array<std::vector<const SSpriteInfo*>, 2>& out,
                    std::array<std::vector<std::string>, 2>& names, const char* key, const char* sheet);
    // The frame of the level, looked up by its name once more while the sheet lacked it.
    const SSpriteInfo* ResolveFrame(std::vector<const SSpriteInfo*>& frames,
                                    const std::vector<std::string>& names, uint32_t level, const char* sheet);
    void ReadSlotList(std::vector<uint32_t>& out, const char* key);
    void LoadSpriteUpgradeDefinition(const json_spirit::mObject& object, STowerInfo& info);
    // The local player's specialty buildings, each at level 1 with no tier left out: the tiers
    // every tower of the type starts with.
    void ApplyOwnedSpecialtiesToPrototype(CBaseTower& prototype);
    void ApplyLoadoutSpecialties(CBaseTower& tower, const STowerLoadout& loadout);
    void ApplyLoadoutSlotModifiers(CBaseTower& tower, const STowerLoadout& loadout);
    void OfferTargetModes(STowerInfo& info, CBaseTower& tower);
    void ReadFlightSettings(CAircraft& aircraft);
    // Appends the flight-mode values of "AvailableFlightModes" (a name not known gives 0).
    void AppendFlightModes(std::vector<uint32_t>& modes);
    SCompoundSprite* LoadTowerCompound(const std::string& name);
    // The key in a skin's map of a compound: its file name.
    static std::string SkinKeyOf(const SCompoundSprite& compound);
    // The format filled with the type's name, or "" for a type without a definition.
    std::string TowerTextKey(uint64_t type, const char* format);
    std::string UpgradeTextKey(uint64_t type, STowerUpgradeId upgrade, bool description);
    std::string LocalisedOrEmpty(const std::string& key);
    // A Pro look-up: the type itself for status `self`, its counterpart for status `other`.
    static uint64_t ProCounterpart(uint64_t type, const char* self, const char* other, const char* function);
    void CreateDefaultWeapons(const STowerInfo& info, CBaseTower& tower);
    // Unlock and level-up checks of one ordinary type.
    void CheckTowerType(uint64_t type, uint64_t rank);
    // The ordinary types that count as new.
    int32_t CountNewTowerTypes(bool stopAtFirst);

    // Pieces of ApplyTowerUpgrade (TowerUpgrades.cpp).
    void ApplyUpgradeWeapons(CBaseTower& target, const STowerInfo& info, const std::string& typeName,
                             const json_spirit::mObject& weapons);
    void ReplayWeaponUpgrades(CBaseTower& target, const STowerInfo& info, const std::string& typeName,
                              int32_t slot);
    void ApplySlotEnablesOfUpgrade(CBaseTower& target);
    void ApplyTowerKeys(CBaseTower& target, bool hasReplace);
    void ApplyUpgradeTargetMode(CBaseTower& target);
    // "Aircraft": with "Replace" the old aircraft go first; the new ones start from the tower.
    void ReplaceUpgradeAircraft(CBaseTower& target, const std::vector<std::string>& names, bool hasReplace);
    void ApplyUpgradeFiringSequence(CBaseTower& target, bool hasReplace);
    // Aircraft of the tower (its child towers that are aircraft).
    static std::vector<CBaseTower*> AircraftOf(const CBaseTower& tower);

    std::string StopKey;
    // Per player slot: the skin in force, and each switched template's compound before it.
    std::array<std::optional<SProjectileSkinInfo>, 2> CurrentSkins;
    std::array<std::map<SCompoundSprite**, SCompoundSprite*>, 2> SkinRestoreMaps;

    std::thread CachingThread;
    // Held by a run from start to end; Start and Stop wait on it.
    std::mutex RunLock;
    // Held by a run while it caches one type.
    std::mutex TypeLock;
    std::atomic<bool> CachingInProgress{false};
    // Never cleared: a run after a stop caches nothing.
    std::atomic<bool> AbortCaching{false};
};
