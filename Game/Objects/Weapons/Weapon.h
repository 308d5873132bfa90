#pragma once

#include "Events/Observer.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Objects/TargetingFilter.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskOwner.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CBaseTower;
class CCompoundSprite;
class CEventManager;
class CModifierStack;
class CGameSystemPointers;
class CPuffet;
class CTowerStatModifier;
class CWeaponFactory;
class CWeaponSlot;
class CWeaponTask;
struct GameTime;
struct SWeaponInfo;

// The values a weapon definition gives; clones copy them as they are.
struct SWeaponSettings
{
    uint32_t WeaponType = 0;
    int32_t TaskLimit = -1; // -1: no limit
    float HalfArc = 0.0f;   // degrees, half of "TargetingArc"
    bool ForceTargetWeaponOrigin = false;
    bool CanSelfTargetCamoSet = false;
    bool CanSelfTargetCamo = false;
    bool SelfTargetModeSet = false;
    uint32_t SelfTargetMode = 0;
    bool ForwardFiring = false;
    bool RotatesToTarget = true;
    bool RequiresTargetToFire = true;
    bool ManuallyFired = false;
    bool AllowFiringOnlyOnRoundStart = false;
    bool DontResetAnimation = false;
    bool DrawWhenOutOfAmmo = true;
    bool AnimateChildSprites = false;
    CVec2 LaunchOffset;
    float LaunchAngle = 0.0f; // radians in [0, 2 pi)
    bool TargetsIndependently = false;
    bool CanFireWithNoTargetsAndRoundInProgress = false;
    uint32_t MaxShots = 0; // 0: no limit
    bool FiresOnRoundEnd = false;
    uint32_t RoundsBetweenShots = 0;
    uint32_t MaxMoney = 0;
    float InterestMultiplier = 0.0f;
    bool StartsOnCooldown = false;
    float TargetRange = 0.0f;
    float FireDelayTime = 0.0f;
    float CooldownTime = 0.0f;
    bool DisableSlotWhenOutOfAmmo = false;
    bool CanTargetUnderground = false;
    bool ShowRange = true;
    bool CanSpotFromOtherTowers = false;
    uint32_t DisabledOnTargetModes = 0;
    uint32_t CostToFire = 0;
};

// One weapon of a tower: a firing cycle (firing delay, cooldown, ready) run every frame, which
// fires clones of the definition's task tree at the current target. A definition's prototype
// is itself a weapon; towers get clones of it. Main thread only.
class CWeapon : public CObserver<CRoundStartedEvent>,
                public CObserver<CRoundEndedEvent>,
                public CObserver<CTowerSpawnedEvent>,
                public CWeaponTaskOwner
{
public:
    enum eState : int32_t
    {
        STATE_FIRING_DELAY = 0,
        STATE_COOLDOWN = 1,
        STATE_READY = 2,
    };

    CWeapon(CGameSystemPointers* systemPointers, CWeaponFactory* factory);
    ~CWeapon() override;
    CWeapon(const CWeapon&) = delete;
    CWeapon& operator=(const CWeapon&) = delete;

    // A new weapon with this one's definition and state; not its live tasks, enabled flag,
    // manual registration or subscriptions. "StartsOnCooldown" clones start cooling down.
    virtual std::unique_ptr<CWeapon> Clone() const;

    void HandleEvent(CRoundStartedEvent* event, bool& consumed) override;
    void HandleEvent(CRoundEndedEvent* event, bool& consumed) override;
    void HandleEvent(CTowerSpawnedEvent* event, bool& consumed) override;
    using CObserver<CRoundStartedEvent>::HandleEvent;
    using CObserver<CRoundEndedEvent>::HandleEvent;
    using CObserver<CTowerSpawnedEvent>::HandleEvent;

    // With subscribe, joins the round events (and tower spawns for round-start weapons). A
    // tower switches the weapon to its owning player's factory.
    virtual void SetTower(CBaseTower* tower, bool subscribe);
    CBaseTower* GetTower() const { return m_pTower; }
    void SetSystemPointers(CGameSystemPointers* systemPointers) { m_pSystemPointers = systemPointers; }
    CGameSystemPointers* GetSystemPointers() const { return m_pSystemPointers; }

    // One frame of the cycle; true when the weapon fired.
    virtual bool Process(const GameTime& time);
    virtual void Draw();
    virtual void DrawRange();
    // Fires the task tree at the current target, within the task limit and max shots.
    virtual void Fire();
    // Starts the firing delay at the current target (the argument is not used).
    virtual bool TryFireAt(CPuffet* target);
    // One task of this weapon's tree, made by the caller, configured and fired as Fire fires its
    // own: the task manager owns it from here.
    void FireTask(std::unique_ptr<CWeaponTask> task, const CModifierStack& stack);

    void StartCooldown();
    void SetReady();
    void RegisterManualWeapon();
    // The tower changed hands: the next RegisterManualWeapon announces the weapon again.
    void ClearManualWeaponRegistration() { m_ManualWeaponRegistered = false; }

    // Appends the live tasks of the type, in the order they were fired.
    void GetTasksOfType(uint32_t taskType, std::vector<CWeaponTask*>& out) const;

    // Sub-task index i stands for the bit 1 << (i mod 64); each disable adds one rule, each
    // enable removes one.
    void EnableSubtask(uint32_t index);
    void DisableSubtask(uint32_t index);
    const CEnabledSubtaskFilter& GetSubtaskFilter() const { return m_SubtaskFilter; }

    void SetPeriodicModifier(uint32_t period, const CTowerStatModifier& modifier);
    const std::map<uint32_t, std::unique_ptr<CTowerStatModifier>>& GetPeriodicModifiers() const
    {
        return m_PeriodicModifiers;
    }

    void AddMoney(uint32_t amount);
    uint32_t TakePayout();
    void GiveMoney();

    CVec2 GetLaunchPosition() const;
    // atan2 of an offset in radians, taken into [0, 2 pi).
    static float LaunchAngleOf(const CVec2& offset);
    // Takes the sprite; its "FirePosition" child, when it has one, gives the launch offset.
    void SetSprite(std::unique_ptr<CCompoundSprite> sprite);
    CCompoundSprite* GetSprite() const { return m_pSprite.get(); }

    void SetDefinition(SWeaponInfo* definition) { m_pDefinition = definition; }
    SWeaponInfo* GetDefinition() const { return m_pDefinition; }
    CWeaponFactory* GetFactory() const { return m_pFactory; }
    // The registry's event manager; null without a registry.
    CEventManager* GetEventManager() const;
    // The slot of this weapon in its tower, null without one.
    CWeaponSlot* FindSlot() const;

    int32_t GetState() const { return m_State; }
    float GetTimer() const { return m_Timer; }
    // Seconds into the current state (a boost shortens a cooldown by moving it on).
    void SetTimer(float seconds) { m_Timer = seconds; }
    bool IsOutOfAmmo() const { return TotalAmmo >= 0 && RemainingAmmo == 0; }

    SWeaponSettings Settings;
    bool Enabled = false;
    CVec2 WeaponOffset;
    int32_t SlotIndex = -1;
    CPuffet* CurrentTarget = nullptr;
    CVec2 Aim{0.0f, -1.0f};
    int32_t UpgradeLevels[2] = {0, 0};
    int32_t TotalAmmo = -1;
    int32_t RemainingAmmo = 0;
    uint32_t ShotsFired = 0;
    uint32_t RoundsCounted = 0;
    uint32_t BankMoney = 0;
    uint32_t PayoutPool = 0;
    int32_t PayoutCount = -1;
    float PayoutRange[2] = {0.0f, 0.0f};

protected:
    // Copies what a clone shares with its source into a freshly made weapon.
    void CopyTo(CWeapon& clone) const;
    bool IsRoundRunning() const;
    // SetTower without the switch to the owning player's factory.
    void AttachTower(CBaseTower* tower, bool subscribe);
    // Pieces of the firing cycle, for kinds that run the cycle themselves.
    void AdvanceTimer(float seconds) { m_Timer += seconds; }
    void AdvanceSprite(const GameTime& time);
    void UpdateAim();
    float ModifiedCooldown() const;
    float ModifiedFireDelay() const;

private:
    void EndCooldown();
    bool IsHeldByTargetMode() const;
    void StartFireAnimation();
    void RewindAnimation();
    void RestartOnRoundStart(float roundDuration);

    CGameSystemPointers* m_pSystemPointers;
    CWeaponFactory* m_pFactory;
    CBaseTower* m_pTower = nullptr;
    int32_t m_State = STATE_READY;
    float m_Timer = 0.0f;
    CEnabledSubtaskFilter m_SubtaskFilter;
    bool m_ManualWeaponRegistered = false;
    std::unique_ptr<CCompoundSprite> m_pSprite;
    bool m_FireAnimationPlaying = false;
    std::map<uint32_t, std::unique_ptr<CTowerStatModifier>> m_PeriodicModifiers;
    SWeaponInfo* m_pDefinition = nullptr;
};
