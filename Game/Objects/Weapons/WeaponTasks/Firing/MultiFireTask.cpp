/*
 * Launches clones of the child tasks over a spread of angles. FireAt settles the shot count,
 * builds the children and fires the first burst, either everything or a single shot; with a delay,
 * Process fires the rest one at a time, and it ends the task once ShotsLeft is 0. Both go through
 * FireBurst, where CurrentAngle, in degrees, carries over from one launch to the next. ShotsLeft
 * is used up by firing, so a spent task has no shots of its own left for a second FireAt.
 */
#include "Game/Objects/Weapons/WeaponTasks/Firing/MultiFireTask.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/DefinitionLimits.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"
#include "Math/MathHelper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr float MultiFireTwoPi = 2.0f * std::numbers::pi_v<float>;

// fmod keeps the sign of its input, so a negative remainder gets one more turn: -pi/2 becomes
// 3pi/2.
float MultiFireRadiansIntoTurn(float radians)
{
    radians = std::fmod(radians, MultiFireTwoPi);
    return radians < 0.0f ? radians + MultiFireTwoPi : radians;
}

float MultiFireDegrees(float radians)
{
    return radians * 180.0f / std::numbers::pi_v<float>;
}

// The angle from one point to another in degrees, in [0, 360).
float MultiFireBearing(CVec2 from, CVec2 to)
{
    return MultiFireDegrees(MultiFireRadiansIntoTurn(std::atan2(to.y - from.y, to.x - from.x)));
}

float MultiFireNumber(const json_spirit::mValue& value)
{
    if (value.type() == json_spirit::int_type)
        return static_cast<float>(value.get_int64());
    if (value.type() == json_spirit::real_type)
        return static_cast<float>(value.get_real());
    throw JSON_IncompatibleTypeException("Offsets", "number");
}
} // namespace

// m_Children is left out because its unique pointers cannot be copied; FireAt builds it. The other
// fields are named one by one, so a new one must be added here or clones start with its default.
CMultiFireTask::CMultiFireTask(const CMultiFireTask& source)
    : CWeaponTask(source), CurrentAngle(source.CurrentAngle), AngleIncrement(source.AngleIncrement),
      ShotsLeft(source.ShotsLeft), ShotDelay(source.ShotDelay), AimAtTarget(source.AimAtTarget),
      AcquireTarget(source.AcquireTarget), MarkIDForProjectiles(source.MarkIDForProjectiles),
      AimOffsetsAtTarget(source.AimOffsetsAtTarget), MarkId(source.MarkId), MarkedBigTarget(source.MarkedBigTarget),
      ShotTimer(source.ShotTimer),
      Target(source.Target), Direction(source.Direction), Offsets(source.Offsets),
      OffsetAngles(source.OffsetAngles), m_Acquired(source.m_Acquired)
{
}

std::unique_ptr<CWeaponTask> CMultiFireTask::Clone() const
{
    return std::make_unique<CMultiFireTask>(*this);
}

void CMultiFireTask::FireAt(CPuffet* target, CVec2 position, CVec2 direction)
{
    SetXY(position);
    Target = target;
    Direction = direction;
    const uint32_t count = m_ModifierStack.ModifyFireCount(ShotsLeft);
    if (count != ShotsLeft)
    {
        // The fan keeps its width: its shots spread over the same angle.
        if (count > 1)
            AngleIncrement = AngleIncrement * static_cast<float>(ShotsLeft) / static_cast<float>(count - 1);
        ShotsLeft = count;
    }
    if (CWeaponTaskMovement* movement = GetMovement())
        movement->Start(this, target, position, direction);
    m_Children = MakeChildTasks(*this);
    if (MarkIDForProjectiles)
    {
        // The projectiles of this firing share one id. The target is marked either in its own
        // HitByIds or through MarkedBigTarget, which MakeShot adds to each projectile.
        MarkId = static_cast<uint32_t>(CProjectile::NextProjectileID());
        if (Target && KeepsHitIds(*Target))
            Target->HitByIds.Push(MarkId);
        else if (Target)
            MarkedBigTarget = Target->GetId();
    }
    // A popped target is dropped, not the firing: the shots still go out, with a null target
    // unless AcquireNextTarget finds one.
    if (Target && Target->Popped)
        Target = nullptr;
    FireBurst(ShotDelay > 0.0f ? 1 : ShotsLeft, position, direction);
}

void CMultiFireTask::Process(const GameTime& time)
{
    if (Target && Target->Popped)
        Target = nullptr;
    if (ShotsLeft == 0)
    {
        Terminate();
        return;
    }
    if (CWeaponTaskMovement* movement = GetMovement())
        movement->Process(time);
    if (ShotDelay <= 0.0f)
        return;
    ShotTimer += time.deltaSeconds;
    // At most one shot goes out per frame, and surplus time is kept: with a delay of 0.1, a frame
    // of 0.25 fires once and leaves 0.15, so the next frame fires again.
    if (ShotTimer >= ShotDelay)
    {
        FireBurst(1, GetXY(), Direction);
        ShotTimer -= ShotDelay;
    }
}

void CMultiFireTask::FireBurst(uint32_t shots, CVec2 position, CVec2 direction)
{
    const float aim = AimAtTarget ? MultiFireRadiansIntoTurn(std::atan2(direction.y, direction.x)) : 0.0f;
    CurrentAngle += MultiFireDegrees(aim);
    for (uint32_t shot = 0; shot < shots && ShotsLeft > 0; ++shot)
    {
        CVec2 from = position;
        if (!Offsets.empty())
        {
            const size_t t = shot % Offsets.size();
            // The offset turns with the aim plus a quarter turn, so its negative y axis points
            // along the aim. With an aim of 0, (0, -10) has the angle 270 degrees, becomes 360 and
            // lands at (10, 0).
            const float b = OffsetAngles[t] + aim + std::numbers::pi_v<float> / 2.0f;
            from = position + CVec2(std::cos(b), std::sin(b)) * Offsets[t].Length();
            if (AimOffsetsAtTarget && Target)
                CurrentAngle = MultiFireBearing(from, Target->Position());
        }
        // This follows the offset step because a found puffet sets CurrentAngle again, measured
        // from the task's own position and not from the offset. A failed search has zeroed
        // ShotsLeft, so the next Process ends the task.
        if (AcquireTarget && !AcquireNextTarget())
            return;
        for (const std::unique_ptr<CWeaponTask>& child : m_Children)
        {
            const float radians = CurrentAngle * std::numbers::pi_v<float> / 180.0f;
            LaunchChildTask(*this, MakeShot(*child), Target, from, CVec2(std::cos(radians), std::sin(radians)));
            // The angle moves on per child, not per shot: from 0 with an increment of 10, and no
            // new aim in between, two children leave at 0 and 10 in the first shot and at 20 and
            // 30 in the second.
            CurrentAngle += AngleIncrement;
        }
        --ShotsLeft;
    }
}

std::unique_ptr<CWeaponTask> CMultiFireTask::MakeShot(const CWeaponTask& child) const
{
    std::unique_ptr<CWeaponTask> shot = child.Clone();
    if (MarkIDForProjectiles && shot->m_TaskType == TaskType::Projectile)
    {
        auto& projectile = static_cast<CProjectile&>(*shot);
        projectile.SetProjectileID(static_cast<int32_t>(MarkId));
        if (MarkedBigTarget != 0)
            projectile.AddHitPuffet(static_cast<int32_t>(MarkedBigTarget));
    }
    return shot;
}

CPuffet* CMultiFireTask::AcquireNextTarget()
{
    CWeapon* weapon = GetWeapon();
    CBaseTower* tower = weapon ? weapon->GetTower() : nullptr;
    CPuffetTargetingFilter filter = MakeWeaponTaskFilter(*this, false);
    for (CPuffet* taken : m_Acquired)
        filter.AddRule(CTargetingFilter::EXACT_RULES,
                       {CPuffetTargetingFilter::IDENTITY, reinterpret_cast<uintptr_t>(taken), 1});
    CPuffet* found = nullptr;
    if (tower)
    {
        // The tower's modifiers set the range, but the search is centred on this task, which its
        // movement may have carried away from the tower.
        const float range = tower->GetModifierStack().ModifyTargetRange(weapon->Settings.TargetRange);
        const CScopedPuffetQuery query(*this, filter);
        if (query.Manager())
            found = query.Manager()->FindClosestInRange(GetX(), GetY(), range);
    }
    if (!found)
    {
        ShotsLeft = 0;
        return nullptr;
    }
    m_Acquired.insert(found);
    Target = found;
    CurrentAngle = MultiFireBearing(GetXY(), found->Position());
    return found;
}

void CMultiFireTask::AddOffset(CVec2 offset)
{
    // FireBurst reads both lists with one index, so they must grow together; an offset pushed
    // straight into the public Offsets would have no angle.
    Offsets.push_back(offset);
    OffsetAngles.push_back(MultiFireRadiansIntoTurn(std::atan2(offset.y, offset.x)));
}

void CMultiFireTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    JSON_PropertyReader& reader = *context.Reader;
    reader.Read(CurrentAngle, "InitialOffset");
    reader.Read(AngleIncrement, "AngleIncrement");
    reader.ReadWithin(ShotsLeft, "FireCount", 0u, MaxFireCount);
    reader.ReadIfPresent(ShotDelay, "ShotDelay");
    reader.ReadIfPresent(AimAtTarget, "AimAtTarget");
    reader.ReadIfPresent(AcquireTarget, "AcquireTarget");
    reader.ReadIfPresent(MarkIDForProjectiles, "MarkIDForProjectiles");
    reader.ReadIfPresent(AimOffsetsAtTarget, "AimOffsetsAtTarget");
    json_spirit::mArray offsets;
    if (!reader.ReadIfPresent(offsets, "Offsets"))
        return;
    // Replace drops the offsets already there; in other modes the new ones are added after them.
    if (context.Mode == eTaskReadMode::Replace)
    {
        Offsets.clear();
        OffsetAngles.clear();
    }
    for (const json_spirit::mValue& pair : offsets)
    {
        if (pair.type() != json_spirit::array_type || pair.get_array().size() < 2)
            throw JSON_IncompatibleTypeException("Offsets", "[x, y] pair");
        AddOffset({MultiFireNumber(pair.get_array()[0]), MultiFireNumber(pair.get_array()[1])});
    }
}
