#include "Game/Objects/Puffets/StatusEffects/PullingStatusEffects.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Puffets/StatusEffects/CrippleStatusEffects.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Registry/GameSystemPointers.h"

#include <algorithm>
#include <cmath>

namespace
{
// A carried puffet flies over everything.
constexpr uint32_t CarriedDrawLayer = 4;

// Where the curve leaves the tower's back, and the spread of its first bend.
constexpr float CurveStartDistance = 30.0f;
constexpr float CurveBendNear = 60.0f;
constexpr float CurveBendFar = 100.0f;
constexpr float CurveBendSideways = 5.0f;
constexpr float CurveBendAngle = 40.0f;

// How close to its ring point a pulled puffet counts as there (squared), and how far it shakes.
constexpr float ArrivedSquaredDistance = 5.0f;
constexpr float JitterSpeed = 50.0f;

// A vacuum lets its puffets go through a push-back that strips ice, glue and stun.
constexpr uint32_t ReleaseRemoveMask = StatusEffect::Ice | StatusEffect::Glue | StatusEffect::Stun;
constexpr float TimedReleaseMinFactor = 0.95f;

CVec2 TowerPosition(const CBaseTower& tower)
{
    const CVec3 position = tower.GetAbsolutePosition();
    return {position.x, position.y};
}

// The puffet's own point on its path; where it is when it has none.
CVec2 PathPointOf(const CPuffet& puffet)
{
    return puffet.Path ? puffet.Path->GetPositionAtDistance(puffet.GetDistance()).position : puffet.Position();
}
} // namespace

CMoveOnCurveStatusEffect::CMoveOnCurveStatusEffect(float duration) : CStatusEffect(-1)
{
    Duration = duration;
    TimeRemaining = duration;
}

uint32_t CMoveOnCurveStatusEffect::GetType() const
{
    return StatusEffect::MoveOnCurve;
}

CStatusEffect* CMoveOnCurveStatusEffect::Clone() const
{
    auto* clone = new CMoveOnCurveStatusEffect(Duration);
    clone->CopyStateFrom(*this);
    clone->Elapsed = Elapsed;
    clone->SetTower(GetTower());
    return clone;
}

void CMoveOnCurveStatusEffect::OnApply()
{
    const CVec2 pathPoint = PathPointOf(*Owner);
    Curve = CMotionCurve(pathPoint, pathPoint, pathPoint, pathPoint);
    if (CBaseTower* tower = GetTower())
    {
        Owner->RemoveStatusEffects(StatusEffect::PuffetChipperSuck);
        const float bend = std::lerp(CurveBendNear, CurveBendFar, NextTowerUnit());
        const float bendAngle = std::lerp(-CurveBendAngle, CurveBendAngle, NextTowerUnit());
        const float backAngle = tower->GetAngle() + 180.0f - 90.0f;
        const CVec2 origin = TowerPosition(*tower);
        const CVec2 start = origin + CVec2::FromAngle(backAngle, CurveStartDistance);
        const CVec2 control =
            origin + CVec2::FromAngle(backAngle + bendAngle,
                                      std::sqrt(bend * bend + CurveBendSideways * CurveBendSideways));
        Curve = CMotionCurve(start, control, pathPoint, pathPoint);
    }
    PlaceOnCurve();
    Owner->Held = true;
    SavedLayer = Owner->DrawLayer;
    Owner->DrawLayer = CarriedDrawLayer;
}

void CMoveOnCurveStatusEffect::PlaceOnCurve()
{
    Owner->SetXY(Curve.GetPoint(std::clamp(Elapsed / FlightSeconds, 0.0f, 1.0f)));
}

// The flight always takes the same time; a longer duration rests on the path point.
void CMoveOnCurveStatusEffect::Process(const GameTime& time)
{
    TimeRemaining -= time.deltaSeconds;
    Elapsed += time.deltaSeconds;
    if (TimeRemaining < 0.0f)
        Expired = true;
    PlaceOnCurve();
}

// Taken off early (by a vacuum or a shredder), the puffet stays theirs.
void CMoveOnCurveStatusEffect::OnRemove()
{
    if (Owner->Popped || !Expired)
        return;
    Owner->RemoveStatusEffects(StatusEffect::PuffetChipperSuck);
    Owner->DrawLayer = SavedLayer;
    Owner->Held = false;
    Owner->PathMoveSuspended = false;
}

CVacStatusEffect::CVacStatusEffect(int32_t layers, float duration) : CStatusEffect(layers)
{
    HoldsInPlace = true;
    DrawOrder = 1;
    Duration = duration;
    TimeRemaining = duration;
}

uint32_t CVacStatusEffect::GetType() const
{
    return StatusEffect::VacStatus;
}

CStatusEffect* CVacStatusEffect::Clone() const
{
    auto* clone = new CVacStatusEffect(Layers, Duration);
    clone->CopyStateFrom(*this);
    clone->SetTower(GetTower());
    return clone;
}

void CVacStatusEffect::OnApply()
{
    CBaseTower* tower = GetTower();
    if (!tower)
        return;
    if (tower->IsDying())
    {
        Expired = true;
        return;
    }
    PullOffset = (Owner->Position() - TowerPosition(*tower)).GetUnitOrZero() *
                 (2.0f * tower->m_Properties.PlacementRadius);
    if (CGameSystemPointers* registry = tower->GetSystemPointers())
    {
        CObserver<CPuffetPoppedEvent>::Subscribe(registry->m_pEventManager);
        CObserver<CTowerRemovedEvent>::Subscribe(registry->m_pEventManager);
    }
    Owner->RemoveStatusEffects(StatusEffect::MoveOnCurve);
    // The last slot holds the ability: every puffet of one use is let go at the same moment.
    const size_t slots = tower->GetWeaponSlotCount();
    if (const CWeaponSlot* abilitySlot = slots > 0 ? tower->GetWeaponSlot(slots - 1) : nullptr)
        if (const CWeapon* ability = abilitySlot->GetWeapon())
            TimeRemaining = std::max(Duration - ability->GetTimer(), 0.0f);
    SavedLayer = Owner->DrawLayer;
    Owner->DrawLayer = CarriedDrawLayer;
    TookLayer = true;
}

void CVacStatusEffect::Process(const GameTime& time)
{
    if (Expired)
        return;
    TimeRemaining -= time.deltaSeconds;
    if (TimeRemaining < 0.0f)
    {
        Expired = true;
        ReleaseToPath(TimedReleaseMinFactor, 1.0f);
        return;
    }
    CBaseTower* tower = GetTower();
    if (!tower || !Owner)
        return;
    const CVec2 ringPoint = TowerPosition(*tower) + PullOffset;
    const float step = PullSpeed * time.deltaSeconds;
    if (Arrived)
    {
        // About the point, not from where the last frame left it: shakes never add up.
        const float jitter = std::lerp(-1.0f, 1.0f, NextTowerUnit()) * step;
        Owner->SetXY(ringPoint + CVec2(jitter, jitter));
        return;
    }
    const CVec2 toRing = ringPoint - Owner->Position();
    if (toRing.LengthSquared() <= ArrivedSquaredDistance)
    {
        Arrived = true;
        return;
    }
    // A long frame stops on the point rather than passing it: overshooting by more than the
    // arrival distance could swing the puffet round the point for good.
    const float length = toRing.Length();
    Owner->SetXY(Owner->Position() + toRing * (std::min(step, length) / length));
}

// The push-back saves the layer it finds and puts it back when the slide ends, so the layer the
// puffet had before the pull is given back first.
void CVacStatusEffect::ReleaseToPath(float minFactor, float maxFactor)
{
    if (!Owner)
        return;
    if (TookLayer && !Owner->Popped)
        Owner->DrawLayer = SavedLayer;
    TookLayer = false;
    auto* pushBack = new CMoveToPathStatusEffect(ReleaseRemoveMask, minFactor, maxFactor);
    pushBack->SetTower(GetTower());
    CPuffet* puffet = Owner;
    Owner = nullptr;
    puffet->AddStatusEffect(pushBack, true);
}

void CVacStatusEffect::HandleEvent(CPuffetPoppedEvent* event)
{
    if (Owner && event->Puffet == Owner)
        ReleaseToPath(1.0f, 1.0f);
}

void CVacStatusEffect::HandleEvent(CTowerRemovedEvent* event)
{
    if (event->Tower != GetTower())
        return;
    Expired = true;
    ReleaseToPath(1.0f, 1.0f);
}

void CVacStatusEffect::OnRemove()
{
    if (Owner && !Owner->Popped && Expired && TookLayer)
        Owner->DrawLayer = SavedLayer;
}

uint32_t CPuffetChipperSuckStatusEffect::GetType() const
{
    return StatusEffect::PuffetChipperSuck;
}

CStatusEffect* CPuffetChipperSuckStatusEffect::Clone() const
{
    auto* clone = new CPuffetChipperSuckStatusEffect(LayersRemaining);
    clone->SetTower(GetTower());
    return clone;
}
