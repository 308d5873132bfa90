#pragma once

#include "Events/Observer.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Objects/TargetingFilter.h"
#include "Game/Objects/Weapons/StatModifiers/ModifierStack.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Math/RGBA.h"
#include "Math/RandomNumberGenerator.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCompoundSprite;
class CGameSystemPointers;
class CPuffet;
class CPuffetManager;
class CSprite;
class CWeapon;
class CWeaponSlot;
struct GameTime;
struct SGameNetTick;

// The tower last credited with popping a puffet: its type and its upgrade bit.
struct SPoppedByTower
{
    uint64_t TowerType = 0;
    uint32_t UpgradeWord = 0;

    bool operator==(const SPoppedByTower&) const = default;
};

// What a tower type's definition sets on its towers: read once into the prototype and copied
// into every tower made from it.
struct STowerProperties
{
    bool IsAircraft = false;
    bool IsAgent = false;
    // One target-mode flag; the definition always gives it.
    uint32_t TargetMode = 0;
    bool TargetIsWeaponOrigin = false;
    // Seconds until the tower removes itself; 0 or less is no limit.
    float Duration = -1.0f;
    // Pop budget; 0 or less is none.
    int32_t DestroyAfterPops = -1;
    std::vector<uint32_t> SlotsToFireOnPuffetEscape;
    std::vector<uint32_t> SlotsToFireEveryNShots;
    std::vector<uint32_t> SlotsToFireOnDestroyAfterPops;
    uint32_t NumberOfShotsToFire = 0;
    bool PlayAllAnimationsOnFire = false;
    bool CanSpotForTowers = true;
    bool CanBePlacedInWater = false;
    bool CanBePlacedOnLand = true;
    bool CanBePlacedOnPath = false;
    bool CanBeOverlapped = false;
    bool CanBePlacedMultipleTimes = false;
    // Circular footprint of PlacementRadius, else a PlacementW × PlacementH rectangle.
    bool UseRadiusPlacement = true;
    float PlacementRadius = 20.0f;
    float PlacementW = 0.0f;
    float PlacementH = 0.0f;
    bool CanTargetCamo = false;
    bool RotatesToTarget = false;
    bool FireWeaponAndDestroy = false;
    bool FiresWeaponsInSequence = false;
    // Steps of slot indices; a tower keeps its place in each.
    std::vector<std::vector<uint32_t>> FiringSequence;
    std::vector<uint32_t> PlacementFiringSequence;
    bool SkipFirstFrameWhenFiring = false;
    bool UseDefaultRangeCircle = false;
    float DefaultRangeSize = 35.0f;
    bool DontResetAnimation = false;
    // The slot whose firing plays the fire animation; -1 is any slot.
    int32_t AnimationWeaponSlotIndex = -1;
    bool DrawWeaponsOnTop = false;
    bool ConfirmLevel4FirstUpgrade = false;
};

// Every tower takes the id after the last one handed out, from one process-wide counter. A co-op
// game starts it at 0 on side 0 and at 2147483647 on side 1 before any of its towers exists, so
// the ids the two sides hand out never meet.
void SetLastTowerId(uint32_t last);
inline constexpr uint32_t CoopSideOneLastTowerId = 2147483647u;

// A tower on the map: its type, definition properties, levels, pops, lifetime and random
// generator, and the count of holders that keep it alive. Main thread only.
class CBaseTower : public CBasePositionableObject,
                   public CObserver<CTowerRemovedEvent>,
                   public CObserver<CPuffetEscapedEvent>
{
public:
    explicit CBaseTower(int32_t playerSlot);
    ~CBaseTower() override;

    void SetSystemPointers(CGameSystemPointers* systemPointers) { m_pSystemPointers = systemPointers; }
    CGameSystemPointers* GetSystemPointers() const { return m_pSystemPointers; }

    // Towers this one created (aircraft, spawned helpers); not owned. Null is ignored; removing
    // one that is not listed changes nothing.
    void AddChildTower(CBaseTower* child);
    void RemoveChildTower(CBaseTower* child);
    const std::vector<CBaseTower*>& GetChildTowers() const { return m_ChildTowers; }
    // Marks every child tower dying and forgets them.
    virtual void ReleaseChildTowers();
    // Restarts each of its aircraft's flight around the tower's position.
    void ResetAircraft();
    // Marks every aircraft of the tower dying and forgets them.
    void DiscardAircraft();
    // The parent's removal takes this tower with it.
    using CObserver<CTowerRemovedEvent>::HandleEvent;
    void HandleEvent(CTowerRemovedEvent* event) override;
    // The escape slots' weapons fire at the escaped puffet, each one that is ready.
    using CObserver<CPuffetEscapedEvent>::HandleEvent;
    void HandleEvent(CPuffetEscapedEvent* event) override;

    // Stores the point the position modes aim at and turns the tower to face it (a Puffetsday
    // device keeps its facing); the change waits for the next co-op sync.
    void SetTargetPosition(float x, float y);
    bool HasTargetPositionChanged() const { return m_TargetPositionChanged; }
    void ClearTargetPositionChanged() { m_TargetPositionChanged = false; }

    // The puffet a target mode picks around a centre (passing the puffet manager's current
    // filter): First, Last, Close or AnyInRange, Strong within the range; Any and the manual modes
    // anywhere; Arc the one nearest the tower's facing within the weapon's half arc (degrees,
    // through the stack's arc modifier); any other mode, or no puffet manager, none.
    CPuffet* FindTargetForMode(uint32_t mode, const CVec2& centre, float range, float halfArc);

    // Where shots leave: the sprite's "FirePosition" turned with the tower.
    CVec2 GetFirePosition() const;
    void SetFirePosition(const CVec2& offset);
    void SetAimPoint(float x, float y) { m_AimPoint = {x, y}; }
    const CVec2& GetAimPoint() const { return m_AimPoint; }

    CModifierStack& GetModifierStack() { return m_ModifierStack; }
    const CModifierStack& GetModifierStack() const { return m_ModifierStack; }
    // The rectangular footprint (left, top, width, height): "PlacementW" x "PlacementH" through
    // the stat modifiers, centred on the tower.
    void GetPlacementRect(float& x, float& y, float& width, float& height) const;
    void SetRangeColour(const CRGBA& colour) { m_RangeColour = colour; }

    // Counts pops; a child tower credits its parent first, and the first tower without a parent
    // marks the puffet as popped by it. Reaching the pop budget fires the destroy slots and makes
    // the tower dying.
    virtual void AddPops(uint32_t count, CPuffet* puffet);

    // One frame: nothing more once the game has ended; else the weapons (in their firing
    // sequences, or in slot order), turning toward independently aiming weapons' targets, the
    // lifetime and the every-N-shots slots.
    void Process(const GameTime& time) override;
    // Finds the weapon's target (in its own range, else in the range of the nearest tower that
    // spots one) and runs its firing cycle; true when it fired.
    bool ProcessWeapon(const GameTime& time, CWeapon* weapon, CWeaponSlot* slot);
    // The tower whose range found the current weapon's target; null outside ProcessWeapon.
    CBaseTower* GetSpotter() const { return m_pSpotter; }
    // The widest range of an enabled weapon that shows it (or the default circle's); 0 without.
    float GetMaxRange() const;
    // The range circle of the widest weapon, or the default circle.
    void DrawRange();
    // The shared range circle in the tower's range colour, at the radius and just inside it.
    void DrawRangeCircle(float radius) const;

    // Joining the manager: the escape slots hear escapes, the slots take their enables, the
    // placement slots fire and the manually fired weapons are announced.
    void OnAddedToManager();
    // After an upgrade: the same, without the placement aim.
    void RefreshWeaponsAfterUpgrade();
    void ApplySlotEnables();
    // Fires each placement slot's weapon unless the target mode disables it.
    void FirePlacementSlots(bool refire);
    void RegisterManualWeapons();
    bool HasManualWeapon() const;
    // The changed aim point, relative to the tower, once per change.
    virtual void CollectSyncUpdate(SGameNetTick& tick);
    // Shots since the last every-N firing.
    uint32_t GetShotCount() const { return m_ShotCount; }

    // Lifetime and "Duration"; an inactive tower does nothing. roundRunning: whether the round
    // manager has a round running (the lifetime counts only then).
    void ProcessLifetime(float dt, bool roundRunning);

    void AddReference() { ++m_ReferenceCount; }
    void RemoveReference() { --m_ReferenceCount; }
    int32_t GetReferenceCount() const { return m_ReferenceCount; }

    virtual uint32_t GetPopCount() const { return m_PopCount; }
    void SetPopCount(uint32_t pops) { m_PopCount = pops; }

    // One more upgrade on path 0 (A) or 1 (B); other paths change no level.
    void RaiseUpgradeLevel(uint32_t path);
    int32_t GetUpgradeLevel(uint32_t path) const { return path < 2 ? m_UpgradeLevels[path] : 0; }
    // Not a map's starting tower, and no weapon task forbids it now.
    bool IsSellable() const { return m_CanBeSold && !m_CarryingTowers; }
    // The upgrade pair as one bit, 1 << (5 × level A + level B), once a level was raised.
    uint32_t GetUpgradeWord() const { return m_UpgradeBit; }

    // The tower that launched this one (aircraft, spawned helpers); null for a placed tower.
    // Held with a reference while set.
    void SetParentTower(CBaseTower* parent);
    CBaseTower* GetParentTower() const { return m_pParentTower; }

    // Seeds the tower's generator: a seed that is 0 modulo 2^31 − 1 starts it at 1.
    void SeedRandom(uint32_t seed);
    uint32_t GetRandomSeed() const { return m_RandomSeed; }
    // Seeds the tower from a seed value v as the co-op devices share it: the seed is v modulo
    // 2^31 - 1, or 1 when that is 0, and v itself is kept as the tower's seed base.
    void SeedFromSource(uint32_t source);
    static uint32_t SeedOfSource(uint32_t source);
    uint32_t GetSeedBase() const { return m_SeedBase; }
    // The next value of the minimal-standard generator (× 48271 mod 2^31 − 1).
    uint32_t NextRandom();
    // The next draw as a fraction in (0, 1).
    float NextRandomUnit() { return LehmerStateToUnit(NextRandom()); }

    void SetTargetMode(uint32_t mode) { m_Properties.TargetMode = mode; }
    uint32_t GetTargetMode() const { return m_Properties.TargetMode; }

    // A limited lifetime in seconds of running rounds.
    void SetLifetime(float seconds);
    bool HasLifetime() const { return m_HasLifetime; }
    float GetLifetimeLeft() const { return m_LifetimeLeft; }

    bool IsDying() const { return m_Dying; }
    void SetDying() { m_Dying = true; }
    bool IsActive() const { return m_Active; }
    void SetActive(bool active) { m_Active = active; }
    int32_t GetTowerId() const { return m_TowerId; }
    // A partner's tower takes the id the partner gave it.
    void SetTowerId(int32_t id) { m_TowerId = id; }

    // Weapon slots, owned, in slot order; a slot's index is its place.
    void AddWeaponSlot(std::unique_ptr<CWeaponSlot> slot);
    size_t GetWeaponSlotCount() const { return m_WeaponSlots.size(); }
    // Null past the end.
    CWeaponSlot* GetWeaponSlot(size_t index) const;
    // The slot holding the weapon; null when none does.
    CWeaponSlot* FindWeaponSlot(const CWeapon* weapon) const;
    // -1 for a slot that is not the tower's.
    int32_t GetWeaponSlotIndex(const CWeaponSlot* slot) const;

    // The tower's picture, owned (null for none). Its animation's "FirePosition" option is where
    // shots leave; nested compounds keep looping unless they play with the fire animation.
    void SetSprite(std::unique_ptr<CCompoundSprite> sprite);
    CCompoundSprite* GetSprite() const { return m_Sprite.get(); }
    // Runs the shown sprite's animation (a fire animation that has played out is rewound) and
    // the decorations' animations.
    void ProcessSprite(const GameTime& time);
    // A decoration hung on the tower: a scene child that moves and draws with the tower, and
    // goes with it.
    void AddDecoration(std::unique_ptr<CCompoundSprite> decoration);
    const std::vector<std::unique_ptr<CCompoundSprite>>& GetDecorations() const { return m_Decorations; }
    // Weapons, the sprite (or the modifiers' display in its place) at the tower's place, tinted
    // with m_Colour, the weapons on top when the definition asks, then the scene children
    // (effects placed on the tower).
    void Draw(bool drawChildren) override;
    // What stands over a tower (or its first aircraft) while it waits for its build time, owned;
    // null takes it away. Drawn over the tower at its place.
    void SetBuildingAnimation(std::unique_ptr<CSprite> animation);
    CSprite* GetBuildingAnimation() const { return m_BuildingAnimation.get(); }
    void ProcessBuildingAnimation(const GameTime& time);
    // A highlighted tower's sprite is scaled up by m_HighlightScale.
    void SetHighlighted(bool highlighted);
    bool IsHighlighted() const { return m_Highlighted; }

    // A weapon of the slot fires, cools down or is ready again: the slot that drives the
    // animation (any slot with AnimationWeaponSlotIndex -1) plays the fire animation, unless its
    // weapon is fired by hand.
    void OnWeaponFiring(CWeaponSlot* slot);
    void OnWeaponCooldown(CWeaponSlot* /*slot*/) {}
    void OnWeaponReady(CWeaponSlot* slot);
    // Plays the working animation once from where it is (from the start unless
    // "DontResetAnimation").
    void StartFireAnimation();
    bool IsFireAnimationRunning() const { return m_FireAnimationRunning; }

    uint64_t m_TowerType = 0;
    STowerProperties m_Properties;
    int32_t m_PlayerSlot = 0;
    uint32_t m_MoneySpent = 0;
    // Starting towers of a map cannot be sold.
    bool m_CanBeSold = true;
    // Other towers stand on terrain this tower made: it can be neither sold nor sacrificed.
    bool m_CarryingTowers = false;
    // The path of the last upgrade (-1 before any): the menu's portrait follows it on equal levels.
    int32_t m_LastUpgradedPath = -1;
    // A sacrifice task of this tower may absorb others.
    bool m_SacrificeAllowed = true;
    // Marked by the crucible event; placements count the marked towers near the crucible area.
    bool m_IsInCrucible = false;
    // Target-mode flags offered to the player.
    std::vector<uint32_t> m_AvailableTargetModes;
    // Where the player's position modes aim.
    CVec2 m_TargetPosition;
    // The current place in each firing sequence.
    std::vector<uint32_t> m_SequencePositions;
    // Reused for every weapon's target search, so a search after the first few allocates nothing.
    CPuffetTargetingFilter m_SearchFilter;
    // Stat modifiers by priority level; their random draws come from this tower.
    CModifierStack m_ModifierStack;
    // Made by a weapon task: its hand-fired weapons are not announced, and it is no upgrade target.
    bool m_CreatedByTask = false;
    // The upgrade menu may upgrade it; towers made by tasks cannot be.
    bool m_CanUpgradeInMenu = true;
    // Rounds survived, counted by the game.
    int32_t m_Age = 0;
    // Stands on a plinth of the crucible event, whose icon shows it.
    bool m_OnCruciblePlinth = false;
    // The range circle is drawn (the selected tower).
    bool m_ShowRange = false;
    CRGBA m_RangeColour{0, 0, 0, 64};
    // Tint of the sprite.
    CRGBA m_Colour{255, 255, 255, 255};
    float m_HighlightScale = 1.05f;
    // Asks the tower manager to rebuild the aura level of the modifier stack.
    bool m_ModifiersDirty = false;

private:
    // The sprite drawn: the modifiers' display when one gives it, else the tower's own.
    CCompoundSprite* GetShownSprite() const;
    bool IsAnimationSlot(const CWeaponSlot* slot) const;
    void StopFireAnimation();
    void ResetFireAnimation();

    bool ProcessFiringSequences(const GameTime& time);
    bool ProcessWeaponsInSlotOrder(const GameTime& time, bool onlyManual);
    // Sets the slot's weapon's enabled flag through the modifier stack; false when disabled.
    bool ApplySlotEnable(CWeaponSlot& slot, size_t index);
    bool FindWeaponTarget(CWeapon& weapon, CPuffetManager& puffets);
    CWeapon* WidestRangeWeapon() const;
    // The search of the weapon through the ranges of the other towers, nearest first.
    CPuffet* FindTargetFromSpotters(CWeapon& weapon, bool seesCamo, bool& camoLent);
    CPuffet* FindWeaponTargetAround(const CWeapon& weapon, const CVec2& centre, float range);
    void TurnTowardTargets();
    void FireEveryNShotsSlots();
    void FireDestroySlots();
    bool IsGameFinished() const;
    struct SSpotterCandidate
    {
        float SquaredDistance;
        CBaseTower* Tower;
    };
    CPuffet* FindTargetInArc(CPuffetManager& puffets, const CVec2& centre, float range, float halfArc);

    CGameSystemPointers* m_pSystemPointers = nullptr;
    CBaseTower* m_pParentTower = nullptr;
    std::vector<CBaseTower*> m_ChildTowers;
    CVec2 m_FireOffset;
    float m_FireAngle = 0.0f;
    CVec2 m_AimPoint{-1.0f, -1.0f};
    bool m_TargetPositionChanged = false;
    int32_t m_TowerId;
    int32_t m_UpgradeLevels[2] = {0, 0};
    uint32_t m_UpgradeBit = 0;
    uint32_t m_PopCount = 0;
    int32_t m_ReferenceCount = 0;
    uint32_t m_RandomSeed = 0;
    uint32_t m_SeedBase = 0;
    uint32_t m_GeneratorState = 1;
    bool m_Active = true;
    bool m_Dying = false;
    float m_TimeAlive = 0.0f;
    uint32_t m_ShotCount = 0;
    bool m_HasLifetime = false;
    float m_LifetimeLeft = 0.0f;
    std::vector<std::unique_ptr<CWeaponSlot>> m_WeaponSlots;
    std::unique_ptr<CCompoundSprite> m_Sprite;
    std::unique_ptr<CSprite> m_BuildingAnimation;
    std::vector<std::unique_ptr<CCompoundSprite>> m_Decorations;
    bool m_FireAnimationRunning = false;
    bool m_Highlighted = false;
    CBaseTower* m_pSpotter = nullptr;
    // Reused by every spotting search, so searches after the first allocate nothing.
    std::vector<SSpotterCandidate> m_SpotterScratch;
};
