/*
 * Carries a projectile across the map and turns its hits into sub-tasks. FireAt settles the
 * persist count, direction and display, subscribes to the events the settings ask for, prepares
 * the sub-tasks and starts the movement, so it has to come before the first Process. Process then
 * lets the puffet manager look for hits before it moves, turns and ages the projectile. Hits come
 * back through OnCollision, which fires clones of the prepared sub-tasks and spends persists,
 * while Terminate can launch a last set of tasks.
 */
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"

#include "Events/EventManager.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Objects/PopEffectPool.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float RadiusWithoutFrame = 5.0f;
constexpr float RandomRange = 2147483648.0f; // 2^31: the tower generator's values lie below it
constexpr float AnimationEndMargin = 0.01f;
constexpr float DisplayAngleOffset = 90.0f; // the graphics point up; a direction of angle 0 points right
constexpr float SparkAngleOffset = 270.0f;

// Incremented before use, so the first id handed out is 1.
int32_t ProjectileIDCounter = 0;

bool IsLeadLike(uint32_t puffetType)
{
    return puffetType == PuffetType::Lead || puffetType == PuffetType::Golden;
}
} // namespace

// Negative angles are moved up by a full turn, so -90 becomes 270.
float HeadingDegrees(CVec2 direction)
{
    const float degrees = CVec2::GetAngle(direction.x, direction.y);
    return degrees < 0.0f ? degrees + 360.0f : degrees;
}

CProjectile::CProjectile(CWeaponFactory* factory, SSpriteInfo* frame, float x, float y)
    : CWeaponTask(factory), m_ProjectileID(NextProjectileID())
{
    SetXY(x, y);
    SetDisplay(std::make_unique<CSprite>(frame, false, 0.0f, 0.0f));
    // Half the frame's height, so a frame 40 high gives a radius of 20. The compound constructor
    // sets no radius and keeps the default of the settings.
    m_Settings.Radius = frame ? frame->frameHeight * 0.5f : RadiusWithoutFrame;
}

CProjectile::CProjectile(CWeaponFactory* factory, SCompoundSprite* compound, float x, float y)
    : CWeaponTask(factory), m_ProjectileID(NextProjectileID())
{
    SetXY(x, y);
    SetDisplay(std::make_unique<CCompoundSprite>(CVec2(), compound, nullptr));
}

// The observer bases are built anew, so a copy hears no events until its own FireAt subscribes it.
// Members not listed here, such as the hit list and elapsed time, start from their defaults.
CProjectile::CProjectile(const CProjectile& source)
    : CWeaponTask(source), CObserver<CRoundEndedEvent>(), CObserver<CTowerRemovedEvent>(),
      m_Settings(source.m_Settings), m_ProjectileID(NextProjectileID()),
      m_LastPosition(source.m_LastPosition), m_Direction(source.m_Direction),
      m_PastCutOff(source.m_PastCutOff)
{
    SetXY(source.GetXY());
    // The display is owned by one projectile alone, so the copy builds its own from the same
    // compound definition or frame.
    if (const CCompoundSprite* compound = source.CompoundDisplay())
        SetDisplay(std::make_unique<CCompoundSprite>(CVec2(), compound->GetCompound(), nullptr));
    else
        SetDisplay(std::make_unique<CSprite>(source.m_pDisplay ? source.m_pDisplay->GetSpriteInfo() : nullptr,
                                             false, 0.0f, 0.0f));
}

CProjectile::~CProjectile() = default;

int32_t CProjectile::NextProjectileID()
{
    return ++ProjectileIDCounter;
}

std::unique_ptr<CWeaponTask> CProjectile::Clone() const
{
    return std::make_unique<CProjectile>(*this);
}

CCompoundSprite* CProjectile::CompoundDisplay() const
{
    if (!m_pDisplay || m_pDisplay->GetSpriteKind() != SPRITE_KIND_COMPOUND)
        return nullptr;
    return static_cast<CCompoundSprite*>(m_pDisplay.get());
}

void CProjectile::SetDisplay(std::unique_ptr<CSprite> display)
{
    // This destroys the previous display, so a pointer obtained earlier from GetDisplay() must not
    // be used afterwards.
    m_pDisplay = std::move(display);
    AddChild(m_pDisplay.get());
}

void CProjectile::ReplaceDisplay(std::unique_ptr<CSprite> display)
{
    // Read first, because SetDisplay destroys the sprite that holds the angle.
    const float angle = m_pDisplay ? m_pDisplay->GetAngle() : 0.0f;
    SetDisplay(std::move(display));
    if (!m_Settings.HasFixedAngle)
        m_pDisplay->SetAngle(angle);
}

void CProjectile::SetSpriteGraphic(SSpriteInfo* frame)
{
    if (m_pDisplay && !CompoundDisplay())
        m_pDisplay->SetSpriteInfo(frame, true);
    else
        ReplaceDisplay(std::make_unique<CSprite>(frame, false, 0.0f, 0.0f));
}

void CProjectile::SetCompoundGraphic(SCompoundSprite* compound)
{
    if (CCompoundSprite* display = CompoundDisplay())
        display->SetCompound(compound, true, true);
    else
        ReplaceDisplay(std::make_unique<CCompoundSprite>(CVec2(), compound, nullptr));
}

void CProjectile::SetDirection(CVec2 direction)
{
    // Stored with unit length, or as zero for a zero vector. FireAt, in contrast, stores the
    // direction as it was passed.
    m_Direction = direction.GetUnitOrZero();
}

uint32_t CProjectile::NextTowerRandom() const
{
    CBaseTower* tower = GetTower();
    // Without a tower the result is 0, so a random orientation then comes out as angle 0.
    return tower ? tower->NextRandom() : 0;
}

void CProjectile::FireAt(CPuffet* target, CVec2 position, CVec2 direction)
{
    m_pTarget = target;
    // Unlimited and forced counts stay as defined. For others the popping power is applied first
    // and the double-pierce chance works on its result. The count is overwritten in place, so
    // firing the same object again would apply the modifiers again.
    if (m_Settings.PersistCount != -1 && !m_Settings.ForcePersists)
    {
        const uint32_t popping =
            m_ModifierStack.ModifyPoppingPower(static_cast<float>(m_Settings.PersistCount));
        m_Settings.PersistCount =
            static_cast<int32_t>(m_ModifierStack.ApplyDoublePierceChance(static_cast<float>(popping)));
    }
    if (CEventManager* events = GetSystemPointers() ? GetSystemPointers()->m_pEventManager : nullptr)
    {
        if (m_Settings.RemoveOnRoundEnd || m_Settings.GrowsOnRoundEnd)
            CObserver<CRoundEndedEvent>::Subscribe(events);
        if (m_Settings.TerminateOnTowerRemoved)
            CObserver<CTowerRemovedEvent>::Subscribe(events);
    }
    SetXY(position);
    m_LastPosition = position;
    m_Direction = direction;
    // The spread has to be applied before the display and the movement start, since both take
    // their heading from m_Direction.
    if (m_Settings.HasSpread)
        ApplySpread();
    if (m_pDisplay)
        StartDisplay();
    // Made once per shot; each hit clones this set, so the prepared tasks themselves are never
    // launched.
    if (m_Settings.CollisionTaskIndices.empty())
        m_PreparedSubTasks = MakeChildTasks(*this);
    else
        m_PreparedSubTasks = CreateListedSubTasks(m_Settings.CollisionTaskIndices);
    if (CWeaponTaskMovement* movement = GetMovement())
        movement->Start(this, target, position, m_Direction);
    // Scales the generator's value to a full turn: 2^30 divided by 2^31 is 0.5, which gives 180
    // degrees.
    if (m_Settings.HasRandomOrientation && m_pDisplay)
        m_pDisplay->SetAngle(static_cast<float>(NextTowerRandom()) / RandomRange * 360.0f);
}

// The spread needs the tower's generator; without a tower the projectile flies unspread.
void CProjectile::ApplySpread()
{
    if (!GetTower())
    {
        const CWeapon* weapon = GetWeapon();
        if (weapon)
            CLogger::GetInstance()->LogWithLocation(
                __FILE__, "virtual void CProjectile::FireAt(CPuffet *, CVec2, CVec2)", __LINE__,
                "BaseTower is NULL, weapon type %d", static_cast<int32_t>(weapon->Settings.WeaponType));
        else
            CLogger::GetInstance()->LogWithLocation(
                __FILE__, "virtual void CProjectile::FireAt(CPuffet *, CVec2, CVec2)", __LINE__,
                "Weapon is NULL");
        return;
    }
    // With r from 0 up to but not including 1, the offset runs from minus half to plus half of the
    // spread angle. For a spread of 20 degrees and r = 0.75 the shot turns by 0.25 * 20 = 5
    // degrees. The new direction has length 1.
    const float r = static_cast<float>(NextTowerRandom()) / RandomRange;
    m_Direction = CVec2::FromAngle(HeadingDegrees(m_Direction) + (r - 0.5f) * m_Settings.SpreadAngle, 1.0f);
}

void CProjectile::TurnToDirection()
{
    SetAngle(HeadingDegrees(m_Direction) + DisplayAngleOffset);
}

void CProjectile::StartDisplay()
{
    if (!m_Settings.HasFixedAngle)
        TurnToDirection();
    CCompoundSprite* compound = CompoundDisplay();
    if (!compound)
        return;
    if (CAnimationSystem* animation = compound->GetAnimation())
    {
        // A single run stops just short of the end: an animation of length 1.0 plays to 0.99.
        if (m_Settings.LoopAnimation)
            animation->PlayLooping(false);
        else
            animation->PlayTo(animation->GetLength() - AnimationEndMargin);
    }
    // Nested compounds loop even when the outer animation plays only once.
    for (CCompoundSprite* nested : compound->GetNestedCompounds())
        if (CAnimationSystem* animation = nested->GetAnimation())
            animation->PlayLooping(false);
}

void CProjectile::Process(const GameTime& time)
{
    // The target is a raw pointer, so it is dropped here before the collision, movement or
    // terminate tasks of this frame can use it.
    if (m_pTarget && (m_pTarget->Popped || m_pTarget->Removed))
        m_pTarget = nullptr;
    // Collisions are tested before the move, while m_LastPosition still holds the start of the
    // previous step. A projectile that went from 10 to 20 last frame is tested with last position
    // 10 and current position 20. Updating m_LastPosition earlier would shrink that stretch to a
    // point.
    if (CPuffetManager* puffets = GetSystemPointers() ? GetSystemPointers()->m_pPuffetManager : nullptr)
        puffets->CollideProjectile(this);
    m_LastPosition = GetXY();
    if (CWeaponTaskMovement* movement = GetMovement())
        movement->Process(time);
    if (m_pDisplay)
        UpdateDisplay(time);
    if (m_Settings.HasLimitedDuration)
    {
        // The limit is worked out again each frame, so it follows the modifier stack as it stands
        // now. The projectile ends only once the elapsed time exceeds it.
        m_Elapsed += time.deltaSeconds;
        if (m_Elapsed > m_ModifierStack.ModifyProjectileLifetime(m_Settings.LimitedDuration))
            Terminate();
    }
}

void CProjectile::UpdateDisplay(const GameTime& time)
{
    if (!m_Settings.HasFixedAngle)
    {
        // The task itself follows the flight direction, while the spin is added to the display's
        // own angle. The remainder keeps that angle below a full turn: 350 plus 180 degrees per
        // second for 0.1 s is 368, which becomes 8.
        TurnToDirection();
        if (!m_Settings.HasRandomOrientation && m_Settings.SpinRate != 0.0f)
            m_pDisplay->SetAngle(
                std::fmod(m_pDisplay->GetAngle() + m_Settings.SpinRate * time.deltaSeconds, 360.0f));
    }
    // With pierce graphics the animation does not run with time; the hits left choose the moment
    // it shows.
    if (m_Settings.PierceGraphics.empty())
        m_pDisplay->Process(time);
    else if (CCompoundSprite* compound = CompoundDisplay())
        compound->SetAnimationTime(GetGraphicTimeForPierce(m_Settings.PersistCount));
}

float CProjectile::GetGraphicTimeForPierce(int32_t persists) const
{
    const std::map<int32_t, float>& graphics = m_Settings.PierceGraphics;
    if (graphics.empty())
        return 0.0f;
    // Picks the entry with the largest key not above the count, or the first entry when all keys
    // are larger. With keys 1, 3 and 5, a count of 4 finds 5 as the next key and steps back to 3,
    // while a count of 0 uses the entry for 1.
    auto above = graphics.upper_bound(persists);
    return above == graphics.begin() ? above->second : std::prev(above)->second;
}

bool CProjectile::HasHit(const CPuffet& puffet) const
{
    // Comparing ancestors as well keeps a projectile from counting a puffet that came out of one
    // it has already hit.
    for (const int32_t id : m_HitList)
    {
        const auto hit = static_cast<uint32_t>(id);
        if (hit == puffet.GetId() || puffet.AncestorIds.Contains(hit))
            return true;
    }
    return false;
}

void CProjectile::OnCollision(CPuffet* puffet)
{
    if (!puffet || !CanHit())
        return;
    // The sub-tasks are fired before the count is spent, so the last hit still delivers them.
    const bool blocked = FirePreparedSubTasks(*puffet);
    // An unlimited count of -1 skips this block, so a blocked hit neither stops such a projectile
    // nor plays a reaction.
    if (m_Settings.PersistCount > 0)
    {
        --m_Settings.PersistCount;
        // A blocked hit uses up all that is left: a count of 3 becomes 2 and then 0, and the check
        // below ends the projectile if zero persists terminate it.
        if (blocked)
        {
            m_Settings.PersistCount = 0;
            ReactToBlockedHit(*puffet);
        }
        if (m_Settings.PersistCount <= 0 && m_Settings.TerminateOnZeroPersists)
            Terminate();
    }
    // Only a projectile that flies on needs to remember the hit.
    if (!IsTerminated() && CollidesOnce() && puffet->GetType() >= PuffetType::VAZI)
        AddHitPuffet(static_cast<int32_t>(puffet->GetId()));
    // The movement is told of the hit even when the projectile has just ended.
    if (CWeaponTaskMovement* movement = GetMovement())
        movement->ResetTarget(puffet);
}

bool CProjectile::FirePreparedSubTasks(CPuffet& puffet)
{
    bool blocked = false;
    const bool managed = GetSystemPointers() && GetSystemPointers()->m_pWeaponTaskManager;
    for (const std::unique_ptr<CWeaponTask>& prepared : m_PreparedSubTasks)
    {
        std::unique_ptr<CWeaponTask> clone = prepared->Clone();
        // The task manager keeps the fired clone until its next pass; without one it is dropped.
        const CWeaponTask* fired = clone.get();
        LaunchChildTask(*this, std::move(clone), &puffet, GetXY(), m_Direction);
        // The manager check must come first: without a manager the clone is already gone and the
        // pointer must not be read. The loop carries on after a blocked task, so the remaining
        // sub-tasks are fired too.
        if (managed && IsBlocked(*fired, puffet))
            blocked = true;
    }
    return blocked;
}

// Only damage counts: a hit whose damage the puffet ignores stops a projectile on lead-like
// puffets and on frozen ones, unless the damage is Juggernaut.
bool CProjectile::IsBlocked(const CWeaponTask& fired, const CPuffet& puffet)
{
    if (fired.m_TaskType != TaskType::Damage)
        return false;
    const uint32_t damage = fired.GetDamageTypes();
    // Both values are bit masks, and one shared bit is enough for the damage to count as ignored:
    // damage bits 0110 against immunity 0100 leave 0100, so the check goes on to the puffet's
    // type.
    if ((damage & DamageType::Juggernaut) != 0 || (damage & puffet.DamageImmunity) == 0)
        return false;
    const uint32_t type = puffet.GetType();
    return IsLeadLike(type) || type == PuffetType::Raruzerizev || puffet.HasStatusEffect(StatusEffect::Ice);
}

void CProjectile::ReactToBlockedHit(CPuffet& puffet)
{
    CGameSystemPointers* pointers = GetSystemPointers();
    // IsBlocked lets through only lead-like puffets, Raruzerizev and frozen ones, so the final
    // branch stands for ice. The type is tested first, so a frozen lead-like puffet gives the
    // metal reaction.
    const uint32_t type = puffet.GetType();
    if (IsLeadLike(type))
    {
        C_GameSFXManager::GetInstance()->PlayCue(SoundCue::METAL_HIT);
        if (CPuffetManager* puffets = pointers ? pointers->m_pPuffetManager : nullptr)
            if (CPopEffectPool* effects = puffets->GetPopEffects())
                effects->AddLeadSpark(puffet.Position());
    }
    else if (type == PuffetType::Raruzerizev)
    {
        if (CEventManager* events = pointers ? pointers->m_pEventManager : nullptr)
            events->SendEvent(CPuffetSparkEvent(&puffet, GetXY(), GetAngle() - SparkAngleOffset));
    }
    else
        C_GameSFXManager::GetInstance()->PlayCue(SoundCue::FROZEN_HIT);
}

void CProjectile::FireFresh(std::vector<std::unique_ptr<CWeaponTask>> tasks, CPuffet* target)
{
    // Each task is handed over by move and starts from the projectile's present position and
    // direction; the target may be null.
    for (std::unique_ptr<CWeaponTask>& task : tasks)
        LaunchChildTask(*this, std::move(task), target, GetXY(), m_Direction);
}

std::vector<std::unique_ptr<CWeaponTask>>
CProjectile::CreateListedSubTasks(const std::vector<int32_t>& indices) const
{
    CWeaponFactory* factory = GetWeaponFactory();
    if (!factory)
        return {};
    // One bit per listed child: indices 0 and 2 give the mask 5. Indices wrap at 64, so 3 and 67
    // share a bit.
    uint64_t mask = 0;
    for (const int32_t index : indices)
        mask |= uint64_t(1) << (static_cast<uint32_t>(index) % 64);
    // The rule goes on a copy, which leaves the projectile's own filter unchanged for later calls.
    CEnabledSubtaskFilter listed = m_SubtaskFilter;
    listed.AddRule(CTargetingFilter::FLAG_RULES, {1, mask, 0});
    return factory->CreateSubTasks(*this, &listed);
}

void CProjectile::Terminate()
{
    if (IsTerminated())
        return;
    // Marked first: a terminate task that leads back here finds the projectile already done.
    CWeaponTask::Terminate();
    // With the zero-persists condition set, the count must be exactly 0: a projectile that ends
    // with hits left, or with an unlimited count of -1, launches none of these tasks.
    if (!m_Settings.TerminateTaskIndices.empty() &&
        (!m_Settings.OnlyFireTerminateTasksOnZeroPersists || m_Settings.PersistCount == 0))
        FireFresh(CreateListedSubTasks(m_Settings.TerminateTaskIndices), m_pTarget);
}

void CProjectile::OnMovementRestart()
{
    m_ProjectileID = NextProjectileID();
}

void CProjectile::OnMovementEnd()
{
    // A projectile that never collides has no hit to deliver its payload, so it is fired here. The
    // movement's end does not terminate the projectile; it sets the flag that lets one waiting for
    // its cut-off start to hit.
    if ((m_Settings.CollisionType & CollisionNone) != 0)
        FireFresh(MakeChildTasks(*this), m_pTarget);
    m_PastCutOff = true;
}

bool CProjectile::IsVuraravoriGame() const
{
    const CGameSystemPointers* pointers = GetSystemPointers();
    return pointers && pointers->m_pGameProfile &&
           pointers->m_pGameProfile->m_Mode == CGameProfile::Vuraravori;
}

void CProjectile::HandleEvent(CRoundEndedEvent* /*event*/, bool& /*consumed*/)
{
    // An unlimited count would wrap to a small one.
    if (m_Settings.GrowsOnRoundEnd && m_Settings.PersistCount >= 0)
        m_Settings.PersistCount = static_cast<int32_t>(std::min(
            static_cast<uint32_t>(m_Settings.PersistCount) + m_Settings.AmountToGrow, m_Settings.MaxGrowth));
    // Tested after the growth, so a count of 0 that grows by 2 under a maximum of 5 becomes 2 and
    // is not spent. In a Vuraravori game the projectile stays in either case.
    const bool spent = m_Settings.PersistCount <= 0 && m_Settings.TerminateOnZeroPersists;
    if ((spent || m_Settings.RemoveOnRoundEnd) && !IsVuraravoriGame())
        Terminate();
}

void CProjectile::HandleEvent(CTowerRemovedEvent* event, bool& /*consumed*/)
{
    // The null check matters: a projectile without a tower would otherwise match an event without
    // one.
    if (m_Settings.TerminateOnTowerRemoved && event->Tower && event->Tower == GetTower())
        Terminate();
}

void CProjectile::DrawTask()
{
    UpdateMatrix(false);
    if (CCompoundSprite* compound = CompoundDisplay())
    {
        // A display with no compound definition or no frame has nothing to draw and is skipped.
        if (compound->GetCompound())
            compound->Draw(true);
    }
    else if (m_pDisplay && m_pDisplay->GetSpriteInfo())
        m_pDisplay->Draw(false);
}
