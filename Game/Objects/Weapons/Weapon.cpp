/*
 * Runs a tower weapon's firing cycle and turns each shot into launched tasks. Process drives the
 * states: a ready weapon calls TryFireAt, which starts the firing delay; when that ends, Fire has
 * the factory build tasks, FireTask aims and launches them, and StartCooldown begins the wait that
 * EndCooldown closes. Round events arrive through the HandleEvent overloads, which refill ammo,
 * apply interest and fire round-end weapons without the delay. The steps share m_State and
 * m_Timer, and the timer goes back to zero at each state change. A tower must be attached before
 * Fire can launch anything.
 */
#include "Game/Objects/Weapons/Weapon.h"

#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Game/Events/WeaponEvents.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/StageData.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Math/MathHelper.h"
#include "Math/Saturating.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float WeaponAnimationStart = 0.0001f;
constexpr float TwoPi = 6.2831855f;
// Target modes are single bits: sets of them are tested with a mask, while the two manual modes
// are compared for equality.
constexpr uint32_t TargetModeManualActive = 64;
constexpr uint32_t TargetModeManualPassive = 128;
constexpr uint32_t MortarTargetModes = 1 | 2 | 4 | 8; // First, Last, Close, Strong
// Used as a modulus, so a payout share gains 0 to 4.
constexpr uint32_t PayoutJitter = 5;

// atan2 of a vector as degrees in [0, 360).
float WeaponHeadingDegrees(const CVec2& v)
{
    // The default aim (0, -1) gives -90, which becomes 270. Callers add 90 and get 360, so a
    // sprite at angle 0 points along negative y; FireTask subtracts the same 90 to go from angle
    // back to direction.
    float degrees = CVec2::GetAngle(v.x, v.y);
    if (degrees < 0.0f)
        degrees += 360.0f;
    return degrees;
}

// The offset of a stage object named "FirePosition" (a frame or a nested compound), if any.
const CStageObject* FindFirePositionObject(const CCompoundSprite& sprite)
{
    const SCompoundSprite* definition = sprite.GetCompound();
    if (!definition)
        return nullptr;
    // The first match in definition order wins.
    for (const auto& object : definition->objects)
    {
        // Stays null for other kinds of object and for objects whose sprite or compound is
        // missing, so those are skipped.
        const std::string* name = nullptr;
        if (const auto* frame = dynamic_cast<const CSpriteObject*>(object.get()); frame && frame->sprite)
            name = &frame->sprite->name;
        else if (const auto* nested = dynamic_cast<const CCompoundObject*>(object.get());
                 nested && nested->compound)
            name = &nested->compound->name;
        if (name && *name == "FirePosition")
            return object.get();
    }
    return nullptr;
}

void SetAnimationTime(CCompoundSprite& sprite, float time, bool children)
{
    if (CAnimationSystem* animation = sprite.GetAnimation())
        animation->SetTime(time, children);
}
} // namespace

CWeapon::CWeapon(CGameSystemPointers* systemPointers, CWeaponFactory* factory)
    : CWeaponTaskOwner(this), m_pSystemPointers(systemPointers), m_pFactory(factory)
{
}

// Defined here because the unique_ptr members hold types that the header only forward declares.
CWeapon::~CWeapon() = default;

std::unique_ptr<CWeapon> CWeapon::Clone() const
{
    auto clone = std::make_unique<CWeapon>(m_pSystemPointers, m_pFactory);
    CopyTo(*clone);
    return clone;
}

void CWeapon::CopyTo(CWeapon& clone) const
{
    clone.Settings = Settings;
    clone.WeaponOffset = WeaponOffset;
    clone.SlotIndex = SlotIndex;
    clone.CurrentTarget = CurrentTarget;
    clone.Aim = Aim;
    std::copy(std::begin(UpgradeLevels), std::end(UpgradeLevels), clone.UpgradeLevels);
    clone.TotalAmmo = TotalAmmo;
    clone.RemainingAmmo = RemainingAmmo;
    clone.ShotsFired = ShotsFired;
    clone.RoundsCounted = RoundsCounted;
    clone.BankMoney = BankMoney;
    clone.PayoutPool = PayoutPool;
    clone.PayoutCount = PayoutCount;
    std::copy(std::begin(PayoutRange), std::end(PayoutRange), clone.PayoutRange);
    clone.m_pTower = m_pTower;
    clone.m_State = m_State;
    clone.m_Timer = m_Timer;
    clone.m_SubtaskFilter = m_SubtaskFilter;
    clone.m_pDefinition = m_pDefinition;
    // The map owns its modifiers, so the clone gets copies of its own and later changes on one
    // weapon don't reach the other.
    for (const auto& [period, modifier] : m_PeriodicModifiers)
        clone.m_PeriodicModifiers[period] = std::make_unique<CTowerStatModifier>(*modifier);
    // The clone gets a new sprite built on the same compound definition, so the two weapons
    // animate and turn separately.
    if (m_pSprite && m_pSprite->GetCompound())
    {
        auto sprite = std::make_unique<CCompoundSprite>(m_pSprite->GetXY(), m_pSprite->GetCompound(),
                                                        m_pSystemPointers ? m_pSystemPointers->m_pEventManager
                                                                          : nullptr);
        sprite->SetScale(m_pSprite->GetScale());
        clone.SetSprite(std::move(sprite));
        // The launch offset is the definition's (a "LaunchOffset" key wins over the sprite's).
        clone.Settings.LaunchOffset = Settings.LaunchOffset;
        clone.Settings.LaunchAngle = Settings.LaunchAngle;
    }
    // Has to come after m_State and m_Timer are copied, since it overwrites both.
    if (Settings.StartsOnCooldown)
        clone.StartCooldown();
}

CEventManager* CWeapon::GetEventManager() const
{
    return m_pSystemPointers ? m_pSystemPointers->m_pEventManager : nullptr;
}

void CWeapon::SetTower(CBaseTower* tower, bool subscribe)
{
    AttachTower(tower, subscribe);
    if (tower && m_pSystemPointers)
    {
        // Slot 1 uses the second factory and any other slot the first. If that entry is null, the
        // weapon keeps the factory it had.
        const size_t player = tower->m_PlayerSlot == 1 ? 1 : 0;
        if (CWeaponFactory* factory = m_pSystemPointers->m_pWeaponFactory[player])
            m_pFactory = factory;
    }
}

void CWeapon::AttachTower(CBaseTower* tower, bool subscribe)
{
    if (subscribe && GetEventManager())
    {
        CObserver<CRoundStartedEvent>::Subscribe(GetEventManager());
        CObserver<CRoundEndedEvent>::Subscribe(GetEventManager());
        // Read at the moment of subscribing, so Settings must be filled in before the tower is
        // attached; setting the flag later doesn't add the subscription.
        if (Settings.AllowFiringOnlyOnRoundStart)
            CObserver<CTowerSpawnedEvent>::Subscribe(GetEventManager());
    }
    m_pTower = tower;
    // The registration belonged to the previous tower, so the weapon may be announced again for
    // the new one.
    m_ManualWeaponRegistered = false;
}

bool CWeapon::IsRoundRunning() const
{
    return m_pSystemPointers && m_pSystemPointers->m_pRoundManager &&
           m_pSystemPointers->m_pRoundManager->IsRoundRunning();
}

bool CWeapon::IsHeldByTargetMode() const
{
    return m_pTower && (Settings.DisabledOnTargetModes & m_pTower->GetTargetMode()) != 0;
}

CWeaponSlot* CWeapon::FindSlot() const
{
    return m_pTower ? m_pTower->FindWeaponSlot(this) : nullptr;
}

// Worked out from the tower's current modifiers on each call, so a modifier gained during the
// delay changes the delay already running.
float CWeapon::ModifiedFireDelay() const
{
    return m_pTower ? m_pTower->GetModifierStack().ModifyFireDelay(Settings.FireDelayTime)
                    : Settings.FireDelayTime;
}

float CWeapon::ModifiedCooldown() const
{
    if (!m_pTower)
        return Settings.CooldownTime;
    const CModifierStack& stack = m_pTower->GetModifierStack();
    // Hand-fired weapons take the ability cooldown modifiers, the others the ordinary ones.
    return Settings.ManuallyFired ? stack.ModifyAbilityCooldown(Settings.CooldownTime)
                                  : stack.ModifyCooldown(Settings.CooldownTime);
}

bool CWeapon::Process(const GameTime& time)
{
    // Outside a round these weapons stand still completely: the timer stops and the sprite isn't
    // advanced either, so a cooldown resumes where it was.
    if ((Settings.ManuallyFired || Settings.StartsOnCooldown) && !IsRoundRunning())
        return false;
    const float dt = time.deltaSeconds;
    bool fired = false;
    switch (m_State)
    {
    case STATE_FIRING_DELAY:
        m_Timer += dt;
        // Repeated each frame of the delay so that the shot follows a moving target.
        UpdateAim();
        if (m_Timer >= ModifiedFireDelay())
        {
            Fire();
            // Follows even when Fire returned early because of a limit, so the weapon waits out a
            // cooldown instead of trying again on the next frame.
            StartCooldown();
            fired = true;
        }
        break;
    case STATE_COOLDOWN:
        m_Timer += dt;
        // Time past the end is dropped: with a cooldown of 1.0, a timer of 0.98 and a frame of
        // 0.03, the state ends at 1.01 and the next one starts from 0.
        if (ModifiedCooldown() - m_Timer <= 0.0f)
            EndCooldown();
        break;
    // The ready state. Automatic weapons try again every frame until TryFireAt accepts; hand-fired
    // ones wait for a call from outside, and round-end ones for the round-ended event.
    default:
        if (Enabled && !Settings.ManuallyFired && !IsHeldByTargetMode() && !Settings.FiresOnRoundEnd)
            TryFireAt(CurrentTarget);
        break;
    }
    AdvanceSprite(time);
    return fired;
}

void CWeapon::EndCooldown()
{
    // The order matters: TryFireAt runs only if nothing holds the weapon back, and on success it
    // has already entered the firing delay, so SetReady must not follow. Round-end weapons end up
    // ready in every case, because their event handler fires only from that state.
    if (Settings.ManuallyFired || !Enabled || IsHeldByTargetMode() || !TryFireAt(CurrentTarget) ||
        Settings.FiresOnRoundEnd)
        SetReady();
}

void CWeapon::AdvanceSprite(const GameTime& time)
{
    if (!m_pSprite)
        return;
    m_pSprite->Process(time);
    const CAnimationSystem* animation = m_pSprite->GetAnimation();
    // A sprite without an animation system counts as stopped, so the playing flag can't stay set
    // for it.
    const bool stopped = !animation || animation->GetState() == ANIMATION_PAUSED;
    // The flag limits the rewind to once per shot. With DontResetAnimation the sprite keeps its
    // last frame until SetReady rewinds it.
    if (stopped && m_FireAnimationPlaying)
    {
        if (!Settings.DontResetAnimation)
            RewindAnimation();
        m_FireAnimationPlaying = false;
    }
}

void CWeapon::RewindAnimation()
{
    if (m_pSprite)
        SetAnimationTime(*m_pSprite, WeaponAnimationStart, Settings.AnimateChildSprites);
}

void CWeapon::StartFireAnimation()
{
    if (!m_pSprite)
        return;
    if (CAnimationSystem* animation = m_pSprite->GetAnimation())
    {
        // Just short of the end, so that playing once wraps to the start and runs through.
        animation->SetTime(animation->GetLength() - CAnimationSystem::Epsilon, Settings.AnimateChildSprites);
        animation->PlayOnce(Settings.AnimateChildSprites);
    }
    m_FireAnimationPlaying = true;
}

bool CWeapon::TryFireAt(CPuffet* /*target*/)
{
    // A popped target counts as no target even while the pointer is still set.
    const bool noTarget = !CurrentTarget || CurrentTarget->Popped;
    const bool mayFireWithout = Settings.CanFireWithNoTargetsAndRoundInProgress && IsRoundRunning();
    // Refusing leaves the state and timer alone, which is why EndCooldown has to call SetReady
    // itself. The out-of-ammo test passes for a negative TotalAmmo, which means unlimited.
    if ((noTarget && Settings.RequiresTargetToFire && !mayFireWithout) || IsOutOfAmmo())
    {
        if (IsOutOfAmmo() && Settings.DisableSlotWhenOutOfAmmo)
            if (CWeaponSlot* slot = FindSlot())
                slot->SetEnabled(false);
        return false;
    }
    if (m_pTower)
        m_pTower->OnWeaponFiring(FindSlot());
    StartFireAnimation();
    m_State = STATE_FIRING_DELAY;
    m_Timer = 0.0f;
    UpdateAim();
    return true;
}

void CWeapon::UpdateAim()
{
    if (!m_pTower)
        return;
    // Without a target the previous Aim is kept, and FireTask can still shoot along it.
    if (CurrentTarget)
        Aim = CurrentTarget->Position() - m_pTower->GetXY();
    // The whole tower turns with the weapon unless the weapon aims by itself or the player is
    // steering the tower in manual active mode.
    if (m_pTower->m_Properties.RotatesToTarget && !Settings.TargetsIndependently &&
        m_pTower->GetTargetMode() != TargetModeManualActive)
        m_pTower->SetAngle(WeaponHeadingDegrees(Aim) + 90.0f);
}

void CWeapon::StartCooldown()
{
    m_State = STATE_COOLDOWN;
    m_Timer = 0.0f;
    if (m_pTower)
        m_pTower->OnWeaponCooldown(FindSlot());
}

void CWeapon::SetReady()
{
    m_State = STATE_READY;
    m_Timer = 0.0f;
    if (m_pTower)
        m_pTower->OnWeaponReady(FindSlot());
    // Done whatever DontResetAnimation says, so a ready weapon shows its starting frame.
    RewindAnimation();
    m_FireAnimationPlaying = false;
}

void CWeapon::RegisterManualWeapon()
{
    // Repeated calls send the event once per registration, and towers created by a task never
    // announce their weapons.
    if (!m_pTower || m_pTower->m_CreatedByTask || !Settings.ManuallyFired || m_ManualWeaponRegistered)
        return;
    if (CEventManager* events = GetEventManager())
        events->SendEvent(new CTowerAddedManualWeaponEvent(m_pTower, this));
    m_ManualWeaponRegistered = true;
}

void CWeapon::Fire()
{
    // Both limits are checked before any counter moves, so a refused shot costs no ammo. A limit
    // of 2 refuses while two tasks are live, 0 refuses every shot and a negative value turns the
    // limit off.
    if (Settings.TaskLimit >= 0 && GetLiveTasks().size() >= static_cast<size_t>(Settings.TaskLimit))
        return;
    if (Settings.MaxShots != 0 && ShotsFired >= Settings.MaxShots)
        return;
    if (!m_pTower)
    {
        SKY_LOG("CWeapon::Fire: weapon type %u has no tower to fire from", Settings.WeaponType);
        return;
    }
    // A shot's task tree, and what its tasks start as they are fired, take the blocks the finished
    // tasks left in the task manager's pool.
    CWeaponTaskManager* manager = m_pSystemPointers ? m_pSystemPointers->m_pWeaponTaskManager : nullptr;
    // Must remain a named local: the pool is meant to serve both the creation of the tasks and
    // their firing below.
    const CBlockPool::CUse pooled(manager ? &manager->GetPool() : nullptr);
    // A copy, so the periodic modifiers added next affect this shot and not the tower.
    CModifierStack stack = m_pTower->GetModifierStack();
    // Tested before ShotsFired goes up: period 3 matches counts 0, 3 and 6, which are the first,
    // fourth and seventh shots. Period 0 means the first shot only, and handling it apart avoids a
    // division by zero.
    for (const auto& [period, modifier] : m_PeriodicModifiers)
        if (period == 0 ? ShotsFired == 0 : ShotsFired % period == 0)
            stack.AddModifier(*modifier, 0);
    ++ShotsFired;
    // Unlimited weapons normally hold 0 here, and the test keeps them from going below it.
    if (RemainingAmmo > 0)
        --RemainingAmmo;
    std::vector<std::unique_ptr<CWeaponTask>> tasks;
    if (m_pFactory)
        tasks = m_pFactory->CreateWeaponTasks(*this);
    if (Settings.ManuallyFired)
        if (CEventManager* events = GetEventManager())
            events->SendEvent(new SFiredSpecialAbilityEvent(Settings.WeaponType));
    for (std::unique_ptr<CWeaponTask>& task : tasks)
        FireTask(std::move(task), stack);
}

void CWeapon::FireTask(std::unique_ptr<CWeaponTask> owned, const CModifierStack& stack)
{
    // The tower must be set, as it is used without a check; Fire returns earlier when there is
    // none.
    CBaseTower& tower = *m_pTower;
    CWeaponTask* task = owned.get();
    task->SetWeapon(this);
    task->SetTower(m_pTower);
    // The weapon's own camo setting, if given, replaces the tower's. The shot's stack then has the
    // last word, so a periodic modifier can change the answer for a single shot.
    const bool camo = Settings.CanSelfTargetCamoSet
                          ? Settings.CanSelfTargetCamo
                          : tower.GetModifierStack().CanTargetCamo(tower.m_Properties.CanTargetCamo);
    task->m_ModifierStack = stack;
    task->SetCanTargetCamo(task->m_ModifierStack.CanTargetCamo(camo));
    // The manager owns the task from here; without one it lives only through this shot.
    if (m_pSystemPointers && m_pSystemPointers->m_pWeaponTaskManager)
        m_pSystemPointers->m_pWeaponTaskManager->Add(owned.release());
    CVec2 origin = tower.GetFirePosition();
    CVec2 direction;
    const bool fromTarget = tower.m_Properties.TargetIsWeaponOrigin || Settings.ForceTargetWeaponOrigin;
    const bool mortar =
        tower.m_TowerType == TowerType::MortarTower && (tower.GetTargetMode() & MortarTargetModes) != 0;
    // The branches are in order of priority: forward firing ignores targets, a manual mode ignores
    // the current target, and the stored aim comes last.
    if (Settings.ForwardFiring)
        direction = CVec2::FromAngle(tower.GetAngle() - 90.0f, 1.0f);
    else if (tower.GetTargetMode() == TargetModeManualActive ||
             tower.GetTargetMode() == TargetModeManualPassive)
    {
        direction = tower.m_TargetPosition - tower.GetXY();
        if (fromTarget)
            origin = tower.m_TargetPosition;
    }
    else if (CurrentTarget)
    {
        if (fromTarget)
            origin = CurrentTarget->Position();
        direction = CurrentTarget->Position() - tower.GetFirePosition();
        // Remembers the spot so that a mortar without a target keeps shelling the last place it
        // aimed at, through GetAimPoint below.
        if (mortar)
            tower.SetAimPoint(CurrentTarget->Position().x, CurrentTarget->Position().y);
    }
    else if (fromTarget && Settings.ManuallyFired)
    {
        // A hand-fired weapon without a target acts where its tower was last turned to.
        direction = tower.m_TargetPosition - tower.GetXY();
        origin = tower.m_TargetPosition;
    }
    else
        direction = mortar ? tower.GetAimPoint() - tower.GetXY() : Aim;
    // A launch offset replaces whatever origin was chosen above, the target's position included.
    // The direction to a live pointer target is then taken again from the new origin, so that the
    // shot's line still passes through the target.
    if (Settings.LaunchOffset != CVec2() && m_pSprite)
    {
        origin = GetLaunchPosition();
        if (CurrentTarget)
        {
            direction = CurrentTarget->Position() - origin;
            // Draw turns an independently aiming sprite by Aim, so the sprite lines up with the
            // shot just fired.
            if (Settings.TargetsIndependently)
                Aim = direction;
        }
    }
    // Comes last because the task needs its weapon, tower, modifiers and camo setting in place
    // before it starts.
    task->FireAt(CurrentTarget, origin, direction);
}

void CWeapon::GetTasksOfType(uint32_t taskType, std::vector<CWeaponTask*>& out) const
{
    for (CWeaponTask* task : GetLiveTasks())
        if (task->m_TaskType == taskType)
            out.push_back(task);
}

void CWeapon::EnableSubtask(uint32_t index)
{
    // Builds the same exclusion from the index as DisableSubtask does, so that the rule added
    // there can be matched.
    m_SubtaskFilter.RemoveRule(CTargetingFilter::FLAG_RULES, CEnabledSubtaskFilter::Exclusion(index));
}

void CWeapon::DisableSubtask(uint32_t index)
{
    m_SubtaskFilter.AddRule(CTargetingFilter::FLAG_RULES, CEnabledSubtaskFilter::Exclusion(index));
}

void CWeapon::SetPeriodicModifier(uint32_t period, const CTowerStatModifier& modifier)
{
    // One modifier per period: setting the same period again replaces the earlier one.
    m_PeriodicModifiers[period] = std::make_unique<CTowerStatModifier>(modifier);
}

void CWeapon::AddMoney(uint32_t amount)
{
    // Added in 64 bits so the cap sees the true sum: 4294967290 + 10 would wrap to 4 in 32 bits. A
    // MaxMoney of 0 keeps the bank empty.
    BankMoney = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(BankMoney) + amount, Settings.MaxMoney));
}

// Takes one payout out of PayoutPool. With a positive PayoutCount the pool is split into that many
// shares; otherwise the amount is random within PayoutRange. Either way the pool is the ceiling,
// so an empty pool pays 0.
uint32_t CWeapon::TakePayout()
{
    // Drawn even when the pool is being split, so every payout moves the tower's random sequence
    // on by at least one.
    const uint32_t draw = m_pTower ? m_pTower->NextRandom() : 0;
    // Scales by 2 to the power -31: a draw of 1073741824 gives 0.5, and a range of 20 to 40 then
    // gives 30.
    const float unit = static_cast<float>(draw) * 0x1p-31f;
    const float value = PayoutRange[0] + (PayoutRange[1] - PayoutRange[0]) * unit;
    uint32_t amount = 0;
    if (PayoutCount < 1)
        amount = SaturatingTruncate<uint32_t>(value);
    else if (PayoutCount == 1)
    {
        // The last share takes everything left, so rounding and jitter in the earlier shares never
        // change the total.
        amount = PayoutPool;
        PayoutCount = 0;
    }
    else
    {
        const uint32_t jitter = m_pTower ? m_pTower->NextRandom() % PayoutJitter : 0;
        // With a pool of 100, a count of 3 and a jitter of 2 this pays 33 + 2 = 35, leaving 65 for
        // two more shares.
        amount = PayoutPool / static_cast<uint32_t>(PayoutCount) + jitter;
        --PayoutCount;
    }
    // Jitter can exceed a small pool: 3 split in two with a jitter of 4 asks for 5 and gets 3.
    // Without the cap the subtraction below would wrap around.
    amount = std::min(amount, PayoutPool);
    PayoutPool -= amount;
    return amount;
}

void CWeapon::GiveMoney()
{
    if (BankMoney == 0)
        return;
    if (CEventManager* events = GetEventManager())
        events->SendEvent(new CGiveMoneyEvent(BankMoney, m_pTower ? m_pTower->m_TowerType : 0, true));
    // Cleared after the event has been built from the amount, so the same money isn't paid twice.
    BankMoney = 0;
}

CVec2 CWeapon::GetLaunchPosition() const
{
    // The launch angle is in radians and the sprite's in degrees, hence the conversion. An offset
    // of (0, -10) has angle 4.712 and length 10; with the sprite turned by 90 degrees it points to
    // (10, 0) from the tower.
    float angle = Settings.LaunchAngle;
    if (m_pSprite)
        angle += MathHelper::DegToRad(m_pSprite->GetAngle());
    const CVec2 base = m_pTower ? m_pTower->GetXY() : CVec2();
    const float length = Settings.LaunchOffset.Length();
    return base + CVec2(std::cos(angle), std::sin(angle)) * length;
}

void CWeapon::SetSprite(std::unique_ptr<CCompoundSprite> sprite)
{
    m_pSprite = std::move(sprite);
    // A null sprite only removes the old one and leaves the launch settings as they were.
    if (!m_pSprite)
        return;
    SetAnimationTime(*m_pSprite, WeaponAnimationStart, Settings.AnimateChildSprites);
    // Reset first so that a sprite without a fire position doesn't inherit the previous sprite's.
    // A launch offset given elsewhere must therefore be set after this call, as CopyTo does.
    Settings.LaunchOffset = CVec2();
    Settings.LaunchAngle = 0.0f;
    if (const CStageObject* firePosition = FindFirePositionObject(*m_pSprite))
    {
        Settings.LaunchOffset = firePosition->position;
        Settings.LaunchAngle = LaunchAngleOf(firePosition->position);
    }
}

float CWeapon::LaunchAngleOf(const CVec2& offset)
{
    float angle = std::atan2(offset.y, offset.x);
    // For (0, -10), atan2 gives -1.571, which becomes 4.712.
    if (angle < 0.0f)
        angle += TwoPi;
    return angle;
}

void CWeapon::RestartOnRoundStart(float roundDuration)
{
    RemainingAmmo = TotalAmmo;
    // Shots spread over the round; a weapon without a count keeps its own cooldown.
    if (TotalAmmo >= 1)
        Settings.CooldownTime = roundDuration > 0.0f ? roundDuration / static_cast<float>(TotalAmmo) : 0.0f;
    // The first shot comes after one full cooldown, not at the moment the round starts.
    StartCooldown();
}

void CWeapon::HandleEvent(CRoundStartedEvent* event, bool& /*consumed*/)
{
    if (Settings.AllowFiringOnlyOnRoundStart)
        RestartOnRoundStart(event->Duration);
}

void CWeapon::HandleEvent(CTowerSpawnedEvent* event, bool& /*consumed*/)
{
    // Covers a tower placed while a round is running, which missed the round-started event. The
    // event arrives for other towers too, hence the comparison. IsRoundRunning has already checked
    // both pointers used below.
    if (Settings.AllowFiringOnlyOnRoundStart && IsRoundRunning() && event->Tower == m_pTower)
        RestartOnRoundStart(m_pSystemPointers->m_pRoundManager->GetRoundDuration());
}

void CWeapon::HandleEvent(CRoundEndedEvent* /*event*/, bool& /*consumed*/)
{
    // The multiplier is the whole factor, not the added part: 1.5 turns 200 into 300, 1 keeps the
    // bank as it is, and the default of 0 empties it.
    const float interest = Settings.InterestMultiplier * static_cast<float>(BankMoney);
    BankMoney = std::min(Settings.MaxMoney, SaturatingTruncate<uint32_t>(interest));
    // Drops the pointer so that no target is carried over into the next round.
    CurrentTarget = nullptr;
    if (!Settings.FiresOnRoundEnd || !Enabled || m_State != STATE_READY)
        return;
    ++RoundsCounted;
    // With a value of 3 two round ends only count and the third one fires; 0 and 1 both fire at
    // every round end.
    if (RoundsCounted < Settings.RoundsBetweenShots)
        return;
    TryFireAt(nullptr);
    // TryFireAt may have refused. If it accepted, the shot goes out at once instead of waiting for
    // Process to run the firing delay.
    if (m_State == STATE_FIRING_DELAY)
    {
        Fire();
        StartCooldown();
    }
    RoundsCounted = 0;
}

void CWeapon::Draw()
{
    if (!m_pSprite)
        return;
    const CVec2 towerPosition = m_pTower ? m_pTower->GetXY() : CVec2();
    m_pSprite->SetXY(towerPosition + WeaponOffset);
    if (Settings.RotatesToTarget)
    {
        // The sprite follows its own aim only while all of these hold; otherwise it copies the
        // tower's angle.
        if (Settings.TargetsIndependently && CurrentTarget && Settings.ShowRange)
            m_pSprite->SetAngle(WeaponHeadingDegrees(Aim) + 90.0f);
        else if (m_pTower)
            m_pSprite->SetAngle(m_pTower->GetAngle());
    }
    const CAnimationSystem* animation = m_pSprite->GetAnimation();
    const bool paused = animation && animation->GetState() == ANIMATION_PAUSED;
    // Waits for the animation to pause, so the last shot's animation plays out before an empty
    // weapon disappears. Weapons without a shot count are never hidden here.
    if (!Settings.DrawWhenOutOfAmmo && paused && TotalAmmo >= 1 && RemainingAmmo == 0)
        return;
    m_pSprite->Draw(true);
}

void CWeapon::DrawRange()
{
    if (!m_pTower || !m_pTower->m_ShowRange || Settings.ManuallyFired)
        return;
    // Draws the range with the tower's modifiers applied, so the circle grows or shrinks with
    // them.
    m_pTower->DrawRangeCircle(m_pTower->GetModifierStack().ModifyTargetRange(Settings.TargetRange));
}
